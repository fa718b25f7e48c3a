/*
 * Runs an encode through laufen, with no working folder set, while a guard object holds the wake
 * lock.
 */
#include "kern/lauf/kodieren_lauf.h"

namespace zarvik {

Ergebnis<std::string> kodieren_lauf(const std::filesystem::path& ffmpeg,
                                    const std::vector<std::string>& argumente, double dauer,
                                    LaufGriff& griff, const FortschrittMelder& melden,
                                    plattform::Wachhalter& wach, plattform::Starter& starter) {
  // Needs a name: a temporary would be destroyed before the encode starts.
  plattform::WachBleiben wach_bleiben(wach);
  return laufen(ffmpeg, argumente, dauer, griff, melden, std::nullopt, starter);
}

}  // namespace zarvik
