#pragma once
// ffmpeg's error output as the runner keeps it: read as it comes, in bounded memory. A run needs
// only its end (the success text, read for its last lines such as the VMAF score) and, when it
// fails, the last lines that say why; a busy or broken ffmpeg may print megabytes before that.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "kern/plattform/prozess.h"

namespace zarvik {

// How much of the output's end is kept, and of each line.
inline constexpr std::size_t fehlerende_grenze = 64 * 1024;

class Fehlerende {
 public:
  explicit Fehlerende(std::size_t grenze = fehlerende_grenze) : grenze_(grenze) {}

  // The bytes as they come, in pieces of any size.
  void anhaengen(std::string_view stueck);
  // The output has ended: a last line without its line end counts too.
  void abschliessen();

  // The end of the output, at most `grenze` bytes of it, as UTF-8 with invalid bytes replaced.
  std::string text() const;
  // The last six lines that hold more than white space, joined by "\n", as they were printed.
  // When a line that says why the run failed (an error, a refusal) lies before them, it takes the
  // first place instead, so that statistics printed after it cannot push it out.
  std::string letzte_zeilen() const;
  // ffmpeg reported that it could not finish writing its output (it still exits with 0 then).
  bool ausgabe_gescheitert() const { return ausgabe_gescheitert_; }

 private:
  void zeile_fertig();

  std::size_t grenze_;
  std::string ende_;  // the output's end, somewhat more than `grenze` bytes
  bool abgeschnitten_ = false;
  std::string zeile_;               // the line being read, at most `grenze` bytes of it
  std::deque<std::string> letzte_;  // the last six lines that hold more than white space
  std::uint64_t zeilen_ = 0;        // lines that hold more than white space, so far
  std::string grund_;               // the last line that says why the run failed
  std::uint64_t grund_nummer_ = 0;  // its number among those lines, from 1; 0: none yet
  bool ausgabe_gescheitert_ = false;
};

// The body of the runner's reader thread: the pipe to its end (a read error keeps what was
// read); the pipe is closed.
Fehlerende fehlerende_sammeln(std::unique_ptr<plattform::Rohr> rohr);

// `letzte_zeilen` of a whole output at once.
std::string letzte_fehlerzeilen(std::string_view fehler);

}  // namespace zarvik
