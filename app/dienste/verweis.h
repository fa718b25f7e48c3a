#pragma once
// Which links the page may have opened with their default program.

#include <string_view>

#include "kern/ergebnis.h"

namespace zarvik {

// Links of the schemes mailto, tel, http and https only, the scheme compared without regard to
// case (as schemes are); no control characters or blanks anywhere, so nothing can hide.
bool verweis_erlaubt(std::string_view adresse);

// The same as the error the page gets for a refused link.
Ergebnis<void> verweis_pruefen(std::string_view adresse);

}  // namespace zarvik
