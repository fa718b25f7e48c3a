/*
 * Checks that kodieren_lauf holds the Wachhalter once and lets it go once, whether the run
 * succeeds, fails, is cancelled or throws, and that it passes results and progress on. A scripted
 * starter plays the child, and Aufzeichner counts the calls. The progress callback doubles as the
 * place to look at the counters, and to cancel, in mid-run.
 */
#include "kern/lauf/kodieren_lauf.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "kern/plattform/prozess_attrappe.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

using plattform::AttrappenStarter;
using plattform::Drehbuch;

// jetzt tells whether the machine is held at this moment; the two totals catch a surplus pair of
// calls that jetzt alone would cancel out.
class Aufzeichner final : public plattform::Wachhalter {
 public:
  void halten() override {
    ++gehalten;
    ++jetzt;
  }
  void loslassen() override {
    ++losgelassen;
    --jetzt;
  }
  int gehalten = 0, losgelassen = 0, jetzt = 0;
};

// The machine is kept awake while the encode runs and let go on every way out.
TEST(KodierenLauf, KeepsAwakeOnEveryPath) {
  pruefung::Wachhund hund(60);
  Drehbuch haengt{{"progress=continue\n"}, {}, 0};
  // Neither the pipes nor the process end by themselves, so only the cancel from the callback
  // finishes this run.
  haengt.rohre_haengen = haengt.prozess_haengt = true;
  struct Fall {
    const char* was;
    Drehbuch drehbuch;
    bool vorher_abbrechen, im_lauf_abbrechen, werfen;
    const char* fehler;  // nullptr: success
  };
  const Fall faelle[] = {
      {"success",
       {{"out_time_us=500000\nprogress=end\n"}, {"Log"}, 0},
       false,
       false,
       false,
       nullptr},
      {"failure", {{"progress=continue\n"}, {"kaputt\n"}, 1}, false, false, false, "kaputt"},
      {"cancelled before the start", {}, true, false, false, "abgebrochen"},
      {"cancelled while running", haengt, false, true, false, "abgebrochen"},
  };
  for (const Fall& f : faelle) {
    Aufzeichner wach;
    AttrappenStarter starter(f.drehbuch);
    LaufGriff griff;
    if (f.vorher_abbrechen) lauf_abbrechen(griff);
    int im_lauf_wach = 0;
    const auto ergebnis = kodieren_lauf(
        "ffmpeg", {}, 1.0, griff,
        [&](const Fortschritt&) {
          im_lauf_wach = wach.jetzt;
          if (f.im_lauf_abbrechen) lauf_abbrechen(griff);
        },
        wach, starter);
    EXPECT_EQ(ergebnis.ok(), f.fehler == nullptr) << f.was;
    if (f.fehler) {
      EXPECT_EQ(ergebnis.fehler(), f.fehler) << f.was;
    }
    EXPECT_EQ(ergebnis.abgebrochen(), f.vorher_abbrechen || f.im_lauf_abbrechen) << f.was;
    // After an early cancel the callback has not run, so the sample is still 0, yet the hold and
    // the release are counted all the same.
    EXPECT_EQ(im_lauf_wach, f.vorher_abbrechen ? 0 : 1) << f.was;
    EXPECT_EQ(wach.gehalten, 1) << f.was;
    EXPECT_EQ(wach.losgelassen, 1) << f.was;
  }

  Aufzeichner wach;
  AttrappenStarter starter({});
  // The exception rises out of the start itself; it has to reach the caller, and the release must
  // still happen on its way.
  starter.beim_start = [] { throw std::runtime_error("kein Speicher"); };
  LaufGriff griff;
  EXPECT_THROW((void)kodieren_lauf(
                   "ffmpeg", {}, 1.0, griff, [](const Fortschritt&) {}, wach, starter),
               std::runtime_error);
  EXPECT_EQ(wach.gehalten, 1);
  EXPECT_EQ(wach.losgelassen, 1);
}

TEST(KodierenLauf, HandsTheRunnersResultBack) {
  AttrappenStarter starter(
      {{"out_time_us=250000\nprogress=continue\nprogress=end\n"}, {"Log\n"}, 0});
  Aufzeichner wach;
  LaufGriff griff;
  std::vector<Fortschritt> berichte;
  const auto ergebnis = kodieren_lauf(
      "/usr/bin/ffmpeg", {"-i", "x.mkv"}, 0.5, griff,
      [&](const Fortschritt& f) { berichte.push_back(f); }, wach, starter);
  ASSERT_TRUE(ergebnis);
  EXPECT_EQ(ergebnis.wert(), "Log\n");
  ASSERT_EQ(berichte.size(), 2u);
  // 0.25 s of a planned 0.5 s give 0.5; the second block brings no new time and counts as 1.0
  // because of progress=end.
  EXPECT_EQ(berichte[0].anteil, 0.5);
  EXPECT_EQ(berichte[1].anteil, 1.0);
  EXPECT_EQ(starter.angaben().at(0).argumente, (std::vector<std::string>{"-i", "x.mkv"}));
  EXPECT_EQ(starter.angaben().at(0).ordner, std::nullopt);
}

}  // namespace
}  // namespace zarvik
