/*
 * Records how far a run got and judges whether that falls short of the plan.
 */
#include "kern/lauf/laenge.h"

#include <algorithm>
#include <cmath>

namespace zarvik {

FortschrittMelder laenge_merken(const FortschrittMelder& melden, double& sekunden) {
  sekunden = 0.0;
  // Holds sekunden by reference, so that variable must outlive the returned function.
  return [melden, &sekunden](const Fortschritt& f) {
    sekunden = f.sek;
    melden(f);
  };
}

bool deutlich_kuerzer(double geschrieben, double geplant, double fps) {
  if (!(geplant > 0.0) || !std::isfinite(geplant)) return false;
  const double bild = fps > 0.0 && std::isfinite(fps) ? 1.0 / fps : 0.0;
  // With 600 s planned at 25 fps the allowance is 0.04 + 6 s, so anything below 593.96 s counts as
  // short.
  return geschrieben < geplant - bild - std::max(1.0, 0.01 * geplant);
}

}  // namespace zarvik
