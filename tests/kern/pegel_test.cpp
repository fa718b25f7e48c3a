/*
 * Feeds ffmpeg loudness logs to the log reader and compares the resulting Messung: loudness per
 * second, integrated loudness, share of active seconds and peak. A log goes in by three routes:
 * pegel_auswerten takes a whole text, PegelLeser takes pieces and gives its result at ende, and
 * pegel_lesen takes numbered files from a folder. The table pins the line rules on short logs, and
 * the captured log ties the whole-text route to the piecewise one. Bounds such as those from
 * sekunden_grenze limit how far the list of seconds can grow.
 */
#include "kern/ton/pegel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kern/sprache.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// The log of 1.25 s of a 1 kHz sine at full scale / 8, as ffmpeg 5.1 printed it: the meter
// reports silence until its 400 ms window has filled.
constexpr std::string_view mitschnitt = R"(frame:0    pts:0       pts_time:0
lavfi.r128.M=-120.691
lavfi.r128.S=-120.691
lavfi.r128.I=-70.000
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:1    pts:4800    pts_time:0.1
lavfi.r128.M=-120.691
lavfi.r128.S=-120.691
lavfi.r128.I=-70.000
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:2    pts:9600    pts_time:0.2
lavfi.r128.M=-120.691
lavfi.r128.S=-120.691
lavfi.r128.I=-70.000
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:3    pts:14400   pts_time:0.3
lavfi.r128.M=-21.068
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:4    pts:19200   pts_time:0.4
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:5    pts:24000   pts_time:0.5
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:6    pts:28800   pts_time:0.6
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:7    pts:33600   pts_time:0.7
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:8    pts:38400   pts_time:0.8
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:9    pts:43200   pts_time:0.9
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:10   pts:48000   pts_time:1
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
frame:11   pts:52800   pts_time:1.1
lavfi.r128.M=-21.067
lavfi.r128.S=-120.691
lavfi.r128.I=-21.070
lavfi.r128.LRA=0.000
lavfi.r128.LRA.low=0.000
lavfi.r128.LRA.high=0.000
lavfi.r128.sample_peaks_ch0=0.125
lavfi.r128.sample_peak=0.125
)";

// The reading of a log without a usable value: integrated loudness at its floor of -70, no
// seconds, no active share and the peak at its floor of -120. Cases whose input must be ignored
// expect exactly this.
Messung leer(std::uint32_t nr) {
  return {nr, -70.0f, {}, 0.0f, -120.0f};
}

// Works in double and narrows last, so an expected peak can be compared for equality with a float
// result: 0.5 gives about -6.02 and 1.0 gives 0. Zero would give minus infinity, so the cases for
// silence use the floor of -120 instead.
float db(double linear) {
  return static_cast<float>(20.0 * std::log10(linear));
}

