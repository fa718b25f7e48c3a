#pragma once
// Encoding one job of the queue into its output file.

#include "app/src/kommando.h"

namespace zarvik {

// {id, info, e, q} → Ausgabe. ffmpeg writes a partial file beside the output, which becomes the
// output only when the encode has succeeded; a cancelled or failed encode leaves nothing behind.
Rueckgabe kodieren(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
