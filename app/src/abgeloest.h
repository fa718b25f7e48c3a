#pragma once
// Starting a program that lives on its own, like the VLC player.

#include <filesystem>
#include <string>
#include <vector>

#include "kern/ergebnis.h"

namespace zarvik {

// Starts `programm` with `argumente` in a session of its own, its standard streams on the null
// device, at normal priority, and does not wait for it: it is handed to the system at once, so
// nothing of it stays with this process. A failed start, the program's own exec included, gives
// the system's error text.
Ergebnis<void> abgeloest_starten(const std::filesystem::path& programm,
                                 const std::vector<std::string>& argumente);

}  // namespace zarvik
