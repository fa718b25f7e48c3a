#pragma once
// Finding ffmpeg and ffprobe, and probing what the found build and the graphics card can do.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/antworten.h"
#include "kern/ergebnis.h"
#include "kern/lauf/einmal.h"

namespace zarvik {

// (ffmpeg, ffprobe) of the first folder that holds both as executable files: basis/ffmpeg/bin,
// basis/ffmpeg, basis, then every PATH entry.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> werkzeuge_finden(
    const std::filesystem::path& basis);
// The same search without a base folder: every PATH entry.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> werkzeuge_im_suchpfad();

// Everything ffmpeg prints on standard output for "-hide_banner" and `argument` ("-encoders",
// "-filters"); empty when it cannot start; an error when it was stopped (cancelled or hung).
Ergebnis<std::string> werkzeug_liste(const std::filesystem::path& ffmpeg,
                                     const std::string& argument, LaufGriff& griff,
                                     std::chrono::milliseconds frist);

// Whether a line of the listing has `name` as its second word (the first is the flag column).
bool liste_enthaelt(std::string_view liste, std::string_view name);

// One tiny encode of ffmpeg's test pattern with these encoder arguments, written nowhere. One
// that does not end within `frist` fails.
bool testkodierung(const std::filesystem::path& ffmpeg, const std::vector<std::string>& encoder,
                   LaufGriff& griff, std::chrono::milliseconds frist);

// The version out of the first line of "ffmpeg -version".
std::string version_text(std::string_view aus);

// The version, the listings, the test encodes and the graphics card's name, each run within its
// time limit. The errors: an ffmpeg that does not start, a version run or listing that hangs,
// and a probe cancelled through `griff` (the window's end). A test encode or nvidia-smi that
// hangs counts as failed, as when it cannot run.
Ergebnis<Werkzeug> faehigkeiten_pruefen(const std::filesystem::path& ffmpeg,
                                        const std::filesystem::path& ffprobe, LaufGriff& griff,
                                        const Fristen& fristen);

}  // namespace zarvik
