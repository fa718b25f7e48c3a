/*
 * Turns numbers into text and rounds them without the C locale, by means of std::to_chars. The
 * shortest forms take two steps: a value is split into sign, digits and exponent, then laid out
 * again in plain or exponent notation. The template bodies live here, so the instantiations at the
 * end decide which types can be used.
 */
#include "kern/zahlen.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zarvik {

namespace {

// A finite value as sign, significant digits and decimal exponent: d1.d2d3… × 10^exponent.
struct Zerlegt {
  bool negativ = false;
  // Holds the digits without the point: 1234.5 becomes "12345" with exponent 3. For a finite value
  // it has at least one digit, which exponentiell relies on.
  std::string ziffern;
  int exponent = 0;
};

template <class F>
Zerlegt zerlegen(F wert) {
  char puffer[64];
  // Without a precision to_chars writes the fewest digits that read back to the same F. A double
  // needs at most 24 characters, so the buffer suffices.
  auto [ende, fehler] =
      std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::scientific);
  (void)fehler;
  Zerlegt z;
  const char* p = puffer;
  if (*p == '-') {
    z.negativ = true;
    ++p;
  }
  for (; p < ende && *p != 'e'; ++p) {
    if (*p != '.') z.ziffern.push_back(*p);
  }
  if (p < ende) {
    ++p;  // 'e'
    // from_chars accepts a minus but no plus, so the plus has to be skipped.
    if (*p == '+') ++p;
    std::from_chars(p, ende, z.exponent);
  }
  return z;
}

std::string schlicht(const Zerlegt& z, bool punkt_null) {
  std::string text = z.negativ ? "-" : "";
  const int stellen = static_cast<int>(z.ziffern.size());
  // 0.0015 has digits "15" and exponent -3: "0.", two zeros, then "15".
  if (z.exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-z.exponent - 1), '0');
    text += z.ziffern;
    return text;
  }
  // Digits before the point. 30 has the digit "3" and exponent 1, so one zero is filled in; 29.97
  // has four digits and is split after two.
  const int ganz = z.exponent + 1;
  if (stellen <= ganz) {
    text += z.ziffern;
    text.append(static_cast<std::size_t>(ganz - stellen), '0');
    if (punkt_null) text += ".0";
    return text;
  }
  text.append(z.ziffern, 0, static_cast<std::size_t>(ganz));
  text += '.';
  text.append(z.ziffern, static_cast<std::size_t>(ganz));
  return text;
}

std::string exponentiell(const Zerlegt& z) {
  std::string text = z.negativ ? "-" : "";
  text += z.ziffern[0];
  if (z.ziffern.size() > 1) {
    text += '.';
    text.append(z.ziffern, 1);
  }
  text += 'e';
  // Writing the exponent anew drops the plus and the zero padding of to_chars: "e-07" becomes
  // "e-7".
  text += ganzzahl_text(z.exponent);
  return text;
}

template <class F>
std::string json_form(F wert, int kleinster_exponent, int grenz_exponent) {
  Zerlegt z = zerlegen(wert);
  if (z.exponent >= kleinster_exponent && z.exponent < grenz_exponent) return schlicht(z, true);
  return exponentiell(z);
}

}  // namespace

std::string dezimal(double wert, int stellen) {
  char puffer[400];
  auto [ende, fehler] =
      std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed, stellen);
  // The largest double has 309 digits before the point, so with sign and point up to 89 decimals
  // fit for any value; a text that does not fit comes back empty.
  if (fehler != std::errc()) return {};
  return std::string(puffer, ende);
}

std::string gleitzahl_text(double wert) {
  return json_form(wert, -5, 16);
}

// The float must not be widened on the way: 0.1f gives "0.1", while the same value as a double
// would need many more digits.
std::string gleitzahl_text(float wert) {
  return json_form(wert, -6, 13);
}

std::string fps_text(double wert) {
  // Has to come before the splitting, which would take the letters of "inf" for digits.
  if (!std::isfinite(wert)) return std::isnan(wert) ? "NaN" : (wert > 0 ? "inf" : "-inf");
  return schlicht(zerlegen(wert), false);
}

template <std::integral I>
std::string ganzzahl_text(I wert) {
  char puffer[24];
  auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
  (void)fehler;
  return std::string(puffer, ende);
}

float zu_f32(double wert) {
  // Half a unit above the largest float: from here on the nearest value is infinity.
  constexpr double ueberlauf = 0x1.ffffffp127;
  if (std::isnan(wert)) return std::numeric_limits<float>::quiet_NaN();
  if (wert >= ueberlauf) return std::numeric_limits<float>::infinity();
  if (wert <= -ueberlauf) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(wert);
}

double runden_weg_von_null(double wert) {
  return std::round(wert);
}

template <std::unsigned_integral U>
U runden_saettigen(double wert) {
  // For 8 bits, 2.5 gives 3, 300 gives 255, and -7 or NaN gives 0.
  return saettigen<U>(runden_weg_von_null(wert));
}

// Matches the extern declarations in the header; a further type needs an entry in both places or
// it fails to link.
template std::string ganzzahl_text<int>(int);
template std::string ganzzahl_text<long>(long);
template std::string ganzzahl_text<long long>(long long);
template std::string ganzzahl_text<unsigned>(unsigned);
template std::string ganzzahl_text<unsigned long>(unsigned long);
template std::string ganzzahl_text<unsigned long long>(unsigned long long);
template std::string ganzzahl_text<unsigned char>(unsigned char);
template std::uint8_t runden_saettigen<std::uint8_t>(double);
template std::uint32_t runden_saettigen<std::uint32_t>(double);
template std::uint64_t runden_saettigen<std::uint64_t>(double);

}  // namespace zarvik
