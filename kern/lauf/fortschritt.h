#pragma once
// ffmpeg's machine-readable progress ("-progress pipe:1": key=value lines, each block ended by
// a "progress" line) read into `Fortschritt` reports.

#include <optional>
#include <string_view>

#include "kern/antworten.h"

namespace zarvik {

class FortschrittLeser {
 public:
  // `dauer`: the expected output duration in seconds; 0 or less when unknown.
  explicit FortschrittLeser(double dauer) : dauer_(dauer) {}

  // One line without its line end. At the end of a block, the report; `sekunden` is the time
  // since the run began, for the estimate of the remaining time. Values that do not parse
  // (N/A) keep the previous ones.
  std::optional<Fortschritt> zeile(std::string_view zeile, double sekunden);

 private:
  Fortschritt block_melden(bool letzter, double sekunden);

  double dauer_;
  Fortschritt stand_;
};

}  // namespace zarvik
