#include "kern/lauf/laenge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zarvik {
namespace {

// Healthy ends as Debian's ffmpeg reports them, and ends of cut off sources.
TEST(DeutlichKuerzer, OneFrameAndASecondOrOnePercentAreAllowed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Fall {
    double geschrieben, geplant, fps;
    bool kurz;
  };
  const Fall faelle[] = {
      {59.961, 60, 25, false},     // a video-only Matroska: the last frame's duration is left out
      {59.0, 60, 1, false},        // one frame a second
      {60.000363, 60, 25, false},  // mp4 with AAC priming
      {58.97, 60, 25, false},
      {59.0, 60, 0, false},  // a frame and a second; no rate: a second
      {58.9, 60, 25, true},
      {23.7, 60, 25, true},  // a 60 s source cut to 40 %
      {7128.0, 7200, 25, false},
      {7127.0, 7200, 25, true},  // 1 % of two hours
      {0.0, 0.5, 25, false},     // too short to tell
      {0.0, 0.0, 25, false},
      {0.0, nan, 25, false},  // nothing planned
      {0.0, std::numeric_limits<double>::infinity(), 25, false},
      {nan, 60, 25, false},
      {-1.0, 60, 25, true},
      {0.0, 60, nan, true},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(deutlich_kuerzer(f.geschrieben, f.geplant, f.fps), f.kurz)
        << f.geschrieben << " of " << f.geplant << " at " << f.fps;
}

TEST(LaengeMerken, KeepsTheLatestBlocksTimeAndPassesEachOn) {
  std::vector<double> weiter;
  double sekunden = 7.0;
  const auto melden =
      laenge_merken([&](const Fortschritt& f) { weiter.push_back(f.sek); }, sekunden);
  EXPECT_EQ(sekunden, 0.0);
  for (const double sek : {1.5, 3.0, 2.5}) {
    Fortschritt f;
    f.sek = sek;
    melden(f);
  }
  EXPECT_EQ(sekunden, 2.5);
  EXPECT_EQ(weiter, (std::vector<double>{1.5, 3.0, 2.5}));
}

}  // namespace
}  // namespace zarvik