// Each case is compared as a whole Messung, so a line that should change one field must also leave
// the others at their floors.
TEST(PegelAuswerten, Logs) {
  // Ten values of -20 in every second of 0..2.
  std::string drei_sekunden;
  // std::to_string prints six decimals, which hides the binary error of i * 0.1: 3 * 0.1 becomes
  // 0.300000 and 29 * 0.1 becomes 2.900000, so the thirty frames split evenly into seconds 0, 1
  // and 2.
  for (int i = 0; i < 30; ++i)
    drei_sekunden += "frame:" + std::to_string(i) + " pts:0 pts_time:" + std::to_string(i * 0.1) +
                     "\nlavfi.r128.M=-20\n";
  // Frames at 0.5, 1.5 and so on to 9.5, without 5.5. The list must still have ten entries with
  // index 5 filled in, and nine active seconds of ten give 0.9.
  std::string mit_luecke;
  for (int s = 0; s < 10; ++s)
    if (s != 5) mit_luecke += "frame:0 pts_time:" + std::to_string(s) + ".5\nlavfi.r128.M=-20\n";
  // A second's loudness is the mean of its powers, not of its decibels. -20 dB is 0.01 and silence
  // counts as -120 dB, which is 1e-12, so their mean gives about -23.01; averaging the decibels
  // would give -70.
  const float halb_still = static_cast<float>(10.0 * std::log10((0.01 + 1e-12) / 2.0));
  struct Fall {
    const char* was;
    std::string text;
    Messung messung;
  };
  // The expected values are, in order, the number, the integrated loudness, the seconds, the
  // active share and the peak. A second is active above -50, so seconds of -70, -70 and -20 give a
  // share of one third. Seconds before the first value are filled with -70, which is also the
  // floor for a second's mean.
  const Fall faelle[] = {
      {"the empty text", "", leer(3)},
      {"values before the first frame count for second 0",
       "lavfi.r128.M=-20\nlavfi.r128.M=-20\nframe:1 pts:4800 pts_time:0.1\nlavfi.r128.M=-20\n",
       {3, -70.0f, {-20.0f}, 1.0f, -120.0f}},
      {"times 0.0 to 2.95 give three seconds",
       drei_sekunden,
       {3, -70.0f, {-20.0f, -20.0f, -20.0f}, 1.0f, -120.0f}},
      {"a second without values is -70",
       mit_luecke,
       {3, -70.0f, {-20, -20, -20, -20, -20, -70, -20, -20, -20, -20}, 0.9f, -120.0f}},
      {"-inf and text that is no number count as the meter's silence",
       "lavfi.r128.M=-inf\nlavfi.r128.M=-20\nframe:1 pts_time:1\nlavfi.r128.M=N/A\n"
       "lavfi.r128.M=nan\n",
       {3, -70.0f, {halb_still, -70.0f}, 0.5f, -120.0f}},
      {"the meter's own silence -120.691 gives -70",
       "lavfi.r128.M=-120.691\nlavfi.r128.M=-120.691\n",
       {3, -70.0f, {-70.0f}, 0.0f, -120.0f}},
      {"exactly -50 is not active",
       "lavfi.r128.M=-50\nframe:1 pts_time:1.0\nlavfi.r128.M=-49.9\n",
       {3, -70.0f, {-50.0f, -49.9f}, 0.5f, -120.0f}},
      {"a peak of 1.0",
       "lavfi.r128.sample_peak=0.5\nlavfi.r128.sample_peak=1.0\n",
       {3, -70.0f, {}, 0.0f, 0.0f}},
      {"a peak of 0.5; a lower later value and one that is no number change nothing",
       "lavfi.r128.sample_peak=0.5\nlavfi.r128.sample_peak=0.25\nlavfi.r128.sample_peak=nan\n"
       "lavfi.r128.sample_peak=N/A\n",
       {3, -70.0f, {}, 0.0f, db(0.5)}},
      {"a peak of only 0 is silence", "lavfi.r128.sample_peak=0.000\n", leer(3)},
      {"the last I wins",
       "lavfi.r128.I=-30.5\nlavfi.r128.I=-23.25\nlavfi.r128.I=N/A\n",
       {3, -23.25f, {}, 0.0f, -120.0f}},
      {"an I below -70 or not a number gives -70", "lavfi.r128.I=-80\n", leer(3)},
      {"an I that is NaN gives -70", "lavfi.r128.I=-20\nlavfi.r128.I=nan\n", leer(3)},
      {"CRLF lines and blanks around the values",
       "frame:0 pts:0 pts_time: 1.5 \r\nlavfi.r128.M= -20 \r\nlavfi.r128.I=-21\r\n"
       "lavfi.r128.sample_peak=0.5\r\n",
       {3, -21.0f, {-70.0f, -20.0f}, 0.5f, db(0.5)}},
      {"other keys, per-channel peaks and near-miss prefixes are ignored",
       "lavfi.r128.S=-5\nlavfi.r128.LRA=3\nlavfi.r128.sample_peaks_ch0=0.9\n"
       "lavfi.r128.true_peak=0.9\nlavfi.r128.Mx=-5\nlavfi.r128.M =-5\nLAVFI.R128.I=-5\n"
       " lavfi.r128.M=-5\n",
       leer(3)},
      {"a frame line without a readable time keeps the time",
       "frame:0 pts_time:2.2\nframe:1 pts:7\nframe:2 pts_time:abc\nlavfi.r128.M=-20\n",
       {3, -70.0f, {-70.0f, -70.0f, -20.0f}, 1.0f / 3.0f, -120.0f}},
      {"the text after pts_time ends at a further pts_time",
       "frame:0 pts_time:1.5 pts_time:7\nlavfi.r128.M=-20\n",
       {3, -70.0f, {-70.0f, -20.0f}, 0.5f, -120.0f}},
      {"a negative time counts as second 0",
       "frame:0 pts_time:-3.5\nlavfi.r128.M=-20\n",
       {3, -70.0f, {-20.0f}, 1.0f, -120.0f}},
      {"a time that is not a number counts as second 0",
       "frame:0 pts_time:nan\nlavfi.r128.M=-20\n",
       {3, -70.0f, {-20.0f}, 1.0f, -120.0f}},
      {"a last line without its end is read",
       "lavfi.r128.M=-20\nlavfi.r128.I=-22",
       {3, -22.0f, {-20.0f}, 1.0f, -120.0f}},
      {"a line that is not UTF-8 makes it the empty text",
       "lavfi.r128.M=-20\nlavfi.r128.I=-22\n\xff\xfe\nlavfi.r128.sample_peak=1\n", leer(3)},
  };
  for (const Fall& f : faelle) EXPECT_EQ(pegel_auswerten(3, f.text), f.messung) << f.was;
}

