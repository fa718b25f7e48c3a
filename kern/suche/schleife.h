#pragma once
// The steering from quality value to quality value towards the highest one (the smallest file)
// that still meets the target, and the choice among the measured values.

#include <cstdint>
#include <functional>
#include <vector>

#include "kern/codec.h"
#include "kern/ergebnis.h"
#include "kern/messung.h"

namespace zarvik {

// Tests one quality value (`stufe_testen`); `vorher` values were tested before it.
using Werttest = std::function<Ergebnis<Punkt>(float q, std::uint64_t vorher)>;

// From the start value: climbs by 6 while values pass, descends by 6 while they fail, then
// interpolates between the best passing and the lowest failing value towards `ziel`. Stops when
// they are 1 apart, at the range's end, when a value would repeat or after 8 tests. Returns the
// points in test order; an error of a test ends the search with it.
Ergebnis<std::vector<Punkt>> werte_eingrenzen(const Qualitaetsgrenzen& grenzen, float ziel,
                                              const Werttest& testen);

struct Wahl {
  float q = 0.0f;
  bool zielVerfehlt = false;
};

// The highest passing value; when none passed, the highest value within 1 VMAF of the best
// score (never below the range), with the target marked as missed.
Wahl wert_waehlen(const std::vector<Punkt>& punkte, const Qualitaetsgrenzen& grenzen);

// Ascending by q; points with equal q keep their order.
void punkte_sortieren(std::vector<Punkt>& punkte);

}  // namespace zarvik
