#pragma once
// What an encode will look like: a preview piece beside the same piece of the source, and still
// frames of a video.

#include <cstdint>
#include <optional>
#include <string>

#include "app/src/kommando.h"

namespace zarvik {

// {id, info, e, q, ab, dauer} → VorschauErgebnis, emitting "vorschau" while it runs.
// Cancellable under `id` (the job id and "-v").
Rueckgabe vorschau(Anwendung& app, const Parameter& parameter);

// {pfad, sek, breite?} → the frame as a JPEG data URL.
Rueckgabe standbild(Anwendung& app, const Parameter& parameter);

struct Stueck {
  double ab = 0.0;
  double dauer = 0.0;
};

// The piece within a video of `laenge` seconds: it starts at least a second before the end (at 0
// for a video of a second or less) and lasts 1 to 120 seconds, cut to what is left after the
// start but never below half a second.
Stueck stueck_begrenzen(double laenge, double ab, double dauer);

}  // namespace zarvik
