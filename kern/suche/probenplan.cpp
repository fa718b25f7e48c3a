/*
 * Plans the samples by taking the smallest of three counts (a cap by height, one by duration, one
 * by spacing) and centring each sample in an equal cell.
 */
#include "kern/suche/probenplan.h"

#include <algorithm>
#include <cmath>

#include "kern/suche/tabellen.h"
#include "kern/zahlen.h"

namespace zarvik {

float probenlaenge(Szenario s, std::uint32_t hoehe) {
  const float laenge = suchwerte(s).probenlaenge;
  // The taller limit is tested first, since such a height also exceeds 1080. The caps only ever
  // shorten.
  if (hoehe > 1440) return std::min(laenge, 4.0f);
  if (hoehe > 1080) return std::min(laenge, 5.0f);
  return laenge;
}

Ergebnis<std::vector<Probenstelle>> proben_planen(const Spanne& spanne, Szenario s,
                                                  std::uint32_t hoehe) {
  if (auto laenge = laenge_pruefen(spanne); !laenge) return laenge.fehlschlag();
  const double start = spanne.start;
  const double gesamt = spanne.laenge;
  const double laenge = probenlaenge(s, hoehe);
  if (gesamt <= 3.0 * laenge) return std::vector<Probenstelle>{{start, std::min(gesamt, 20.0)}};

  const double hoechstens = hoehe <= 1440 ? 8.0 : 6.0;
  const double nach_dauer =
      std::max(3.0, runden_weg_von_null(gesamt / 600.0 * suchwerte(s).proben_je_zehn_minuten));
  // The span exceeds three sample lengths here, so this gives at least 2.
  const double mit_abstand = std::max(1.0, std::floor(gesamt / (1.5 * laenge)));
  const auto n = static_cast<std::size_t>(std::min({hoechstens, nach_dauer, mit_abstand}));
  const double rand = 0.05 * gesamt;
  std::vector<Probenstelle> plan;
  for (std::size_t i = 0; i < n; ++i) {
    // With a 60 s span from 0, 5 s samples and n = 3, the margin is 3, the centres are 12, 30 and
    // 48, and the starts 9.5, 27.5 and 45.5.
    const double mitte =
        (static_cast<double>(i) + 0.5) * (gesamt - 2.0 * rand) / static_cast<double>(n);
    plan.push_back({std::max(start, mitte + start + rand - laenge / 2.0), laenge});
  }
  return plan;
}

}  // namespace zarvik
