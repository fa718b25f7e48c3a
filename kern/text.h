#pragma once
// UTF-8 helpers: validity, the lossy conversion, Unicode white space, lines and cutting by
// characters; Base64.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

bool ist_utf8(std::string_view bytes);

// Every invalid sequence (its longest valid beginning) becomes one U+FFFD.
std::string utf8_verlustig(std::string_view bytes);

// Removes Unicode white space (the White_Space property) at both ends.
std::string_view trimmen(std::string_view text);

bool ist_weiss(char32_t zeichen);

// The words of a text split at runs of Unicode white space; invalid bytes count as word bytes.
std::vector<std::string_view> woerter(std::string_view text);

// The lines of a text without their ends ("\n" or "\r\n"); a final line end starts no further
// line, so an empty text has none.
std::vector<std::string_view> zeilen(std::string_view text);

// The first `anzahl` characters (code points) of valid UTF-8 text.
std::string erste_zeichen(std::string_view text, std::size_t anzahl);

// The text with ASCII capitals made small; every other byte unchanged.
std::string ascii_klein(std::string_view text);

// The parts one after the other with `trenner` between them.
std::string zusammenfuegen(const std::vector<std::string>& teile, std::string_view trenner);

// The bytes in Base64 (RFC 4648): the standard alphabet with "+" and "/", padded with "=" to a
// multiple of four characters, without line breaks.
std::string base64(std::string_view bytes);

}  // namespace zarvik
