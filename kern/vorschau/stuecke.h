#pragma once
// Preview pieces: a short piece of a job encoded exactly as the final file, the same piece cut
// from the source for comparison, a display copy the web view can play, the size estimate and
// the piece's VMAF.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/info.h"
#include "kern/lauf/laeufe.h"
#include "kern/lauf/laufen.h"
#include "kern/plattform/wach.h"

namespace zarvik {

// What the command hands over; the piece's start and length are already limited to the video.
struct Vorschauauftrag {
  Einstellungen e;
  std::string id;                // the page's preview id: the job id followed by "-v"
  std::filesystem::path ordner;  // the preview folder, which exists
  Info info;
  std::filesystem::path ffmpeg;
  Kann kann;
  double ab = 0.0;
  double dauer = 0.0;        // at least 0.5 s
  std::uint64_t faeden = 8;  // threads of the VMAF filter
  float q = 0.0f;
};

// The job id that names the pieces: the id without its trailing "-v" (each one removed).
std::string vorschau_basis(std::string_view id);

struct Hochrechnung {
  std::uint32_t kbps = 0;       // the piece's average bitrate
  std::uint64_t bytesGanz = 0;  // the piece's size scaled to the trimmed span
};

// From a piece of `bytes` bytes and `dauer` seconds to a span of `spanne` seconds.
Hochrechnung hochrechnen(std::uint64_t bytes, double dauer, double spanne);

// Encodes the piece (progress 0 to 0.7 to `melden`), cuts the source piece unless a cut with the
// same arguments is on disk (0.7 to 1), makes an H.264 display copy when the piece's picture is
// not 8-bit 4:2:0 H.264 (a copied picture too), removes the job's older pieces (but not those of
// a preview of the job that still runs: each call holds its encoded piece) and, with libvmaf,
// scores the piece. Keeps the machine awake throughout. Errors: "abgebrochen" or the runner's text
// for the encode, the cut and the copy; the system's text when the piece cannot be named or the
// cut cannot be moved into place; the call's own files are removed then. A failed or cancelled
// VMAF run only leaves the score out.
Ergebnis<VorschauErgebnis> vorschau_rechnen(
    const Vorschauauftrag& auftrag, LaufGriff& griff, const FortschrittMelder& melden,
    plattform::Wachhalter& wach = plattform::system_wachhalter());

}  // namespace zarvik
