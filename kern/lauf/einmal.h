#pragma once
// The one-shot runs of the tools (ffprobe, the tool probe's runs, nvidia-smi, the still frame):
// bounded in time and killable through a job handle, so that a hung child neither hangs its
// command nor keeps the program alive after its window has gone.

#include <chrono>

#include "kern/ergebnis.h"
#include "kern/lauf/laeufe.h"
#include "kern/plattform/prozess.h"

namespace zarvik {

// How long each kind of one-shot run may take before it counts as hung and is killed. Generous
// on purpose: only a child that hangs (a file on a dead network mount, a wedged driver) gets
// there, never a slow disk or a busy machine.
struct Fristen {
  std::chrono::milliseconds analyse{std::chrono::minutes(2)};        // ffprobe on one file
  std::chrono::milliseconds auskunft{std::chrono::minutes(1)};       // ffmpeg -version, listings
  std::chrono::milliseconds testkodierung{std::chrono::minutes(2)};  // one test encode
  std::chrono::milliseconds grafikkarte{std::chrono::minutes(1)};    // nvidia-smi
  std::chrono::milliseconds standbild{std::chrono::minutes(1)};      // one frame of a video
};

// A one-shot run's outcome: the run; or the child could not start (the system's text); or it was
// stopped (`gestoppt`, with the whole text for the page): cancelled ("abgebrochen") or killed at
// its time limit.
struct Einmalausgang {
  Ergebnis<plattform::Ausgang> lauf;
  bool gestoppt = false;
};

// Runs the child in the handle's slot, where cancelling kills it; with the flag already set
// nothing is started.
Einmalausgang einmal_laufen(const plattform::Startangaben& angaben, LaufGriff& griff,
                            std::chrono::milliseconds frist);

}  // namespace zarvik
