/*
 * Fetches one frame of a video as a JPEG data URL: ffmpeg seeks, applies the given filter and
 * writes the picture to standard output, whose bytes are encoded as base64 without a file in
 * between.
 */
#include "kern/vorschau/standbild.h"

#include <algorithm>

#include "kern/befehl/argumente.h"
#include "kern/lauf/einmal.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

std::string standbild_filter(std::optional<std::uint32_t> breite) {
  // Widths are held to 64 to 1920, so 30 becomes 64 and 5000 becomes 1920; the height of -2
  // follows the aspect ratio, rounded to an even number.
  const std::uint32_t w = breite ? std::clamp(*breite, 64u, 1920u) : 480u;
  return "scale=" + ganzzahl_text(w) + ":-2:flags=bicubic";
}

std::vector<std::string> standbild_befehl(std::string_view pfad, double sek,
                                          std::string_view filter) {
  // -ss stands before -i so that ffmpeg seeks in the input instead of decoding everything up to
  // that time.
  return {"-hide_banner",
          "-loglevel",
          "error",
          "-ss",
          dezimal(sek, 2),
          "-i",
          pfad_argument(pfad),
          "-frames:v",
          "1",
          "-vf",
          std::string(filter),
          "-f",
          "image2pipe",
          "-c:v",
          "mjpeg",
          "-q:v",
          "4",
          "-"};
}

Ergebnis<std::string> standbild_lesen(const std::filesystem::path& ffmpeg, std::string_view pfad,
                                      double sek, std::string_view filter, LaufGriff& griff,
                                      std::chrono::milliseconds frist) {
  plattform::Startangaben angaben = plattform::werkzeug_befehl(ffmpeg);
  angaben.argumente = standbild_befehl(pfad, sek, filter);
  angaben.aus = plattform::Umleitung::rohr;
  // Stopped or not started, the text says why.
  const Ergebnis<plattform::Ausgang> lauf = einmal_laufen(angaben, griff, frist).lauf;
  if (!lauf) return lauf.fehlschlag();
  // Any output counts: ffmpeg may fail after the frame is out.
  if (lauf.wert().aus.empty()) return Fehler{text_waehlen(texte::kein_bild)};
  return "data:image/jpeg;base64," + base64(lauf.wert().aus);
}

}  // namespace zarvik
