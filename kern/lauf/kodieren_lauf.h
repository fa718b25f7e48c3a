#pragma once
// The encode run: the blocking work of the command that encodes one job.

#include <filesystem>
#include <string>
#include <vector>

#include "kern/lauf/laufen.h"
#include "kern/plattform/wach.h"

namespace zarvik {

// Keeps the machine awake and runs the encode; `melden` sends each progress block to the page
// (it ignores a failed send). Returns the runner's result unchanged.
Ergebnis<std::string> kodieren_lauf(const std::filesystem::path& ffmpeg,
                                    const std::vector<std::string>& argumente, double dauer,
                                    LaufGriff& griff, const FortschrittMelder& melden,
                                    plattform::Wachhalter& wach = plattform::system_wachhalter(),
                                    plattform::Starter& starter = plattform::linux_starter());

}  // namespace zarvik
