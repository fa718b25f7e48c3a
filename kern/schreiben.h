#pragma once
// The one JSON writer of the page-to-core protocol. Its output is fixed byte for byte:
//
// - compact: no blanks or line breaks; "," between members and elements, ":" after a key;
// - every record is one object with every key always present, in the order of its table;
// - integers as plain decimal digits; bool as true / false;
// - floats through `gleitzahl_text` at the field's own width (a float field is written from
//   its 32-bit value, so 0.1f is "0.1"); NaN and ±infinity as null;
// - an absent optional value as null; lists as arrays ([] when empty); a pair as a
//   two-element array;
// - strings: the quotation mark as \", the backslash as \\, the control characters U+0000 to
//   U+001F as \b \t \n \f \r where JSON has a short form and as \u00xx (two lower-case hex
//   digits) otherwise; every other character, "/", U+007F, U+0080..U+009F and U+2028/U+2029
//   included, is written as it is. A text that is not valid UTF-8 is written lossy: every
//   invalid sequence becomes one U+FFFD (as `utf8_verlustig`), so the output is always valid
//   JSON in valid UTF-8;
// - paths are never written directly: a record's writer turns each path into text either
//   lossy (`pfad_text_verlustig`) or strictly (`pfad_text_streng`, which refuses a path that is
//   not valid UTF-8); only the tool paths are strict.
//
// Replies are never built as nlohmann objects: those sort their keys and write floats in
// another form.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kern/ergebnis.h"

namespace zarvik {

// A streaming writer: the caller opens and closes objects and lists and writes keys and values
// in order; commas and colons are placed by the writer. Misuse (a key outside an object, a
// value without its key, closing what is not open, taking the text while something is open)
// throws std::logic_error: it is a fault of the record's writer, never of the data.
class Schreiber {
 public:
  void objekt_auf();
  void objekt_zu();
  void liste_auf();
  void liste_zu();
  void schluessel(std::string_view schluessel);

  void null();
  void wahrheit(bool wert);
  void ganzzahl(std::uint64_t wert);
  void ganzzahl_mit_vorzeichen(std::int64_t wert);
  void gleitzahl(double wert);  // f64 field
  void gleitzahl(float wert);   // f32 field
  void text(std::string_view wert);

  // Any value of the protocol by its kind: bool, integers, float, double, texts, optional X,
  // list of X, pairs, and records (through their `schreiben` overload, found by ADL).
  template <class T>
  void wert(const T& wert);

  template <class T>
  void feld(std::string_view schluessel_text, const T& wert_) {
    schluessel(schluessel_text);
    wert(wert_);
  }

  // The finished text; everything opened must have been closed.
  std::string fertig() &&;

 private:
  enum class Art : std::uint8_t { objekt, liste };
  struct Ebene {
    Art art;
    bool leer = true;
  };

  void vor_wert();
  void schliessen(Art art);
  void zeichenkette(std::string_view w);  // the escaped string, without value bookkeeping

  std::string aus_;
  std::vector<Ebene> ebenen_;
  bool nach_schluessel_ = false;
  bool wert_geschrieben_ = false;  // a top-level value is complete
};

namespace schreiben_detail {
template <class T>
inline constexpr bool ist_optional = false;
template <class T>
inline constexpr bool ist_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool ist_liste = false;
template <class T, class A>
inline constexpr bool ist_liste<std::vector<T, A>> = true;
template <class T>
inline constexpr bool ist_paar = false;
template <class A, class B>
inline constexpr bool ist_paar<std::pair<A, B>> = true;
}  // namespace schreiben_detail

// Path texts. On Linux a path is a byte string: lossy turns every invalid UTF-8 sequence into
// U+FFFD; strict refuses such a path with the message
// "path contains invalid UTF-8 characters: <the path, lossy>".
std::string pfad_text_verlustig(const std::filesystem::path& pfad);
Ergebnis<std::string> pfad_text_streng(const std::filesystem::path& pfad);

// Each record's writer, `schreiben(Schreiber&, const Record&)`, and its whole text,
// `json_text`, are declared beside the record and found by argument-dependent lookup.

// The complete JSON text of one value whose writing cannot fail.
template <class T>
std::string als_json_text(const T& wert) {
  Schreiber s;
  s.wert(wert);
  return std::move(s).fertig();
}

template <class T>
void Schreiber::wert(const T& w) {
  using namespace schreiben_detail;
  static_assert(!std::is_same_v<T, std::filesystem::path>,
                "a path is written as text: pfad_text_verlustig or pfad_text_streng");
  static_assert(!std::is_same_v<T, long double>, "the protocol has no long double");
  static_assert(!std::is_same_v<T, char>, "a char is neither a number nor a text here");
  if constexpr (std::is_same_v<T, bool>) {
    wahrheit(w);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    gleitzahl(w);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    ganzzahl(static_cast<std::uint64_t>(w));
  } else if constexpr (std::is_integral_v<T>) {
    ganzzahl_mit_vorzeichen(static_cast<std::int64_t>(w));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    text(std::string_view(w));
  } else if constexpr (ist_optional<T>) {
    if (w) {
      wert(*w);
    } else {
      null();
    }
  } else if constexpr (ist_liste<T>) {
    liste_auf();
    for (const auto& element : w) wert(element);
    liste_zu();
  } else if constexpr (ist_paar<T>) {
    liste_auf();
    wert(w.first);
    wert(w.second);
    liste_zu();
  } else {
    static_assert(std::is_void_v<decltype(schreiben(*this, w))>,
                  "a record whose writing can fail is written by its caller, not nested");
    schreiben(*this, w);
  }
}

}  // namespace zarvik
