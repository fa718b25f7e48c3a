#pragma once
// The two immediate commands of the page's start: its language and the start options.

#include "app/src/kommando.h"

namespace zarvik {

// {englisch: boolean} → null; sets the language flag of the core's texts.
Rueckgabe sprache(Anwendung& app, const Parameter& parameter);

// {} → Vorgaben {theme, lang} from the start options, each null when absent or not allowed.
Rueckgabe vorgaben(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
