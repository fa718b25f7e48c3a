#pragma once
// Numbers read from the text of tools (ffprobe's JSON, ffmpeg's progress), free of the C locale.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvik {

// The number that the whole text spells as a decimal floating-point number: an optional sign,
// then digits with an optional point and further digits (at least one digit in all, so ".5"
// and "5." count) and an optional exponent ("e" or "E", an optional sign, digits), or one of
// the words inf, infinity, nan in any case. Nothing else, no surrounding blanks. Too large
// magnitudes give an infinity, too small ones zero.
std::optional<double> gleitzahl_lesen(std::string_view text);

// An unsigned 64-bit decimal integer: digits with an optional leading "+"; none beyond the range.
std::optional<std::uint64_t> ganzzahl_lesen(std::string_view text);

}  // namespace zarvik
