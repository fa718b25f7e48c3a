#pragma once
// The system's own text for an errno value.

#include <string>
#include <system_error>

#include "kern/ergebnis.h"

namespace zarvik {

inline Fehler systemfehler(int nummer) {
  return Fehler{std::generic_category().message(nummer)};
}

}  // namespace zarvik
