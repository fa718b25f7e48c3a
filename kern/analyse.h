#pragma once
// The ffprobe analysis of a video file into `Info`.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "kern/ergebnis.h"
#include "kern/info.h"
#include "kern/lauf/laeufe.h"
#include "kern/plattform/prozess.h"

namespace zarvik {

// Runs ffprobe once on `pfad` and condenses its answer. Every value is read tolerantly (a
// missing or unreadable number is 0, a missing text empty); the errors are a start failure,
// a failed ffprobe, a broken answer, a file without a picture stream, and a run cancelled
// through `griff` or killed at `frist`.
Ergebnis<Info> video_analysieren(const std::filesystem::path& ffprobe, const std::string& pfad,
                                 LaufGriff& griff, std::chrono::milliseconds frist);

// What an ffprobe run gave, condensed into Info; touches nothing. Its exit decides first (a failed
// ffprobe is "Datei nicht lesbar" with its error output), then its answer (broken JSON, no
// picture stream). `groesse`: the file's size, which the answer does not carry.
Ergebnis<Info> ffprobe_auswerten(const plattform::Ausgang& ausgang, const std::string& pfad,
                                 std::uint64_t groesse);

// A rate written as "30000/1001", or a plain number; 0 where it spells nothing usable.
double bruch_lesen(std::string_view text);

}  // namespace zarvik
