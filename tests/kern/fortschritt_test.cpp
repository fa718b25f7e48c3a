/*
 * Checks how progress lines in the key=value form of ffmpeg become reports on a running job. The
 * lines go one by one into a FortschrittLeser, which collects values and gives a report only when
 * a progress line ends the block. Values stay in the reader from one block to the next, so the
 * order of the lines in a case matters.
 */
#include "kern/lauf/fortschritt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zarvik {
namespace {

// Every block is ended 10 s after the start, so the remaining time is 10 / share − 10.
std::vector<Fortschritt> lesen(double dauer, const std::vector<std::string>& zeilen) {
  // One reader serves all lines of a case; a new one for each block would lose the values kept
  // from earlier blocks.
  FortschrittLeser leser(dauer);
  std::vector<Fortschritt> berichte;
  for (const std::string& z : zeilen) {
    if (const auto f = leser.zeile(z, 10.0)) berichte.push_back(*f);
  }
  return berichte;
}

TEST(FortschrittLeser, Blocks) {
  using F = Fortschritt;
  struct Fall {
    const char* was;
    double dauer;
    std::vector<std::string> zeilen;
    std::vector<F> berichte;
  };
  // The fields of a report are share, seconds, bytes, speed, frame rate and remaining time. For 2
  // s of 128 the share is 0.015625, and 10 / 0.015625 - 10 gives 630. A time of -5 s is reported
  // as it is, but its share is held at 0. A line is split at its first equals sign, so fps=7=8 has
  // the value 7=8, which does not parse.
  const std::vector<Fall> faelle = {
      {"a first block at zero", 60, {"out_time_us=0", "progress=continue"}, {F{}}},
      {"a negative time",
       60,
       {"out_time_us=-5000000", "progress=continue"},
       {F{0, -5, 0, 0, 0, 0}}},
      {"out_time_ms carries microseconds",
       60,
       {"out_time_ms=30000000", "total_size=1024", "speed=2.5x", "fps=48.5", "progress=continue"},
       {F{0.5, 30, 1024, 2.5, 48.5, 10}}},
      {"a share of exactly 0.01 gives no estimate",
       100,
       {"out_time_us=1000000", "progress=continue"},
       {F{0.01, 1, 0, 0, 0, 0}}},
      {"a share above 0.01 gives one",
       128,
       {"out_time_us=2000000", "progress=continue"},
       {F{0.015625, 2, 0, 0, 0, 630}}},
      {"the end block is complete whatever the time says",
       60,
       {"out_time_us=15000000", "progress=continue", "progress=end"},
       {F{0.25, 15, 0, 0, 0, 30}, F{1, 15, 0, 0, 0, 0}}},
      {"beyond the duration the share stays 1",
       10,
       {"out_time_us=12000000", "progress=continue"},
       {F{1, 12, 0, 0, 0, 0}}},
      {"an unknown duration reports 0 until the end",
       0,
       {"out_time_us=5000000", "progress=continue", "out_time_us=9000000", "progress=end"},
       {F{0, 5, 0, 0, 0, 0}, F{1, 9, 0, 0, 0, 0}}},
      {"a negative duration counts as unknown",
       -1,
       {"out_time_us=5000000", "progress=continue"},
       {F{0, 5, 0, 0, 0, 0}}},
      {"values that do not parse keep the previous ones",
       0,
       {"total_size=2048", "speed=1.5x", "fps=30", "out_time_us=1000000", "progress=continue",
        "total_size=N/A", "speed=N/A", "fps=N/A", "out_time_us=N/A", "progress=continue",
        "total_size=-1", "total_size=+", "total_size=1.5", "progress=continue"},
       {F{0, 1, 2048, 1.5, 30, 0}, F{0, 1, 2048, 1.5, 30, 0}, F{0, 1, 2048, 1.5, 30, 0}}},
      {"signs, blanks and trailing x",
       0,
       {"total_size=+1024", "speed= 1.25x", "fps=\t29.97 ", "progress=continue", "speed=2xx",
        "progress=continue"},
       {F{0, 0, 1024, 1.25, 29.97, 0}, F{0, 0, 1024, 2, 29.97, 0}}},
      {"keys are exact",
       0,
       {"fps =30", " fps=30", "FPS=30", "speed", "out_time=00:00:01.000000", "fps=7=8",
        "progress=continue"},
       {F{}}},
      {"any progress value ends a block", 0, {"progress=", "progress=weiter"}, {F{}, F{}}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(lesen(f.dauer, f.zeilen), f.berichte) << f.was;
}

// Tested apart from the table because NaN is not equal to itself and a comparison of whole reports
// would fail. The remaining time stays 0, since a NaN share is not above 0.01.
TEST(FortschrittLeser, ANanTimeLeavesTheShareNan) {
  const auto berichte = lesen(60, {"out_time_us=nan", "progress=continue"});
  ASSERT_EQ(berichte.size(), 1u);
  EXPECT_TRUE(std::isnan(berichte[0].sek));
  EXPECT_TRUE(std::isnan(berichte[0].anteil));
  EXPECT_EQ(berichte[0].restSek, 0.0);
}

}  // namespace
}  // namespace zarvik
