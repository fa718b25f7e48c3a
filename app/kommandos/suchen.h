#pragma once
// The quality search of one job, the page's "Probe".

#include "app/src/kommando.h"

namespace zarvik {

// {id, info, e} → Suchergebnis, with the event "suche" at each step. The job is registered
// under `id` for cancelling; its samples live in "proben/<id>" of the work folder, which is
// gone again when the call is answered.
Rueckgabe suchen(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
