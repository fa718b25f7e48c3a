#pragma once
// The comparison cut: one piece of the source with the final encode's picture filters, coded so
// that the web view plays it beside the preview.

#include <string>
#include <string_view>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

// The piece from `ab` for `dauer` seconds: the picture through bildfilter and into 8-bit 4:2:0,
// H.264 at CRF 8 (MJPEG at a fixed quality without libx264), the job's chosen tracks as one AAC
// track (several mixed without levelling or gains), mp4 with faststart, then `ausgabe` as given
// (also when empty). No progress options. Starts nothing.
std::vector<std::string> anzeige_befehl(const Info& info, const Einstellungen& e, const Kann& kann,
                                        double ab, double dauer, std::string_view ausgabe);

}  // namespace zarvik