TEST(PegelAuswerten, AHugeTimeNeitherCrashesNorGrowsTheList) {
  // The times 1e300, inf and 4000000000 lie past the bound of 63 seconds. Their values are
  // dropped, since an index made from them would overflow or ask for billions of entries, but
  // reading goes on: the later frame at 1.5 s still fills second 1 with -30.
  const std::string text =
      "frame:0 pts_time:0\nlavfi.r128.M=-20\n"
      "frame:1 pts_time:1e300\nlavfi.r128.M=-20\nframe:2 pts_time:inf\nlavfi.r128.M=-20\n"
      "frame:3 pts_time:4000000000\nlavfi.r128.M=-20\n"
      "frame:4 pts_time:1.5\nlavfi.r128.M=-30\n";
  EXPECT_EQ(pegel_auswerten(0, text, sekunden_grenze(3.0)),
            (Messung{0, -70.0f, {-20.0f, -30.0f}, 1.0f, -120.0f}));
  // The default bound, a week of seconds, holds as well.
  EXPECT_EQ(pegel_auswerten(0, text).sekunden.size(), 2u);
}

TEST(PegelAuswerten, TheBoundIsTheFirstSecondLeftOut) {
  // A bound of 3 keeps seconds 0 to 2: a value at 2.999 s is in, one at exactly 3 s is not.
  const std::string text =
      "frame:0 pts_time:0\nlavfi.r128.M=-20\nframe:1 pts_time:1\nlavfi.r128.M=-20\n"
      "frame:2 pts_time:2.999\nlavfi.r128.M=-20\nframe:3 pts_time:3\nlavfi.r128.M=-30\n";
  // The time is cut to its whole second, so 2.999 counts for second 2 and is not rounded up to 3.
  EXPECT_EQ(pegel_auswerten(0, text, 3),
            (Messung{0, -70.0f, {-20.0f, -20.0f, -20.0f}, 1.0f, -120.0f}));
  // With the bound one higher the same text yields its fourth second, so it was the bound that
  // dropped it.
  EXPECT_EQ(pegel_auswerten(0, text, 4).sekunden.size(), 4u);
}

TEST(SekundenGrenze, TheDurationAndAMinuteAtMostAWeek) {
  const std::size_t woche = 7 * 24 * 3600;
  struct Fall {
    double dauer;
    std::size_t grenze;
  };
  // The duration is rounded up to whole seconds and a minute is added: 2.5 becomes 3 and then 63.
  // A duration of zero, below zero or NaN says nothing, so the week of 604800 stands alone. Huge
  // ones are capped at the week before the minute is added, giving 604860.
  const Fall faelle[] = {{3.0, 63},    {2.5, 63},           {0.0, woche},          {-1.0, woche},
                         {NAN, woche}, {1e300, woche + 60}, {INFINITY, woche + 60}};
  for (const Fall& f : faelle) EXPECT_EQ(sekunden_grenze(f.dauer), f.grenze) << f.dauer;
}

