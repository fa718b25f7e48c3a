/*
 * Steers a caller-supplied test from value to value and then picks one of the measured points. The
 * loop keeps two bounds, the best passing and the lowest failing point, and a helper derives the
 * next value from them alone. The final choice is a separate pass over the points, so it also
 * gives a value when none passed.
 */
#include "kern/suche/schleife.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zarvik {

namespace {

constexpr std::size_t hoechstens_tests = 8;

// P: the best passing value, F: the lowest failing one.
std::optional<float> naechster_wert(const std::optional<Punkt>& p, const std::optional<Punkt>& f,
                                    const Qualitaetsgrenzen& g, float ziel) {
  if (p && !f) {
    if (p->q >= g.hoechste) return std::nullopt;
    return std::min(p->q + 6.0f, g.hoechste);
  }
  if (f && !p) {
    if (f->q <= g.niedrigste) return std::nullopt;
    return std::max(f->q - 6.0f, g.niedrigste);
  }
  // `!p` here means that both are empty. A failing value below the passing one gives a negative
  // gap, so contradictory results end the search too.
  if (!p || f->q - p->q <= 1.0f) return std::nullopt;
  // Linear between the two scores towards the target, always strictly between the two levels.
  const float abstand = p->vmaf - f->vmaf;
  // With 96 at q 24, 92 at q 30 and a target of 94, t is 0.5 and the next value 27. Nearly equal
  // scores would make the quotient useless, so the middle is taken.
  const float t = std::fabs(abstand) > 0.01f ? (p->vmaf - ziel) / abstand : 0.5f;
  const float q = std::round(p->q + (f->q - p->q) * t);
  // A level can fail on its lowest sample with a mean above the target; t then exceeds 1 and this
  // limit keeps q below the failing level.
  return std::clamp(q, p->q + 1.0f, f->q - 1.0f);
}

}  // namespace

Ergebnis<std::vector<Punkt>> werte_eingrenzen(const Qualitaetsgrenzen& grenzen, float ziel,
                                              const Werttest& testen) {
  std::vector<Punkt> punkte;
  std::optional<Punkt> bester_ok, tiefster_fehl;
  float q = grenzen.start;
  while (true) {
    auto punkt = testen(q, punkte.size());
    if (!punkt) return punkt.fehlschlag();
    const Punkt& p = punkte.emplace_back(punkt.wert());
    if (p.ok && (!bester_ok || p.q > bester_ok->q)) bester_ok = p;
    if (!p.ok && (!tiefster_fehl || p.q < tiefster_fehl->q)) tiefster_fehl = p;

    const auto naechste = naechster_wert(bester_ok, tiefster_fehl, grenzen, ziel);
    if (!naechste || punkte.size() >= hoechstens_tests) break;
    const auto gemessen = [&](const Punkt& x) { return x.q == *naechste; };
    if (std::any_of(punkte.begin(), punkte.end(), gemessen)) break;
    q = *naechste;
  }
  return punkte;
}

Wahl wert_waehlen(const std::vector<Punkt>& punkte, const Qualitaetsgrenzen& grenzen) {
  std::optional<float> bester_ok;
  std::optional<float> bester_wert;
  for (const Punkt& p : punkte) {
    if (p.ok && (!bester_ok || p.q > *bester_ok)) bester_ok = p.q;
    // A NaN taken first would stay for good, since every later comparison with it is false.
    if (!std::isnan(p.vmaf) && (!bester_wert || p.vmaf > *bester_wert)) bester_wert = p.vmaf;
  }
  if (bester_ok) return {*bester_ok, false};
  // Up to one VMAF point is traded for a smaller file when the target cannot be met.
  std::optional<float> q;
  // Scores of 91 at q 20, 90.3 at q 26 and 88 at q 32 set the bar at 90 and give 26.
  for (const Punkt& p : punkte) {
    if (bester_wert && p.vmaf >= *bester_wert - 1.0f && (!q || p.q > *q)) q = p.q;
  }
  return {std::max(q.value_or(grenzen.niedrigste), grenzen.niedrigste), true};
}

void punkte_sortieren(std::vector<Punkt>& punkte) {
  std::stable_sort(punkte.begin(), punkte.end(),
                   [](const Punkt& a, const Punkt& b) { return a.q < b.q; });
}

}  // namespace zarvik
