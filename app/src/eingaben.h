#pragma once
// Checks of values from the page before they name a file for a tool or a folder of a job.

#include <filesystem>
#include <string_view>

#include "kern/ergebnis.h"

namespace zarvik {

// A path that ffmpeg, ffprobe or the opener gets must be absolute, so that no name is read as
// an option or a protocol of the tool.
Ergebnis<std::filesystem::path> absoluter_pfad(std::string_view text);

// A job id names folders and files below the work folder: it must be a plain name (not empty,
// not "." or "..", no "\", "/" or ":") without NUL or control characters.
Ergebnis<void> auftrag_id_pruefen(std::string_view id);

}  // namespace zarvik
