#pragma once
// The window-event handler.

#include "app/src/anwendung.h"

namespace zarvik {

enum class FensterEreignis {
  schliessen_angefragt,  // the user asked to close; the page decides
  zerstoert,             // the window is gone
};

// Only "destroyed" is handled: every registered job is cancelled, and from then on a job that
// registers is cancelled at once. The caller ends the program only once the background pool has
// run dry (`Hintergrund::abwarten`), so every cancelled job has been answered and has removed its
// partial files.
void fenster_ereignis(Anwendung& app, FensterEreignis ereignis);

}  // namespace zarvik
