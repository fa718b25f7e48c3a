#pragma once
// The fixed numbers of the quality search: per scenario, and the quality range per encoder.

#include "kern/einstellungen.h"

namespace zarvik {

struct Suchwerte {
  float vmaf_korrektur;           // added to the page's VMAF target
  double proben_je_zehn_minuten;  // how densely long spans are sampled
  float probenlaenge;             // seconds per sample, before the height's cap
};

Suchwerte suchwerte(Szenario s);

// The quality values (CRF or CQ) of one encoder: lower is better and bigger. The page uses the
// same numbers as the range and default of a fixed value.
struct Qualitaetsgrenzen {
  float niedrigste;
  float hoechste;
  float start;
};

Qualitaetsgrenzen qualitaet_grenzen(Codec codec, Geraet geraet);

}  // namespace zarvik
