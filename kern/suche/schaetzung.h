#pragma once
// How large and how slow the whole encode will be, from the search's measurements or, for a
// copied picture, from the source alone.

#include <cstdint>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

// What the level tests of one search found.
struct Suchbefund {
  float q = 0.0f;  // the chosen value
  bool zielVerfehlt = false;
  float ziel = 0.0f;
  std::vector<Punkt> punkte;  // in test order
  std::uint64_t proben = 0;   // samples cut
  double kodiersekunden = 0.0;
  double kodierbilder = 0.0;
};

// The source's bytes over the trimmed span.
std::uint64_t quelle_bytes(const Info& info, const Einstellungen& e);

// A copied picture: the source's size over the span, corrected by the change of the audio
// bitrate, written at forty times real time. Runs nothing.
Suchergebnis kopie_schaetzen(const Info& info, const Einstellungen& e);

// The chosen level's bytes scaled from the span to the whole output (clips included), the
// audio plan's bitrate on top, the time from the samples' encode speed; `lohntNicht` when the
// result would save less than 10 % of the source.
Suchergebnis schaetzen(const Info& info, const Einstellungen& e, Suchbefund befund);

}  // namespace zarvik
