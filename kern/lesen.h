#pragma once
// The reading rules that every record of the page-to-core protocol shares: the readers of the
// values (kinds, widths, enumerations, lists) and the messages of a refusal. Records are read by
// their field tables (kern/felder.h).
//
// Readers throw LeseFehler with the message of the first point of failure; `gelesen` turns
// that into an Ergebnis. The messages follow one fixed wording ("invalid type: …, expected …",
// "missing field `x`", "unknown variant `x`, expected one of …", "invalid length N, expected …").

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kern/ergebnis.h"
#include "kern/texte.h"

namespace zarvik {

using Json = nlohmann::json;

class LeseFehler : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace lesen {

// How a found value is named in a message: null, boolean `true`, integer `5`,
// floating point `7.0`, string "x", sequence, map.
std::string unerwartet(const Json& wert);

[[noreturn]] void falsche_art(const Json& wert, std::string_view erwartet);
[[noreturn]] void falscher_wert(const Json& wert, std::string_view erwartet);
[[noreturn]] void fehlendes_feld(std::string_view schluessel);
[[noreturn]] void falsche_laenge(std::size_t gefunden, std::string_view erwartet);

// The text that a short array names: "struct Clip with 6 elements".
std::string mit_elementen(std::string_view art, std::size_t felder);

std::uint8_t byte(const Json& wert);
std::uint32_t u32(const Json& wert);
std::uint64_t u64(const Json& wert);
std::int32_t i32(const Json& wert);
float f32(const Json& wert);
double f64(const Json& wert);
bool wahrheit(const Json& wert);
std::string text(const Json& wert);
// A text that names a file or folder: refused when it holds a NUL.
std::string pfad(const Json& wert);

template <class Leser>
auto liste(const Json& wert, Leser element) {
  using T = std::invoke_result_t<Leser, const Json&>;
  if (!wert.is_array()) falsche_art(wert, "a sequence");
  std::vector<T> aus;
  aus.reserve(wert.size());
  for (const Json& e : wert) aus.push_back(element(e));
  return aus;
}

// The list reader of an element reader, for a field table: `liste_von<tonspur>`.
template <auto Element>
auto liste_von(const Json& wert) {
  return liste(wert, Element);
}

template <class Leser>
auto optional(const Json& wert, Leser element) {
  using T = std::invoke_result_t<Leser, const Json&>;
  if (wert.is_null()) return std::optional<T>();
  return std::optional<T>(element(wert));
}

// The range of a number from the page (kern/bereiche.h holds them all).
struct Bereich {
  double von;
  double bis;
  const Textpaar& text;       // "{}" for `von`, `bis` and the value found
  bool null_erlaubt = false;  // 0 counts too: unknown, or none
};

// Refuses a number outside `b` (not a number included) with the range's text.
void bereich_pruefen(const Json& wert, double zahl, const Bereich& b);

// A number read by `Leser` (f64, f32, u32, …) that must lie within `B`.
template <auto Leser, const Bereich& B>
auto im_bereich(const Json& wert) {
  const auto zahl = Leser(wert);
  bereich_pruefen(wert, static_cast<double>(zahl), B);
  return zahl;
}

template <class E>
struct Wert {
  std::string_view text;
  E wert;
};

// The allowed texts in their order, for the message of an unknown value.
std::string erlaubte(const std::vector<std::string_view>& texte);

// An enumeration: its value text, or an object whose one key is a value text and whose value
// is null.
template <class E, std::size_t N>
E aufzaehlung(const Json& wert, const std::array<Wert<E>, N>& werte) {
  const auto suchen = [&](std::string_view t) {
    for (const auto& w : werte)
      if (w.text == t) return w.wert;
    std::vector<std::string_view> texte;
    for (const auto& w : werte) texte.push_back(w.text);
    throw LeseFehler("unknown variant `" + std::string(t) + "`, expected " + erlaubte(texte));
  };
  if (wert.is_string()) return suchen(wert.get_ref<const std::string&>());
  if (wert.is_object()) {
    if (wert.size() != 1) falscher_wert(wert, "map with a single key");
    const auto it = wert.begin();
    const E e = suchen(it.key());
    if (!it.value().is_null()) falsche_art(it.value(), "unit variant");
    return e;
  }
  falsche_art(wert, "string or map");
}

template <class E, std::size_t N>
std::string_view aufzaehlung_text(E e, const std::array<Wert<E>, N>& werte) {
  for (const auto& w : werte)
    if (w.wert == e) return w.text;
  return {};
}

}  // namespace lesen

// Runs a reader; a refusal becomes the error text.
template <class Leser>
auto gelesen(Leser leser) -> Ergebnis<std::invoke_result_t<Leser>> {
  try {
    return leser();
  } catch (const LeseFehler& f) {
    return Fehler{f.what()};
  }
}

}  // namespace zarvik
