#pragma once
// The page's one-click ffmpeg setup. The tool cache stays as it is: the page asks `umgebung`
// with `neu` true afterwards, which finds the new pair first.

#include "app/src/kommando.h"

namespace zarvik {

// {} → null once ffmpeg and ffprobe are in the work folder's "ffmpeg/bin"; the download's
// errors unchanged.
Rueckgabe ffmpeg_laden(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
