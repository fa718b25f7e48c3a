#pragma once
// The decisions that the command line, the plan, the search and the previews must share.

#include <cstdint>
#include <string_view>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/info.h"

namespace zarvik {

// The piece of the source that the job uses.
struct Spanne {
  bool geschnitten = false;  // start or ende is set
  double start = 0.0;
  double laenge = 0.0;
};

struct Aufloesung {
  std::uint32_t hoehe = 0;
  std::uint32_t breite = 0;
};

Spanne schnitt_spanne(const Info& info, const Einstellungen& e);
double ausgabe_fps(const Info& info, const Einstellungen& e);
bool zehn_bit_entscheiden(const Info& info, const Einstellungen& e, const Kann& kann);
Aufloesung ausgabe_aufloesung(const Info& info, const Einstellungen& e);
bool clips_genutzt(const Info& info, const Einstellungen& e);
// Trimmed length plus the joined clips: what progress and size estimates measure against.
double ausgabe_dauer(const Info& info, const Einstellungen& e);

// No length a command line can carry: not above 0, endless, or written as "0.000".
bool ohne_laenge(double sekunden);

// Refuses a span of no length, trimmed or not: the one rule and text for what is cut from a span.
Ergebnis<void> laenge_pruefen(const Spanne& s);

// Refuses a job whose used piece of the source has no length (a start not before the given
// end, or a trimmed or joined source of unknown duration) and a used intro or outro without a
// finite length. ffmpeg would read "-t" left out as "to the end" and "atrim=duration=0" as "no
// limit", so every command checks this before it builds.
Ergebnis<void> spanne_pruefen(const Info& info, const Einstellungen& e);

// Refuses a quality value that is not finite or lies outside the encoders' range for the
// codec (0..63 for AV1, 0..51 for HEVC and H.264); a copied picture uses none.
Ergebnis<void> qualitaet_pruefen(const Einstellungen& e, float q);
// The output rate lies half a frame per second or more below the source's known rate: the
// picture filter chain then sets it.
bool bildrate_gesenkt(const Info& info, const Einstellungen& e);
// The source's average rate is not its nominal one (a variable-rate phone recording, a dropped
// frame). Info keeps only the average, so besides `vfr` a rate counts as nominal when it is a
// multiple of half a frame per second or a whole rate times 1000/1001 (29.97, 23.976).
bool bildrate_schwankt(const Info& info);

// hoeheMax asks for a smaller picture than the source's.
bool wird_verkleinert(const Info& info, const Einstellungen& e);
// The filter chain maps an HDR source to SDR (needs zscale).
bool hdr_wird_abgebildet(const Info& info, const Einstellungen& e, const Kann& kann);
std::string_view pixelformat(bool zehn_bit);

}  // namespace zarvik
