/*
 * Reads decimal numbers strictly: the whole text must be a number, otherwise there is no result.
 * The floating-point reader checks the grammar by hand before std::from_chars converts, because
 * from_chars alone stops quietly at the first character that does not fit. It also decides between
 * infinity and zero for values out of range, which from_chars reports with a single error code.
 */
#include "kern/zahlen_lesen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zarvik {

namespace {

bool ist_ziffer(char c) {
  return c >= '0' && c <= '9';
}

// Only `text` is folded to lower case, so `wort` must be given in lower case.
bool gleich_ohne_fall(std::string_view text, std::string_view wort) {
  return text.size() == wort.size() &&
         std::equal(text.begin(), text.end(), wort.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// `pos` may equal the text's length, as after the point in "5."; the count is then 0.
std::size_t ziffern(std::string_view text, std::size_t pos) {
  std::size_t ende = pos;
  while (ende < text.size() && ist_ziffer(text[ende])) ++ende;
  return ende - pos;
}

// Where the mantissa's leading digit sits, as a power of ten, plus the exponent: its sign tells
// an overflow from an underflow when from_chars reports the value out of range.
bool ist_ueberlauf(std::string_view zahl) {
  // "123e400" gives 3 + 400, an overflow; "0.001e-400" gives -2 - 400, an underflow. The rough
  // position is enough, as out-of-range values lie hundreds of powers away from 1.
  std::int64_t stelle = 0;
  const std::size_t ganz = ziffern(zahl, 0);
  std::size_t erste = 0;
  while (erste < ganz && zahl[erste] == '0') ++erste;
  if (erste < ganz) {
    stelle = static_cast<std::int64_t>(ganz - erste);
  } else {
    std::size_t pos = ganz;
    if (pos < zahl.size() && zahl[pos] == '.') ++pos;
    while (pos < zahl.size() && zahl[pos] == '0') {
      --stelle;
      ++pos;
    }
  }
  const std::size_t e = zahl.find_first_of("eE");
  if (e == std::string_view::npos) return stelle > 0;
  // The caller has already checked the grammar, so after the sign only digits remain.
  std::string_view exponent = zahl.substr(e + 1);
  const bool negativ = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
  std::int64_t wert = 0;
  // The cap keeps a very long exponent from overflowing the 64-bit sum.
  for (char c : exponent) wert = std::min<std::int64_t>(wert * 10 + (c - '0'), 1'000'000'000);
  return (negativ ? stelle - wert : stelle + wert) > 0;
}

}  // namespace

std::optional<double> gleitzahl_lesen(std::string_view text) {
  bool negativ = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negativ = text[0] == '-';
    // from_chars refuses a leading plus, so the sign is taken off here and applied at the end.
    text.remove_prefix(1);
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (gleich_ohne_fall(text, "inf") || gleich_ohne_fall(text, "infinity")) {
    return negativ ? -inf : inf;
  }
  if (gleich_ohne_fall(text, "nan")) return std::numeric_limits<double>::quiet_NaN();

  std::size_t pos = ziffern(text, 0);
  // Counts digits on both sides of the point, while `pos` marks how far the text is valid. ".5"
  // ends with one digit and position 2; a lone "." has none and is refused.
  std::size_t anzahl = pos;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t bruch = ziffern(text, pos + 1);
    anzahl += bruch;
    pos += 1 + bruch;
  }
  if (anzahl == 0) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t e = pos + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const std::size_t exp = ziffern(text, e);
    // An exponent without digits, as in "1e+", is refused here; from_chars would read the 1 and
    // ignore the rest.
    if (exp == 0) return std::nullopt;
    pos = e + exp;
  }
  if (pos != text.size()) return std::nullopt;

  double wert = 0.0;
  const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
  if (fehler == std::errc::result_out_of_range) {
    // `wert` is not set by from_chars in this case, so the result is chosen here.
    wert = ist_ueberlauf(text) ? inf : 0.0;
  } else if (fehler != std::errc() || ende != text.data() + text.size()) {
    return std::nullopt;
  }
  // Negating last also gives "-1e999" a negative infinity and keeps the sign of "-0".
  return negativ ? -wert : wert;
}

std::optional<std::uint64_t> ganzzahl_lesen(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // Refuses a lone "+", a minus, a second sign and blanks.
  if (text.empty() || ziffern(text, 0) != text.size()) return std::nullopt;
  std::uint64_t wert = 0;
  const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
  // One above the maximum, 18446744073709551616, gives no value instead of a capped one.
  if (fehler != std::errc() || ende != text.data() + text.size()) return std::nullopt;
  return wert;
}

}  // namespace zarvik
