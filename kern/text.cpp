/*
 * Works on UTF-8 bytes without any tables or locale. One check measures the character at a
 * position, and validation, the lossy copy, trimming and word splitting all advance by what it
 * returns, decoding only where white space matters. Lines, parts, ASCII case and Base64 need no
 * decoding and work on plain bytes. Trimmed texts, words and lines are views into the caller's
 * text, so that text must outlive them.
 */
#include "kern/text.h"

#include <algorithm>
#include <cstdint>

namespace zarvik {

namespace {

constexpr std::string_view ersatz = "\xEF\xBF\xBD";

// Length of the valid sequence at `pos`, or 0 with `kaputt` the length of its longest valid
// beginning (at least 1), so the caller can replace exactly that.
std::size_t sequenz_laenge(std::string_view b, std::size_t pos, std::size_t& kaputt) {
  // Through an unsigned byte, since a plain char may be negative and would fail the range tests
  // below.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
  const std::uint8_t erstes = byte(pos);
  kaputt = 1;
  if (erstes < 0x80) return 1;
  std::size_t laenge = 0;
  std::uint8_t unten = 0x80, oben = 0xBF;  // range of the second byte
  if (erstes >= 0xC2 && erstes <= 0xDF) {
    laenge = 2;
  } else if (erstes >= 0xE0 && erstes <= 0xEF) {
    laenge = 3;
    // The second byte's range is narrowed after four lead bytes: E0 and F0 would otherwise allow
    // overlong forms, ED the surrogates and F4 values above U+10FFFF.
    if (erstes == 0xE0) unten = 0xA0;
    if (erstes == 0xED) oben = 0x9F;
  } else if (erstes >= 0xF0 && erstes <= 0xF4) {
    laenge = 4;
    if (erstes == 0xF0) unten = 0x90;
    if (erstes == 0xF4) oben = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or anything from F5 up can't begin a character; exactly
    // this one byte counts as broken.
    return 0;
  }
  for (std::size_t i = 1; i < laenge; ++i) {
    if (pos + i >= b.size()) {
      kaputt = i;
      return 0;
    }
    const std::uint8_t c = byte(pos + i);
    const bool passt = i == 1 ? (c >= unten && c <= oben) : (c >= 0x80 && c <= 0xBF);
    if (!passt) {
      // Bytes before the misfit belong to the broken piece, the misfit itself does not: for E2 82
      // 41 this is 2, and the 41 is read afresh as "A".
      kaputt = i;
      return 0;
    }
  }
  return laenge;
}

// Needs a length that the check above confirmed. The mask drops the lead byte's length bits, then
// each further byte adds six: E2 82 AC gives 2, 0x82, 0x20AC.
char32_t dekodieren(std::string_view b, std::size_t pos, std::size_t laenge) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(b[pos + i]); };
  if (laenge == 1) return byte(0);
  char32_t c = byte(0) & (0xFF >> (laenge + 1));
  for (std::size_t i = 1; i < laenge; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

}  // namespace

bool ist_utf8(std::string_view bytes) {
  std::size_t kaputt = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t laenge = sequenz_laenge(bytes, pos, kaputt);
    if (laenge == 0) return false;
    pos += laenge;
  }
  return true;
}

std::string utf8_verlustig(std::string_view bytes) {
  std::string aus;
  aus.reserve(bytes.size());
  std::size_t kaputt = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t laenge = sequenz_laenge(bytes, pos, kaputt);
    if (laenge == 0) {
      aus += ersatz;
      // Always at least 1, so the loop moves on even through rubbish.
      pos += kaputt;
    } else {
      aus.append(bytes.substr(pos, laenge));
      pos += laenge;
    }
  }
  return aus;
}

bool ist_weiss(char32_t z) {
  return (z >= 0x09 && z <= 0x0D) || z == 0x20 || z == 0x85 || z == 0xA0 || z == 0x1680 ||
         (z >= 0x2000 && z <= 0x200A) || z == 0x2028 || z == 0x2029 || z == 0x202F || z == 0x205F ||
         z == 0x3000;
}

