#pragma once
// The loudness measurement of a video's audio tracks: one ffmpeg run, one EBU R128 meter per
// track, each writing its values into a log in the measurement folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kern/ergebnis.h"
#include "kern/info.h"
#include "kern/lauf/laufen.h"
#include "kern/messung.h"

namespace zarvik {

// The filter graph: per track number n a chain that resamples to 48 kHz, cuts frames of 0.1 s,
// meters them and prints each frame's values into "pegel-{n}.txt" (relative to ffmpeg's
// current folder), ending in the label "[n{n}]".
std::string messgraph(const std::vector<std::uint32_t>& nummern);

// The whole argument list: picture, subtitle and data streams are not read, every chain ends in
// ffmpeg's null muxer.
std::vector<std::string> mess_argumente(const std::filesystem::path& quelle,
                                        const std::vector<std::uint32_t>& nummern);

// Empties `ordner` (creating it), runs ffmpeg there through the runner with `melden` for each
// progress block, and reads the logs: one Messung per number, in list order. The source path is
// made absolute first, since ffmpeg runs in the measurement folder. Errors: the system's text
// when the folder cannot be made or emptied, else the runner's, or a log that is missing or
// unreadable. The folder is left for the caller.
Ergebnis<std::vector<Messung>> lautheit_messen(
    const std::filesystem::path& ordner, const std::filesystem::path& ffmpeg, const Info& info,
    const std::vector<std::uint32_t>& nummern, LaufGriff& griff, const FortschrittMelder& melden,
    plattform::Starter& starter = plattform::linux_starter());

}  // namespace zarvik
