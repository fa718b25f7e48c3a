#pragma once
// Number texts and rounding, free of the C locale (GTK sets it to the user's).

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>

namespace zarvik {

// Fixed number of decimals with "." as the decimal sign; an exact tie goes to the even digit
// (the binary value is what counts: 2.675 is below the tie and gives "2.67").
std::string dezimal(double wert, int stellen);

// Shortest text that reads back to the same value, as written into JSON: a whole value keeps
// one decimal ("30.0"), -0.0 stays "-0.0"; plain notation for magnitudes from 1e-5 to below
// 1e16 (64-bit) and from 1e-6 to below 1e13 (32-bit), otherwise the exponent form ("1e16",
// "1.5e-7"). Non-finite values have no text here: callers write null.
std::string gleitzahl_text(double wert);
std::string gleitzahl_text(float wert);

// A frame rate in its shortest form, always plain and without a trailing ".0" ("30",
// "29.97002997002997").
std::string fps_text(double wert);

template <std::integral I>
std::string ganzzahl_text(I wert);

// Rounds to the nearest 32-bit float; beyond the 32-bit range the result is infinite of the
// same sign (a plain conversion of such a value is undefined).
float zu_f32(double wert);

// Truncates toward zero; NaN and negative values give 0, values beyond the range the maximum.
template <std::unsigned_integral U>
U saettigen(double wert) {
  if (!(wert > 0.0)) return 0;
  constexpr auto groesste = std::numeric_limits<U>::max();
  if (wert >= static_cast<double>(groesste)) return groesste;
  return static_cast<U>(wert);
}

// Half away from zero, then saturated as above. For whole numbers computed from measures.
template <std::unsigned_integral U>
U runden_saettigen(double wert);

double runden_weg_von_null(double wert);

extern template std::string ganzzahl_text<int>(int);
extern template std::string ganzzahl_text<long>(long);
extern template std::string ganzzahl_text<long long>(long long);
extern template std::string ganzzahl_text<unsigned>(unsigned);
extern template std::string ganzzahl_text<unsigned long>(unsigned long);
extern template std::string ganzzahl_text<unsigned long long>(unsigned long long);
extern template std::string ganzzahl_text<unsigned char>(unsigned char);
extern template std::uint8_t runden_saettigen<std::uint8_t>(double);
extern template std::uint32_t runden_saettigen<std::uint32_t>(double);
extern template std::uint64_t runden_saettigen<std::uint64_t>(double);

}  // namespace zarvik
