#pragma once
// Where the quality search cuts its samples out of the trimmed span.

#include <cstdint>
#include <vector>

#include "kern/befehl/regeln.h"
#include "kern/einstellungen.h"
#include "kern/ergebnis.h"

namespace zarvik {

// One sample in the source, in seconds.
struct Probenstelle {
  double start = 0.0;
  double laenge = 0.0;
  bool operator==(const Probenstelle&) const = default;
};

// The scenario's sample length, shortened for tall pictures (`hoehe`: the output's height).
float probenlaenge(Szenario s, std::uint32_t hoehe);

// The samples in source order: one for a short span (at most 20 seconds of it), else a few of
// the scenario's length centred on equal cells of the span without its first and last 5 %.
// A span of no length is refused: every cut needs a length.
Ergebnis<std::vector<Probenstelle>> proben_planen(const Spanne& spanne, Szenario s,
                                                  std::uint32_t hoehe);

}  // namespace zarvik
