#pragma once
// The page's environment: the tools in use and what they can do, the work folder, the
// processor count. The only command that searches and probes the tools and fills their cache.

#include <filesystem>
#include <optional>

#include "app/src/kommando.h"
#include "kern/antworten.h"

namespace zarvik {

// {neu} → Umgebung. With `neu` false and tools cached, nothing is run.
Rueckgabe umgebung(Anwendung& app, const Parameter& parameter);

// The tool search of the command: below the work folder, then PATH, then below the folder of
// the program itself (and PATH again). Either base may be missing.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> werkzeuge_suchen(
    const std::optional<std::filesystem::path>& arbeitsordner,
    const std::optional<std::filesystem::path>& programmordner);

}  // namespace zarvik