// Invalid bytes are not white space, so trimming stops at them from either side.
std::string_view trimmen(std::string_view text) {
  std::size_t kaputt = 0;
  std::size_t anfang = 0;
  while (anfang < text.size()) {
    const std::size_t laenge = sequenz_laenge(text, anfang, kaputt);
    if (laenge == 0 || !ist_weiss(dekodieren(text, anfang, laenge))) break;
    anfang += laenge;
  }
  std::size_t ende = text.size();
  while (ende > anfang) {
    // Step back to the start of the last character.
    std::size_t start = ende - 1;
    while (start > anfang && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    const std::size_t laenge = sequenz_laenge(text, start, kaputt);
    // The length must reach exactly to the end: in a space followed by a stray 80, stepping back
    // lands on the space, whose length 1 is not 2, and nothing is cut.
    if (laenge != ende - start || !ist_weiss(dekodieren(text, start, laenge))) break;
    ende = start;
  }
  return text.substr(anfang, ende - anfang);
}

std::vector<std::string_view> woerter(std::string_view text) {
  std::vector<std::string_view> aus;
  std::size_t kaputt = 0;
  std::size_t wort = std::string_view::npos;  // start of the word being read
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t laenge = sequenz_laenge(text, pos, kaputt);
    const bool weiss = laenge != 0 && ist_weiss(dekodieren(text, pos, laenge));
    // An invalid piece is stepped over whole and stays part of the word around it.
    if (laenge == 0) laenge = kaputt;
    if (weiss && wort != std::string_view::npos) {
      aus.push_back(text.substr(wort, pos - wort));
      wort = std::string_view::npos;
    } else if (!weiss && wort == std::string_view::npos) {
      wort = pos;
    }
    pos += laenge;
  }
  // A word that runs to the end of the text has no white space after it to close it.
  if (wort != std::string_view::npos) aus.push_back(text.substr(wort));
  return aus;
}

// Empty lines in the middle are kept: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> zeilen(std::string_view text) {
  std::vector<std::string_view> aus;
  while (!text.empty()) {
    const std::size_t ende = text.find('\n');
    std::string_view zeile = text.substr(0, ende);
    if (zeile.ends_with('\r')) zeile.remove_suffix(1);
    aus.push_back(zeile);
    if (ende == std::string_view::npos) break;
    text.remove_prefix(ende + 1);
  }
  return aus;
}

// Counts lead bytes and takes their continuation bytes along, so no character is split: one
// character of "äb" is two bytes. A shorter text comes back whole.
std::string erste_zeichen(std::string_view text, std::size_t anzahl) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < anzahl && pos < text.size(); ++n) {
    ++pos;
    while (pos < text.size() && (static_cast<std::uint8_t>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return std::string(text.substr(0, pos));
}

std::string ascii_klein(std::string_view text) {
  std::string klein(text);
  for (char& c : klein)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return klein;
}

std::string zusammenfuegen(const std::vector<std::string>& teile, std::string_view trenner) {
  std::string text;
  for (std::size_t i = 0; i < teile.size(); ++i) {
    if (i > 0) text += trenner;
    text += teile[i];
  }
  return text;
}

// Takes three bytes at a time as one 24-bit block and writes it as four characters of six bits
// each.
std::string base64(std::string_view bytes) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // Missing bytes at the end count as zero bits. With n bytes left, n + 1 characters carry data
    // and the rest become "=": "Ma" gives 0x4D6100 and so "TWE=".
    std::uint32_t block = 0;
    for (std::size_t j = 0; j < 3; ++j)
      block = block << 8 | (j < n ? static_cast<std::uint8_t>(bytes[i + j]) : 0u);
    for (std::size_t j = 0; j < 4; ++j)
      text += j <= n ? alphabet[block >> (18 - 6 * j) & 0x3F] : '=';
  }
  return text;
}

}  // namespace zarvik
