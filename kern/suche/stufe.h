#pragma once
// The test of one quality value ("level") on the search's lossless samples: each sample encoded
// with the job's real encoder settings and, where ffmpeg has libvmaf, scored against its
// reference.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/info.h"
#include "kern/lauf/laeufe.h"

namespace zarvik {

// Gets a snapshot of the search's progress; a failure to pass it on is its own business.
using SuchMelder = std::function<void(const Stand&)>;

// One cut sample: its lossless reference file and the length that was cut.
struct Ausschnitt {
  std::filesystem::path pfad;
  double dauer = 0.0;
};

// What one search hands to each of its level tests. Only the two running sums change.
struct SuchKontext {
  std::vector<Ausschnitt> proben;  // at least one
  LaufGriff& griff;
  SuchMelder melden;
  std::filesystem::path ordner;  // where the level's encodes "probe-{}.mkv" go
  std::filesystem::path ffmpeg;
  const Info& info;
  const Einstellungen& e;
  const Kann& kann;             // `vmaf` decides whether the samples are scored
  double kodiersekunden = 0.0;  // wall-clock time of every sample encode so far
  double kodierbilder = 0.0;    // frames of every sample encode so far
  double fps = 0.0;             // the output frame rate
  std::uint32_t hoehe = 0;      // the output height
  bool zehn_bit = false;
  std::uint32_t n_subsample = 1;
  std::uint64_t n_threads = 8;
  double probensekunden = 0.0;  // the samples' lengths summed
  double spanne = 0.0;          // the trimmed span's length
  float ziel = 0.0f;            // the VMAF target searched for; 0 for a fixed value
};

// The work files of sample `i` in the search folder: its reference and its encode at the level
// under test.
std::filesystem::path referenz_pfad(const std::filesystem::path& ordner, std::size_t i);
std::filesystem::path probe_pfad(const std::filesystem::path& ordner, std::size_t i);

// Encodes every sample at `q` (scoring each when libvmaf is there) and sums it up: the picture
// bytes of the whole span at this level, the mean and lowest score, whether the level meets the
// target. `vorher`: levels tested before in this search, for the progress share. Errors:
// "abgebrochen", the runner's text, or "VMAF-Messung lieferte keinen Wert".
Ergebnis<Punkt> stufe_testen(SuchKontext& k, float q, Stand& stand, std::uint64_t vorher);

// The progress share while sample `i` of `n` of a level is under test: seven levels spread
// over the range above the cutting's 0.15, never past 0.983.
double test_anteil(std::size_t i, std::size_t n, std::uint64_t vorher);

// The point of one level: `bytes` the samples' bytes scaled from their length to the span's,
// the mean and the lowest score (0 without scores), `ok` when the mean meets `ziel` and no
// sample falls more than 3 below it.
Punkt punkt_bilden(float q, std::uint64_t probenbytes, double probensekunden, double spanne,
                   const std::vector<float>& werte, float ziel);

// The sample encode: the reference (already filtered to the output's size, rate and pixel
// format) through the job's encoder at `q`, picture only, into `ausgabe`.
std::vector<std::string> probe_befehl(const std::filesystem::path& referenz, const Info& info,
                                      const Einstellungen& e, const Kann& kann, float q,
                                      const std::filesystem::path& ausgabe);

// One VMAF comparison of the encoded sample (the distorted picture, first input) against its
// reference, both from time 0 in the same pixel format, taller pictures compared at 1080 lines.
// Writes no file; the score line goes to the error output.
std::vector<std::string> vmaf_befehl(const std::filesystem::path& kodiert,
                                     const std::filesystem::path& referenz, std::uint32_t hoehe,
                                     bool zehn_bit, std::uint32_t n_subsample,
                                     std::uint64_t n_threads);

// The frame step of the VMAF comparison of a piece of `bilder` frames: every third frame where
// that still scores 90 or more, else every frame. An even step lines up with the encoders'
// alternating frame qualities (SVT-AV1 reads up to two points high at every 4th frame), and on a
// piece of a few seconds a larger odd step, or every third frame of a short piece, still misses
// the score of every frame by a quarter point and more (tests/benchmark/vmaf_schritt measures it).
std::uint32_t vmaf_schritt(double bilder);

// The score of the last line of ffmpeg's log that holds "VMAF score:" followed by a finite
// number; none when there is no such line.
std::optional<float> vmaf_lesen(std::string_view log);

}  // namespace zarvik
