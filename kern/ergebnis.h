#pragma once
// A value or an error text: the one way fallible functions of the core report failure.
// Failures reach the page as plain texts, so the error side is always a string. A cancelled job
// is a failure of its own kind: its text is the one the page tells a cancel by, but the code
// asks `abgebrochen()` and never compares that text.

#include <string>
#include <utility>
#include <variant>

namespace zarvik {

struct Fehler {
  std::string text;
  bool abgebrochen = false;  // made by `abbruch()` (kern/lauf/laeufe.h)
};

template <class T>
class [[nodiscard]] Ergebnis {
 public:
  Ergebnis(T wert) : inhalt_(std::in_place_index<0>, std::move(wert)) {}
  Ergebnis(Fehler fehler) : inhalt_(std::in_place_index<1>, std::move(fehler)) {}

  bool ok() const { return inhalt_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& wert() & { return std::get<0>(inhalt_); }
  const T& wert() const& { return std::get<0>(inhalt_); }
  T&& wert() && { return std::get<0>(std::move(inhalt_)); }
  const std::string& fehler() const { return std::get<1>(inhalt_).text; }
  bool abgebrochen() const { return !ok() && std::get<1>(inhalt_).abgebrochen; }
  // The failure itself, for passing it on with its kind.
  const Fehler& fehlschlag() const { return std::get<1>(inhalt_); }

 private:
  std::variant<T, Fehler> inhalt_;
};

template <>
class [[nodiscard]] Ergebnis<void> {
 public:
  Ergebnis() = default;
  Ergebnis(Fehler fehler) : fehler_(std::move(fehler)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& fehler() const { return fehler_.text; }
  bool abgebrochen() const { return !ok_ && fehler_.abgebrochen; }
  const Fehler& fehlschlag() const { return fehler_; }

 private:
  Fehler fehler_;
  bool ok_ = true;
};

}  // namespace zarvik
