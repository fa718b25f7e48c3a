#pragma once
// One frame of a video as a JPEG data URL, for the queue's thumbnails and the preview's timeline.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/ergebnis.h"
#include "kern/lauf/laeufe.h"

namespace zarvik {

// "scale=W:-2:flags=bicubic" with the width brought into 64..1920, 480 when none is given.
std::string standbild_filter(std::optional<std::uint32_t> breite);

// Seeks the input to `sek` (two decimals), scales one frame with `filter` and writes it as one
// JPEG of quality 4 to standard output.
std::vector<std::string> standbild_befehl(std::string_view pfad, double sek,
                                          std::string_view filter);

// Runs ffmpeg once on the calling thread, its error output discarded, and returns
// "data:image/jpeg;base64,…" of whatever it wrote, whatever its exit code. Errors: "kein Bild"
// when it wrote nothing, the system's text alone when it cannot start, and the one-shot run's
// text when it was stopped (cancelled through `griff`, or hung past `frist`).
Ergebnis<std::string> standbild_lesen(const std::filesystem::path& ffmpeg, std::string_view pfad,
                                      double sek, std::string_view filter, LaufGriff& griff,
                                      std::chrono::milliseconds frist);

}  // namespace zarvik
