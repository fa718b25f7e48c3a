#pragma once
// The steering from level to level towards the highest quality value (the smallest file) that
// still meets the target, and the choice among the measured levels.

#include <cstdint>
#include <functional>
#include <vector>

#include "kern/codec.h"
#include "kern/ergebnis.h"
#include "kern/messung.h"

namespace zarvik {

// Tests one level; `vorher` levels were tested before it.
using Stufentest = std::function<Ergebnis<Punkt>(float q, std::uint64_t vorher)>;

// From the start value: climbs by 6 while levels pass, descends by 6 while they fail, then
// interpolates between the best passing and the lowest failing level towards `ziel`. Stops when
// they are 1 apart, at the range's end, when a value would repeat or after 8 levels. Returns
// the points in test order; an error of a test ends the search with it.
Ergebnis<std::vector<Punkt>> stufen_suchen(const Qualitaetsgrenzen& grenzen, float ziel,
                                           const Stufentest& testen);

struct Wahl {
  float q = 0.0f;
  bool zielVerfehlt = false;
};

// The highest passing level; when none passed, the highest level within 1 VMAF of the best
// score (never below the range), with the target marked as missed.
Wahl stufe_waehlen(const std::vector<Punkt>& punkte, const Qualitaetsgrenzen& grenzen);

// Ascending by q; points with equal q keep their order.
void punkte_sortieren(std::vector<Punkt>& punkte);

}  // namespace zarvik
