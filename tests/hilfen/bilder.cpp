/*
 * Turns a still frame's data URL back into bytes and has ffprobe report the codec and size of the
 * picture in them. Text that is no Base64 data URL gives no bytes, and a picture ffprobe fails on
 * gives a Bildmasse with an empty codec and zero sizes, so a test sees a plain mismatch.
 */
#include "tests/hilfen/bilder.h"

#include <fstream>

#include "kern/lesen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik::pruefung {

std::string daten_url_bytes(std::string_view url) {
  const auto komma = url.find(";base64,");
  if (!url.starts_with("data:") || komma == std::string_view::npos) return {};
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t block = 0;
  int bits = 0;
  for (const char c : url.substr(komma + 8)) {
    if (c == '=') break;
    const auto wert = alphabet.find(c);
    if (wert == std::string_view::npos) return {};
    block = block << 6 | static_cast<std::uint32_t>(wert);
    bits += 6;
    // Two characters bring 12 bits: the upper 8 leave as a byte and 4 wait for the next character.
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>(block >> bits & 0xFF));
    }
  }
  return bytes;
}

Bildmasse bild_pruefen(std::string_view bytes, const std::filesystem::path& datei) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // ffprobe opens it.
  std::ofstream(datei, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const Ausgang a =
      begrenzt_laufen({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                       "-of", "json", datei.string()},
                      60, 1024);
  Bildmasse m;
  if (a.code != 0) return m;
  const Json probe = Json::parse(a.aus);
  if (!probe.contains("streams") || probe["streams"].empty()) return m;
  const Json& s = probe["streams"][0];
  m.codec = s.value("codec_name", "");
  m.breite = s.value("width", 0u);
  m.hoehe = s.value("height", 0u);
  return m;
}

}  // namespace zarvik::pruefung
