/*
 * Turns single JSON values into checked C++ values and builds the texts of their refusals. A
 * reader tests the kind of the value first and its width or content afterwards, and the first test
 * that fails throws LeseFehler. The throwing helpers do not return, so a reader may end in one
 * without a return statement. bereich_pruefen works on a number that a reader has already
 * converted, and takes the JSON value only to quote it.
 */
#include "kern/lesen.h"

#include <limits>

#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik::lesen {

namespace {

// A text as a quoted, escaped string for messages.
std::string zitiert(const std::string& t) {
  // With `replace`, invalid UTF-8 becomes the replacement character; the default handler would
  // throw a Json exception, which `gelesen` does not catch.
  return Json(t).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Shared by the integer readers. As u8, 256 and -1 are invalid values, while 5.0 is an invalid
// type, because a float is refused even when it is whole.
template <class I>
I ganzzahl(const Json& wert, std::string_view name) {
  using Grenzen = std::numeric_limits<I>;
  // Must come first: is_number_integer is also true for unsigned numbers, and reading those as
  // int64 would turn values above its maximum negative.
  if (wert.is_number_unsigned()) {
    const auto v = wert.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(Grenzen::max())) falscher_wert(wert, name);
    return static_cast<I>(v);
  }
  if (wert.is_number_integer()) {
    const auto v = wert.get<std::int64_t>();
    // For an unsigned target a negative number is too small at once; for i32, -2147483649 falls
    // below the minimum.
    const bool zu_klein =
        v < 0 && (!Grenzen::is_signed || v < static_cast<std::int64_t>(Grenzen::min()));
    // A Json built from a signed number can be positive here; the test for v > 0 keeps negatives
    // from wrapping to huge values in the cast.
    const bool zu_gross =
        v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Grenzen::max());
    if (zu_klein || zu_gross) falscher_wert(wert, name);
    return static_cast<I>(v);
  }
  falsche_art(wert, name);
}

}  // namespace

std::string unerwartet(const Json& wert) {
  switch (wert.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (wert.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + ganzzahl_text(wert.get<std::uint64_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + ganzzahl_text(wert.get<std::int64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + gleitzahl_text(wert.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + zitiert(wert.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

void falsche_art(const Json& wert, std::string_view erwartet) {
  throw LeseFehler("invalid type: " + unerwartet(wert) + ", expected " + std::string(erwartet));
}

void falscher_wert(const Json& wert, std::string_view erwartet) {
  throw LeseFehler("invalid value: " + unerwartet(wert) + ", expected " + std::string(erwartet));
}

void fehlendes_feld(std::string_view schluessel) {
  throw LeseFehler("missing field `" + std::string(schluessel) + "`");
}

void falsche_laenge(std::size_t gefunden, std::string_view erwartet) {
  throw LeseFehler("invalid length " + ganzzahl_text(gefunden) + ", expected " +
                   std::string(erwartet));
}

std::string mit_elementen(std::string_view art, std::size_t felder) {
  return std::string(art) + " with " + ganzzahl_text(felder) +
         (felder == 1 ? " element" : " elements");
}

std::string erlaubte(const std::vector<std::string_view>& texte) {
  if (texte.empty()) return "no variants";
  std::vector<std::string> zitiert;
  for (const std::string_view t : texte) zitiert.push_back("`" + std::string(t) + "`");
  // One text gives "`a`", two give "one of `a`, `b`".
  return (texte.size() == 1 ? "" : "one of ") + zusammenfuegen(zitiert, ", ");
}

std::uint8_t byte(const Json& wert) {
  return ganzzahl<std::uint8_t>(wert, "u8");
}
std::uint32_t u32(const Json& wert) {
  return ganzzahl<std::uint32_t>(wert, "u32");
}
std::uint64_t u64(const Json& wert) {
  return ganzzahl<std::uint64_t>(wert, "u64");
}
std::int32_t i32(const Json& wert) {
  return ganzzahl<std::int32_t>(wert, "i32");
}

double f64(const Json& wert) {
  if (!wert.is_number()) falsche_art(wert, "f64");
  // Integers are accepted too; beyond 2^53 they round, so 9007199254740993 becomes
  // 9007199254740992.
  return wert.get<double>();
}

float f32(const Json& wert) {
  if (!wert.is_number()) falsche_art(wert, "f32");
  // Integers go straight to the 32-bit value, like a float literal would.
  if (wert.is_number_unsigned()) return static_cast<float>(wert.get<std::uint64_t>());
  if (wert.is_number_integer()) return static_cast<float>(wert.get<std::int64_t>());
  return zu_f32(wert.get<double>());
}

void bereich_pruefen(const Json& wert, double zahl, const Bereich& b) {
  // Lets 0 through even when `von` is above it.
  if (b.null_erlaubt && zahl == 0.0) return;
  // Both bounds are inclusive. NaN makes both comparisons false and so reaches the throw; testing
  // for "outside" instead would let it pass.
  if (zahl >= b.von && zahl <= b.bis) return;
  // Quotes the JSON value, not `zahl`: a 0.1 read as f32 is shown as 0.1, without the digits that
  // widening it adds.
  throw LeseFehler(einsetzen(text_waehlen(b.text),
                             {fps_text(b.von), fps_text(b.bis), wert.dump(-1, ' ', true)}));
}

bool wahrheit(const Json& wert) {
  if (!wert.is_boolean()) falsche_art(wert, "a boolean");
  return wert.get<bool>();
}

std::string text(const Json& wert) {
  if (!wert.is_string()) falsche_art(wert, "a string");
  return wert.get<std::string>();
}

std::string pfad(const Json& wert) {
  std::string t = text(wert);
  // A C string ends at the first NUL, so a system call would open a different, shorter name.
  if (t.find('\0') != std::string::npos) throw LeseFehler(text_waehlen(texte::pfad_mit_nul));
  return t;
}

}  // namespace zarvik::lesen
