#pragma once
// What a run wrote, measured by its progress: a source that is cut off or damaged ends ffmpeg
// early, and ffmpeg still exits with 0. The time of a run's last progress block is the length it
// wrote (its output's end, without the last frame's own duration).

#include "kern/lauf/laufen.h"

namespace zarvik {

// Passes each block on to `melden` and keeps the time of the latest in `sekunden` (0 until the
// first block).
FortschrittMelder laenge_merken(const FortschrittMelder& melden, double& sekunden);

// Whether `geschrieben` seconds fall clearly short of the `geplant` ones at `fps` frames per
// second: by more than one frame, which the progress time leaves out, and more than 1 s or 1 %
// of the planned length, whichever is more, for rounding, the container, streams that end a
// little apart, and a stated length that ffprobe had to estimate. Nothing planned (0, not
// finite) is never short.
bool deutlich_kuerzer(double geschrieben, double geplant, double fps);

}  // namespace zarvik
