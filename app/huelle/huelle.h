#pragma once
// The desktop shell of the window program: GTK 3 with one WebKitGTK web view.

#include <string>
#include <vector>

#include "app/huelle/konfiguration.h"
#include "kern/ergebnis.h"

namespace zarvik {

// The environment variable that lets WebKit's automation drive the window (tests only).
inline constexpr const char* automatisierung_variable = "ZARVIK_AUTOMATISIERUNG";

// The web view's preferred languages from the locale's language names (GLib's, most wanted
// first: "de_DE.UTF-8", "de_DE", "de", "C"), as language tags: "de-DE", "de". Encodings and
// variants are dropped, "C" and "POSIX" left out, each tag once.
std::vector<std::string> bevorzugte_sprachen(const char* const* namen);

// Builds the shell from the configuration, opens the window, empties the work folder's temporary
// subfolders and runs the event loop until the window is gone and every background command has
// answered. The result is the loop's exit code; the error is the shell's, when it cannot be built.
Ergebnis<int> huelle_ausfuehren(const Kontext& kontext, std::vector<std::string> argumente);

}  // namespace zarvik
