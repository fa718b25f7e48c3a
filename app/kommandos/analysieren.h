#pragma once
// The two analysis commands: a video of the queue, and an intro or outro clip.

#include "app/src/kommando.h"
#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

// {pfad} → Info.
Rueckgabe analysieren(Anwendung& app, const Parameter& parameter);

// {pfad} → Clip; refuses a file whose picture has no width or lasts 0.05 s or less.
Rueckgabe clip_lesen(Anwendung& app, const Parameter& parameter);

// The clip as the page keeps it, or the refusal for a video without a picture.
Ergebnis<Clip> clip_aus_info(const Info& info);

}  // namespace zarvik
