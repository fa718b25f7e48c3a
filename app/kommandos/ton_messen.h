#pragma once
// Measuring the loudness of every audio track of one video.

#include "app/src/kommando.h"

namespace zarvik {

// {id, info} → a list of Messung, one per track of `info.ton` in its order; [] at once for a
// video without audio. The run is registered under `id` (cancellable, events "tonmessung") and
// its logs live in the work folder's "ton/<id>" only while it runs.
Rueckgabe ton_messen(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
