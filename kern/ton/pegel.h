#pragma once
// ffmpeg's loudness log of one track (ametadata's print form of the ebur128 meter's values)
// read into its Messung: the loudness of each second, the integrated loudness, the share of
// active seconds and the sample peak.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kern/ergebnis.h"
#include "kern/messung.h"

namespace zarvik {

// How many seconds a measurement of a video of `dauer` seconds may hold: the duration and a
// minute of slack, at most a week; a week when the duration is unknown. A damaged log with an
// absurd time then cannot exhaust memory.
std::size_t sekunden_grenze(double dauer);

// Reads one log piece by piece, in pieces of any size; only the current line is kept. A line
// that is not UTF-8 makes the whole log count as the empty text.
class PegelLeser {
 public:
  // `grenze`: values of a second at or beyond it are left out.
  PegelLeser(std::uint32_t nr, std::size_t grenze) : nr_(nr), grenze_(grenze) {}

  void stueck(std::string_view bytes);
  // The Messung of everything read; the log's last line needs no line end.
  Messung ende();
  // No line so far was other than UTF-8.
  bool lesbar() const { return !kaputt_; }

 private:
  struct Sekunde {
    double energie = 0.0;
    std::uint32_t anzahl = 0;
  };

  void zeile(std::string_view zeile);
  void momentan(std::string_view wert);

  std::uint32_t nr_;
  std::size_t grenze_;
  std::string rest_;  // the line begun in an earlier piece
  bool kaputt_ = false;
  double zeit_ = 0.0;
  float integriert_ = -70.0f;
  double spitze_ = 0.0;  // linear, 1.0 = full scale
  std::vector<Sekunde> sekunden_;
};

// The Messung of the whole text of the log of track `nr`.
Messung pegel_auswerten(std::uint32_t nr, std::string_view text,
                        std::size_t grenze = sekunden_grenze(0.0));

// The logs "pegel-{nr}.txt" of `ordner`, one Messung per number in list order. A log that is
// missing, unreadable or not UTF-8 is no measurement of silence but an error that names it.
Ergebnis<std::vector<Messung>> pegel_lesen(const std::filesystem::path& ordner,
                                           const std::vector<std::uint32_t>& nummern,
                                           std::size_t grenze);

// The log's file name for track `nr`, as the filter chain writes it.
std::string pegel_datei(std::uint32_t nr);

}  // namespace zarvik
