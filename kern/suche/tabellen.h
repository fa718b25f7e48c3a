#pragma once
// The fixed numbers of the quality search per scenario; the quality range of each encoder is in
// the codec table (kern/codec.h).

#include "kern/einstellungen.h"

namespace zarvik {

struct Suchwerte {
  float vmaf_korrektur;           // added to the page's VMAF target
  double proben_je_zehn_minuten;  // how densely long spans are sampled
  float probenlaenge;             // seconds per sample, before the height's cap
};

Suchwerte suchwerte(Szenario s);

}  // namespace zarvik
