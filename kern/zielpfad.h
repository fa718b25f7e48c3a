#pragma once
// The name and place of the file that an encode writes.

#include <filesystem>

#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

// Beside the source or in `ordner`: stem, tag and extension, with a counter " (2)", " (3)", …
// when the name is taken. Never the source's own path. Looks at the file system (any failed
// lookup counts as free) but creates nothing.
std::filesystem::path zielpfad_finden(const Info& info, const Einstellungen& e);

}  // namespace zarvik
