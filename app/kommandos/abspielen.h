#pragma once
// The command `abspielen`: a preview piece in VLC or in the default player.

#include <filesystem>
#include <optional>
#include <vector>

#include "app/src/kommando.h"

namespace zarvik {

// The VLC programs tried, in order: below each of ProgramFiles, ProgramFiles(x86) and
// ProgramW6432 that is set to valid UTF-8, then the system's own.
std::vector<std::filesystem::path> vlc_kandidaten();

// The first candidate that exists.
std::optional<std::filesystem::path> vlc_finden();

// {pfad: text, vlc: boolean} → "vlc" or "standard". Only regular files below the work folder's
// "vorschau" are played, since the path comes from the page.
Rueckgabe abspielen(Anwendung& app, const Parameter& parameter);

}  // namespace zarvik
