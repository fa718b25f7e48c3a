#pragma once
// What an encode of one job would do, without running anything.

#include <string>
#include <vector>

#include "app/src/kommando.h"
#include "kern/einstellungen.h"

namespace zarvik {

// {info, e} → Plan. Fails only without cached tools (and for a trimmed span of no length).
Rueckgabe planen(Anwendung& app, const Parameter& parameter);

// The quality value of the shown command line: the fixed value, or in target mode the codec's
// and device's default.
float plan_qualitaet(const Einstellungen& e);

// "ffmpeg " and the arguments separated by blanks; an argument holding a blank stands in double
// quotes, nothing is escaped. For display only.
std::string befehl_text(const std::vector<std::string>& argumente);

}  // namespace zarvik
