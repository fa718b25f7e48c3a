#pragma once
// Cancelling one registered job by the page's id.

#include "app/src/kommando.h"

namespace zarvik {

// {id} → null; an unknown id is no error. The entry stays until its command ends.
Rueckgabe abbrechen(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
