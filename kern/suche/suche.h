#pragma once
// The quality search of one job: lossless samples cut from the trimmed span, quality values
// tested on them, and the estimate of the whole encode at the chosen value.

#include <filesystem>
#include <string>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/info.h"
#include "kern/lauf/laeufe.h"
#include "kern/plattform/wach.h"
#include "kern/suche/probenplan.h"
#include "kern/suche/stufe.h"

namespace zarvik {

struct Suchauftrag {
  Info info;
  Einstellungen e;
  Werkzeug werkzeug;
  std::filesystem::path ordner;  // the search folder: created here, deleted by the caller
};

// Keeps the machine awake throughout. A copied picture is estimated without any run, folder or
// report. Otherwise: the samples are cut into the search folder, levels are tested (once for a
// fixed value or without libvmaf, else by the search loop) and the work files are deleted.
// Every ffmpeg run goes through the runner under `griff`; `melden` gets each step. Errors end
// the search at once and leave the folder to the caller: "abgebrochen", the runner's text, the
// level test's, "Arbeitsordner: …", or the refusal of a span of no length.
Ergebnis<Suchergebnis> qualitaet_suchen(
    const Suchauftrag& auftrag, LaufGriff& griff, const SuchMelder& melden,
    plattform::Wachhalter& wach = plattform::system_wachhalter());

// The target searched for: the page's VMAF target with the scenario's correction, within
// 80..99.5; 0 for a fixed value.
float suchziel(const Einstellungen& e);

// The cut of one sample into a lossless, intra-only FFV1 reference of the picture alone, through
// the job's picture filters and in the encode's pixel format. Fast seek before the input.
std::vector<std::string> referenz_befehl(const Info& info, const Einstellungen& e, const Kann& kann,
                                         const Probenstelle& stelle,
                                         const std::filesystem::path& referenz);

}  // namespace zarvik
