#pragma once
// Helpers shared by every builder of an ffmpeg argument list.

#include <string>
#include <string_view>
#include <vector>

#include "kern/zahlen.h"

namespace zarvik {

inline void anhaengen(std::vector<std::string>& liste, const std::vector<std::string>& mehr) {
  liste.insert(liste.end(), mehr.begin(), mehr.end());
}

// A path as an ffmpeg input or output: a relative path gets "file:" so that a name beginning
// with "-" or looking like "proto:…" is still read as a file.
inline std::string pfad_argument(std::string_view pfad) {
  if (pfad.starts_with('/')) return std::string(pfad);
  return "file:" + std::string(pfad);
}

// A time or length as the command line writes it: seconds with three decimals ("12.500").
inline std::string sekunden_argument(double sekunden) {
  return dezimal(sekunden, 3);
}

}  // namespace zarvik
