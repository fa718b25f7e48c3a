#pragma once
// Opening a file with the default program of its type.

#include <filesystem>

#include "kern/ergebnis.h"

namespace zarvik::plattform {

// Returns once the file has been handed over; the error is the opening service's own text.
Ergebnis<void> mit_standardprogramm_oeffnen(const std::filesystem::path& datei);

}  // namespace zarvik::plattform
