#pragma once
// The two immediate commands of the audio panel: the loudness report with the gains as set,
// and the suggested gains. Both work on measurements the page got from ton_messen.

#include "app/src/kommando.h"

namespace zarvik {

// {mess, pegel, gewaehlt} → Bericht.
Rueckgabe ton_bericht(Anwendung& app, const Parameter& parameter);

// {mess, rollen, gewaehlt} → Vorschlag.
Rueckgabe ton_vorschlag(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
