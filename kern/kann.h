#pragma once
// What the found tools can do: a flag per encoder and filter that the capability probe tried,
// and the graphics card's name.

#include <string>

namespace zarvik {

class Schreiber;

struct Kann {
  bool av1Nvenc = false;
  bool hevcNvenc = false;
  bool h264Nvenc = false;
  bool nvenc10bit = false;
  bool av1NvencBframes = false;
  bool svtav1 = false;
  bool x265 = false;
  bool x264 = false;
  bool vmaf = false;
  bool zscale = false;
  std::string grafikkarte;
  bool operator==(const Kann&) const = default;
};

// Its JSON form (kern/schreiben.h).
void schreiben(Schreiber& s, const Kann& wert);
std::string json_text(const Kann& wert);

}  // namespace zarvik
