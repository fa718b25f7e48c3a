/*
 * Holds the search's fixed numbers, one row per scenario.
 */
#include "kern/suche/tabellen.h"

namespace zarvik {

Suchwerte suchwerte(Szenario s) {
  switch (s) {
    case Szenario::ruhig:
      return {0.0f, 1.0, 8.0f};
    case Szenario::retro:
      return {0.5f, 1.5, 6.0f};
    case Szenario::normal:
      return {0.0f, 1.5, 6.0f};
    case Szenario::action:
      return {-0.5f, 2.0, 5.0f};
    case Szenario::kamera:
      return {-0.5f, 1.5, 6.0f};
  }
  // Reached only by a value outside the cases; it gets the normal scenario's numbers.
  return {0.0f, 1.5, 6.0f};
}

}  // namespace zarvik