TEST(PegelLeser, ACapturedLogReadsTheSameInAnyPieces) {
  // This reading is the yardstick for the piecewise runs below, so its own values are checked
  // first. Frames 0 to 9 belong to second 0, frames 10 and 11 to second 1.
  const Messung ganz = pegel_auswerten(1, mitschnitt);
  ASSERT_EQ(ganz.sekunden.size(), 2u);
  // Second 0 holds three frames of the meter's silence.
  EXPECT_LT(ganz.sekunden[0], -22.0f);
  // Seven of the ten frames in second 0 sound at about -21.07, so its mean power is 0.7 of that,
  // about -22.6 dB. Second 1 has no silent frame and keeps the meter's value.
  EXPECT_NEAR(ganz.sekunden[1], -21.067, 0.001);
  EXPECT_EQ(ganz.integriert, -21.07f);
  EXPECT_NEAR(ganz.spitze, -18.06, 0.01);
  EXPECT_EQ(ganz.aktiv, 1.0f);

  std::string mit_crlf;
  for (const char c : mitschnitt) mit_crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string_view text : {mitschnitt, std::string_view(mit_crlf)}) {
    // A piece may end inside a key, inside a number or between the two characters of a CRLF, so
    // the reader has to hold an unfinished line until the rest arrives. Size 1 cuts everywhere,
    // and 4096 takes the whole log at once.
    for (const std::size_t groesse : {1, 2, 3, 7, 13, 64, 4096}) {
      // The reader carries state from piece to piece, so each size needs a fresh one. 1.25 s gives
      // a bound of 62, well past the two seconds in the log.
      PegelLeser leser(1, sekunden_grenze(1.25));
      for (std::size_t pos = 0; pos < text.size(); pos += groesse)
        leser.stueck(text.substr(pos, groesse));
      EXPECT_EQ(leser.ende(), ganz) << "pieces of " << groesse;
    }
  }
}

TEST(PegelLesen, EveryNumberInListOrderAndWhatCannotBeReadIsAnError) {
  const fs::path ordner = pruefung::test_ordner();
  // The temporary stream closes its file at the end of the statement, so the text has left the
  // buffer before pegel_lesen opens the file.
  const auto schreiben = [&](const std::string& name, std::string_view inhalt) {
    std::ofstream(ordner / name, std::ios::binary) << inhalt;
  };
  schreiben("pegel-0.txt", "lavfi.r128.M=-20\nlavfi.r128.I=-21\nlavfi.r128.sample_peak=0.5\n");
  schreiben("pegel-2.txt", "lavfi.r128.M=-30\n");
  // \xc3 opens a two-byte sequence that the line end breaks off. pegel_auswerten turns such a text
  // into the empty reading, whereas pegel_lesen must report it.
  schreiben("pegel-3.txt", "lavfi.r128.M=-20\n\xc3\n");
  schreiben("pegel-5.txt", "");  // a track that ffmpeg found silent from the start
  // On Linux a folder can be opened for reading and fails only at the read itself, so checking the
  // open alone would let it pass as an empty log.
  fs::create_directory(ordner / "pegel-4.txt");
  // The order 2, 0, 5 differs from the numeric one, so a result sorted by number would fail.
  const auto gelesen = pegel_lesen(ordner, {2, 0, 5}, 100);
  ASSERT_TRUE(gelesen) << gelesen.fehler();
  EXPECT_EQ(gelesen.wert(), (std::vector<Messung>{{2, -70.0f, {-30.0f}, 1.0f, -120.0f},
                                                  {0, -21.0f, {-20.0f}, 1.0f, db(0.5)},
                                                  leer(5)}));
  // Asking for no numbers is a success with an empty list, not an error.
  const auto nichts = pegel_lesen(ordner, {}, 100);
  ASSERT_TRUE(nichts);
  EXPECT_EQ(nichts.wert(), std::vector<Messung>{});

  // Missing, not UTF-8, or a folder: an error naming the log, never a measurement of silence.
  for (const std::uint32_t nr : {1u, 3u, 4u}) {
    for (const bool en : {false, true}) {
      englisch_setzen(en);
      const auto f = pegel_lesen(ordner, {0, nr, 2}, 100);
      ASSERT_FALSE(f) << nr;
      const std::string datei = "pegel-" + std::to_string(nr) + ".txt";
      EXPECT_EQ(f.fehler(), en ? "The measurement file " + datei + " is missing or can’t be read."
                               : "Die Messdatei " + datei + " fehlt oder ist nicht lesbar.");
    }
  }
  // The language setting outlives this test, so later tests in the same process would otherwise
  // see English texts.
  englisch_setzen(false);
}

}  // namespace
}  // namespace zarvik
