#pragma once
// Opening a file with the default program of its type, or a link with the one of its scheme.

#include <filesystem>
#include <string>

#include "kern/ergebnis.h"

namespace zarvik::plattform {

// Returns once the file has been handed over; the error is the opening service's own text.
Ergebnis<void> mit_standardprogramm_oeffnen(const std::filesystem::path& datei);
// The same for an address (a URI); the caller decides which addresses may be opened.
Ergebnis<void> adresse_mit_standardprogramm_oeffnen(const std::string& uri);

}  // namespace zarvik::plattform
