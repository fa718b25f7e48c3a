#pragma once
// The system's own text for an errno value, as an error.

#include "kern/ergebnis.h"
#include "kern/plattform/prozess.h"

namespace zarvik {

inline Fehler systemfehler(int nummer) {
  return Fehler{plattform::systemfehler_text(nummer)};
}

}  // namespace zarvik
