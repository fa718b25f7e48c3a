#pragma once
// The name and place of the file that an encode writes.

#include <filesystem>
#include <optional>
#include <string>

#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/info.h"

namespace zarvik {

// Beside the source or in `ordner`: stem, tag and extension, with a counter " (2)", " (3)", …
// when the name is taken. A name is also taken while its partial file exists, so an encode
// never shares its partial file with another one of the same name. Never the source's own
// path. Looks at the file system (any failed lookup counts as free) but creates nothing.
// Gives up after a bounded number of names, whatever the file system answers.
Ergebnis<std::filesystem::path> zielpfad_finden(const Info& info, const Einstellungen& e);

// The folder the user chose: `ordner` when it holds more than white space, as it is.
std::optional<std::string> gewaehlter_ordner(const Einstellungen& e);

// The file an encode writes until it is complete: the output's name with ".teil" appended.
std::filesystem::path teilpfad(const std::filesystem::path& ziel);

}  // namespace zarvik
