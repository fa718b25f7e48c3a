#pragma once
// Still frames as the core hands them to the page, looked at with ffprobe.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zarvik::pruefung {

// The bytes of a Base64 data URL ("data:…;base64,…"); empty when the text is none or holds a
// character outside the standard alphabet.
std::string daten_url_bytes(std::string_view url);

struct Bildmasse {
  std::string codec;  // as ffprobe names it; empty when ffprobe reads no picture
  std::uint32_t breite = 0;
  std::uint32_t hoehe = 0;
};

// Writes the picture into `datei` and asks ffprobe what it is.
Bildmasse bild_pruefen(std::string_view bytes, const std::filesystem::path& datei);

}  // namespace zarvik::pruefung
