#pragma once
// The complete ffmpeg argument list of one encode, with intro and outro when they are joined.
// What planen shows is exactly what kodieren runs: both take their list from here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

struct Befehlsoptionen {
  double start = 0.0;           // where reading of the source begins; 0: from the beginning
  std::optional<double> dauer;  // how much of the source is read; nothing: to the end
  bool mitClips = false;        // intro and outro may be joined
  bool vorschau = false;        // a preview piece: always mp4, audio planned for mp4
};

// The arguments without the program name, the output path last. Starts nothing. Callers check
// the job's span with spanne_pruefen first.
std::vector<std::string> befehl_bauen(const Info& info, const Einstellungen& e, const Kann& kann,
                                      float q, std::string_view zielpfad,
                                      const Befehlsoptionen& optionen);
// The encode of the whole job (trimmed span, with clips, not a preview): for planen and kodieren.
std::vector<std::string> befehl_fuer_auftrag(const Info& info, const Einstellungen& e,
                                             const Kann& kann, float q, std::string_view zielpfad);

// The common picture of the joined segments.
struct Rahmen {
  std::uint32_t breite = 0;
  std::uint32_t hoehe = 0;
  double fps = 0.0;
  std::string_view pixelformat;
};

struct ClipTeil {
  std::string bild;    // picture chain, ends in [v<label>]
  std::string ton;     // sound chain, ends in [a<label>]
  std::string marken;  // "[v<label>][a<label>]" for concat
};

// The two chains that fit clip input `eingang` to the common picture and stereo sound.
ClipTeil clip_teil(const Clip& clip, std::uint32_t eingang, std::string_view label,
                   const Rahmen& rahmen);

}  // namespace zarvik
