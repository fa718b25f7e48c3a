/*
 * Checks the loudness report for a choice of tracks and the gains suggested from it, with
 * measurements small enough to work out by hand. bericht_rechnen applies given gains to per-second
 * levels and reports how far the voice stands above the rest and how loud the mix is.
 * pegel_vorschlagen picks start gains by role, lowers the rest until the voice leads, moves the
 * whole mix towards -16 and returns the report for the result. Hints follow a language switch that
 * outlives a test, so a test that turns English on has to turn it off again.
 */
#include "kern/ton/bericht.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kern/antworten.h"
#include "kern/sprache.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {
namespace {

// Builds one track's measurement by hand. The default peak of -120 lies below -100 and so sets no
// limit on a lift.
Messung spur(std::uint32_t nr, float integriert, std::vector<float> sekunden,
             float spitze = -120.0f) {
  return {nr, integriert, std::move(sekunden), 1.0f, spitze};
}

std::vector<float> gleich(std::size_t anzahl, float wert) {
  return std::vector<float>(anzahl, wert);
}

// What comes back when nothing can be measured: no distances, no speech, and -70 as the floor for
// the mix's loudness.
const Bericht leerer_bericht{std::nullopt, std::nullopt, 0, -70.0f, 0};

// The report's fields one by one, the loudness of the mix to a hundredth.
void erwarten(const Bericht& ist, const Bericht& soll, const char* was) {
  // The distances are compared exactly; only the mix goes through powers and a logarithm, and its
  // expected values are rounded to three decimals.
  EXPECT_EQ(ist.abstand, soll.abstand) << was;
  EXPECT_EQ(ist.abstandKnapp, soll.abstandKnapp) << was;
  EXPECT_EQ(ist.sprechSek, soll.sprechSek) << was;
  EXPECT_NEAR(ist.gesamt, soll.gesamt, 0.01) << was;
  EXPECT_EQ(ist.lautSek, soll.lautSek) << was;
}

TEST(BerichtRechnen, Reports) {
  struct Fall {
    const char* was;
    std::vector<Messung> mess;
    std::vector<SpurPegel> pegel;
    std::vector<std::uint32_t> gewaehlt;
    Bericht bericht;
  };
  // The relative gate lies 10 below the mean of the seconds. Five at -20 and five at -40 average
  // to about -22.97, so the gate is at -32.97, the quiet half drops out and -20 remains. In the
  // absolute-gate row, -69 with a gain of -10 is -79, under the fixed limit of -70, and nothing is
  // left.
  const Fall faelle[] = {
      {"nothing chosen", {spur(0, -20, {-20})}, {}, {}, leerer_bericht},
      {"no measurements", {}, {{0, 0, "mikro"}}, {0, 1}, leerer_bericht},
      {"chosen tracks without seconds",
       {spur(0, -20, {}), spur(1, -20, {})},
       {},
       {0, 1},
       leerer_bericht},
      {"two distances 3 and 9: the median at position 1, the tight place at 0",
       {spur(0, -20, {-20, -20}), spur(1, -25, {-23, -29})},
       {{0, 0, "mikro"}},
       {0, 1},
       {9.0f, 3.0f, 2, -18.816f, 0}},
      {"the first entry's gain counts, the microphone's own level decides speech",
       {spur(0, -20, {-25, -31, -56}), spur(1, -40, {-40, -40, -40})},
       {{1, -5, "spiel"}, {0, 5, "mikro"}, {0, -30, "mikro"}},
       {0, 1},
       {25.0f, 25.0f, 1, -22.015f, 0}},
      {"a rest quieter than -60 counts as -60; silence of -70 adds nothing",
       {spur(0, -20, {-20, -20}), spur(1, -50, {-65, -70})},
       {{0, 0, "mikro"}},
       {0, 1},
       {40.0f, 40.0f, 2, -20.0f, 0}},
      {"a microphone alone has no distances",
       {spur(0, -20, {-20, -20})},
       {{0, 0, "mikro"}},
       {0},
       {std::nullopt, std::nullopt, 0, -20.0f, 0}},
      {"no microphone (the role is compared exactly): no speech, only the mix",
       {spur(0, -20, {-20}), spur(1, -20, {-20})},
       {{0, 0, "Mikro"}},
       {1, 0},
       {std::nullopt, std::nullopt, 0, -16.99f, 0}},
      {"exactly -9 is not loud, -8.9 is",
       {spur(0, -9, {-9, -8.9f, -10})},
       {},
       {0},
       {std::nullopt, std::nullopt, 0, -9.272f, 1}},
      {"the relative gate drops the quiet half",
       {spur(0, -30, {-20, -20, -20, -20, -20, -40, -40, -40, -40, -40})},
       {},
       {0},
       {std::nullopt, std::nullopt, 0, -20.0f, 0}},
      {"the absolute gate drops a mix below -70",
       {spur(0, -60, {-69})},
       {{0, -10, ""}},
       {0},
       leerer_bericht},
      {"only chosen tracks count, unknown numbers are ignored",
       {spur(0, -20, {-20}), spur(1, -10, {-5})},
       {{0, 0, "mikro"}},
       {0, 7},
       {std::nullopt, std::nullopt, 0, -20.0f, 0}},
  };
  for (const Fall& f : faelle)
    erwarten(bericht_rechnen(f.mess, f.pegel, f.gewaehlt), f.bericht, f.was);
}

TEST(BerichtRechnen, TheMedianAndTheTenthPercentileOfTenDistances) {
  // Distances 8 7 7 4 7 8 5 7 7 8: sorted 4 5 7 7 7 7 7 8 8 8, positions 5 and 1.
  const std::vector<float> rest = {-25, -24, -24, -21, -24, -25, -22, -24, -24, -25};
  // Each distance is the microphone's -17 less the rest, so the first is -17 + 25 = 8. The second
  // track has no entry in the list and counts with a gain of 0.
  const Bericht b = bericht_rechnen({spur(0, -17, gleich(10, -17)), spur(1, -27, rest)},
                                    {{0, 0, "mikro"}}, {0, 1});
  // Both values are dereferenced below, so the test must stop here if either is empty.
  ASSERT_TRUE(b.abstand && b.abstandKnapp);
  EXPECT_NEAR(*b.abstand, 7.0f, 1e-4);
  EXPECT_NEAR(*b.abstandKnapp, 5.0f, 1e-4);
  EXPECT_EQ(b.sprechSek, 10u);
}

TEST(BerichtRechnen, AbsurdGainsStillGiveAReport) {
  const std::vector<Messung> mess = {spur(0, -20, {-20, -20, -20}), spur(1, -20, {-20, -30, -40})};
  // 3e38 is close to the largest float, so further arithmetic on such levels can overflow.
  for (const float gain : {1e30f, -1e30f, 3e38f}) {
    const Bericht b = bericht_rechnen(mess, {{0, gain, "mikro"}, {1, gain, "spiel"}}, {0, 1});
    // Written as JSON whatever it holds.
    EXPECT_FALSE(json_text(b).empty()) << gain;
    // Speech is decided on the level as measured, before the gain, so the count stays at 3
    // whatever the gain is.
    EXPECT_EQ(b.sprechSek, 3u) << gain;
  }
  const Bericht laut = bericht_rechnen(mess, {{0, 1e30f, "mikro"}}, {0, 1});
  // 1e30 itself fits a float, but as a power it overflows, and the infinity carries through to the
  // distance.
  EXPECT_EQ(laut.abstand, std::numeric_limits<float>::infinity());
  EXPECT_EQ(laut.lautSek, 3u);
}

const std::string markieren = "Markiere zuerst eine Spur als Mikrofon.";

TEST(PegelVorschlagen, WithoutAMicrophoneTheRolesComeBackWithTheirHint) {
  const std::vector<Messung> mess = {spur(0, -20, {-20, -20}), spur(1, -30, {-30, -30})};
  // Neither entry makes a microphone: "Mikro" differs from the role name in its capital letter,
  // and track 5 is neither measured nor chosen.
  const std::vector<SpurPegel> rollen = {{1, 1e30f, "spiel"}, {0, 2.0f, "Mikro"}, {5, 1, "mikro"}};
  const Vorschlag v = pegel_vorschlagen(mess, rollen, {0, 1});
  // The levels come back exactly as given, in the given order. Even 1e30 is not clamped, since no
  // suggestion is made.
  EXPECT_EQ(v.pegel, rollen);
  EXPECT_EQ(v.bericht, bericht_rechnen(mess, rollen, {0, 1}));
  EXPECT_EQ(v.hinweise, std::vector<std::string>{markieren});
  // A microphone that is not chosen counts as none.
  EXPECT_EQ(pegel_vorschlagen(mess, {{0, 0, "mikro"}}, {1}).hinweise,
            std::vector<std::string>{markieren});
  englisch_setzen(true);
  EXPECT_EQ(pegel_vorschlagen(mess, rollen, {0, 1}).hinweise,
            std::vector<std::string>{"Mark one track as the microphone first."});
  // Back to German, or later tests in the same process would compare their hints with the wrong
  // language.
  englisch_setzen(false);
}

// A start gain is the role's target less the track's integrated loudness: -17 for the microphone,
// -19 for stimmen, -29 for musik, -27 for the others and for a track without a role. A microphone
// at -23 gets +6, a game at -20 gets -7.
TEST(PegelVorschlagen, StartGainsPerRoleInHalfDecibels) {
  // Without seconds there is neither a lowering pass nor a normalisation.
  const std::string leise = std::string(texte::mikrofon_extrem_leise.deutsch);
  struct Fall {
    const char* was;
    std::vector<Messung> mess;
    std::vector<SpurPegel> rollen;
    std::vector<SpurPegel> pegel;
    std::vector<std::string> hinweise;
  };
  // Gains in the roles are ignored: the 9 given for stimmen becomes 1. In the clamping row, -48
  // would need +31 and -68.9 would need +51.9; both stop at 30, and each adds its own hint. Halves
  // round away from zero.
  const Fall faelle[] = {
      {"microphone -23 and game -20",
       {spur(0, -23, {}), spur(1, -20, {})},
       {{0, 0, "mikro"}, {1, 0, "spiel"}},
       {{0, 6, "mikro"}, {1, -7, "spiel"}},
       {}},
      {"every role's target, a track without an entry has none",
       {spur(0, -20, {}), spur(1, -20, {}), spur(2, -20, {}), spur(3, -20, {}), spur(4, -20, {})},
       {{0, 0, "mikro"}, {1, 9, "stimmen"}, {2, 0, "musik"}, {3, 0, "sonst"}},
       {{0, 3, "mikro"}, {1, 1, "stimmen"}, {2, -9, "musik"}, {3, -7, "sonst"}, {4, -7, ""}},
       {}},
      {"clamped to -40 and +30; at -69 or lower no gain and no hint",
       {spur(0, -69, {}), spur(1, 30, {}), spur(2, -48, {}), spur(3, -68.9f, {})},
       {{0, 0, "mikro"}, {1, 0, "spiel"}, {2, 0, "mikro"}, {3, 0, "mikro"}},
       {{0, 0, "mikro"}, {1, -40, "spiel"}, {2, 30, "mikro"}, {3, 30, "mikro"}},
       {leise, leise}},
      {"2.25 and -2.25 become 2.5 and -2.5",
       {spur(0, -19.25f, {}), spur(1, -14.75f, {})},
       {{0, 0, "mikro"}, {1, 0, "mikro"}},
       {{0, 2.5f, "mikro"}, {1, -2.5f, "mikro"}},
       {}},
  };
  for (const Fall& f : faelle) {
    std::vector<std::uint32_t> alle;
    for (const Messung& m : f.mess) alle.push_back(m.nr);
    const Vorschlag v = pegel_vorschlagen(f.mess, f.rollen, alle);
    EXPECT_EQ(v.pegel, f.pegel) << f.was;
    EXPECT_EQ(v.hinweise, f.hinweise) << f.was;
  }
}

TEST(PegelVorschlagen, LowersTheRestUntilTheVoiceLeads) {
  // Microphone +3 to -17; the game starts at 0 with distances whose median is 7 and whose tight
  // places are 5: one pass lowers it by max(10 - 7, 6 - 5) = 3, then the voice leads by 10.
  const std::vector<float> rest = {-25, -24, -24, -21, -24, -25, -22, -24, -24, -25};
  const std::vector<Messung> mess = {spur(0, -20, gleich(10, -20)), spur(1, -27, rest)};
  const Vorschlag v = pegel_vorschlagen(mess, {{0, 0, "mikro"}, {1, 0, "spiel"}}, {0, 1});
  ASSERT_EQ(v.pegel.size(), 2u);
  // Compares the difference, +3 less -3, because the final move of the mix shifts both gains by
  // the same amount and leaves it alone.
  EXPECT_EQ(v.pegel[0].db - v.pegel[1].db, 6.0f);
  ASSERT_TRUE(v.bericht.abstand && v.bericht.abstandKnapp);
  EXPECT_NEAR(*v.bericht.abstand, 10.0f, 1e-3);
  // The tight places gain the same 3 dB as the median: 5 + 3 = 8.
  EXPECT_NEAR(*v.bericht.abstandKnapp, 8.0f, 1e-3);
  EXPECT_EQ(v.hinweise, std::vector<std::string>{});
  // Normalised towards -16 without peak limits: the mix's loudness moves there.
  EXPECT_NEAR(v.bericht.gesamt, -16.0f, 0.3f);

  // Music far too loud, starting at +28: eight passes of 6 dB take it to -20, then the mix moves
  // down by 16.09 to -16 LUFS.
  const std::vector<Messung> laut = {spur(0, -17, gleich(10, -17)), spur(1, -57, gleich(10, 20))};
  const Vorschlag tief = pegel_vorschlagen(laut, {{0, 0, "mikro"}, {1, 0, "musik"}}, {0, 1});
  // After the passes the music plays at 20 - 20 = 0 and the voice at -17, together 0.09. Down to
  // -16 is 16.09, rounded to 16 in half-decibel steps: 0 becomes -16 and -20 becomes -36.
  EXPECT_EQ(tief.pegel, (std::vector<SpurPegel>{{0, -16, "mikro"}, {1, -36, "musik"}}));
  // The passes end with the voice still 17 below the music, so a hint has to remain.
  EXPECT_EQ(tief.hinweise.size(), 1u);
}

TEST(PegelVorschlagen, LoudPeaksLimitTheLift) {
  // Gain +1, the mix at -26: wanted +10, room 3 - (1 - 2) = 4.
  const Vorschlag v =
      pegel_vorschlagen({spur(0, -18, gleich(5, -27), -2.0f)}, {{0, 0, "mikro"}}, {0});
  // The lift is the smaller of wish and room: 1 + 4 = 5. It falls 6 short of the wanted 10, more
  // than the 3 that pass without a hint.
  EXPECT_EQ(v.pegel, (std::vector<SpurPegel>{{0, 5, "mikro"}}));
  // The seconds at -27 with a gain of 5 give -22. A microphone alone has no rest to stand above,
  // so both distances stay empty.
  EXPECT_EQ(v.bericht, (Bericht{std::nullopt, std::nullopt, 0, -22.0f, 0}));
  EXPECT_EQ(v.hinweise, std::vector<std::string>{std::string(texte::laute_spitzen.deutsch)});

  // Peaks below -100 set no limit; a lift within 3 dB of the wish gives no hint.
  const Vorschlag frei =
      pegel_vorschlagen({spur(0, -18, gleich(5, -27), -101.0f)}, {{0, 0, "mikro"}}, {0});
  EXPECT_EQ(frei.pegel, (std::vector<SpurPegel>{{0, 11, "mikro"}}));
  EXPECT_EQ(frei.hinweise, std::vector<std::string>{});
}

TEST(PegelVorschlagen, TightPlacesAreNamedWithAWholeNumber) {
  // The game sits at -40 from the start; two seconds of it drown the voice whatever happens.
  std::vector<float> spiel = gleich(10, -10);
  // Two loud seconds are needed: with ten distances the tight place is the second smallest, so a
  // single one would not show in it.
  spiel[3] = spiel[7] = 30;
  // The game's target of -27 less 13 gives -40, the lowest gain allowed, so later passes cannot
  // lower it. The quiet seconds land at -50 and the loud ones at -10, 7 above the voice at -17.
  const std::vector<Messung> mess = {spur(0, -17, gleich(10, -17)), spur(1, 13, spiel)};
  for (const bool en : {false, true}) {
    englisch_setzen(en);
    const Vorschlag v = pegel_vorschlagen(mess, {{0, 0, "mikro"}, {1, 0, "spiel"}}, {0, 1});
    ASSERT_TRUE(v.bericht.abstandKnapp);
    EXPECT_LT(*v.bericht.abstandKnapp, 5.5f);
    const std::string zahl = dezimal(*v.bericht.abstandKnapp, 0);
    EXPECT_EQ(zahl.front(), '-');
    ASSERT_FALSE(v.hinweise.empty());
    // Only the last hint is compared, since other hints may stand before it.
    EXPECT_EQ(v.hinweise.back(),
              en ? "In some places the voice is only " + zahl +
                       " dB above the rest – probably very loud game scenes. Check it in the "
                       "preview."
                 : "An manchen Stellen liegt die Stimme nur " + zahl +
                       " dB über dem Rest – vermutlich sehr laute Spielszenen. In der Vorschau "
                       "prüfen.");
  }
  englisch_setzen(false);
}

TEST(PegelVorschlagen, TracksThatAreNotChosenComeBackUnchangedAfterTheWorkingLevels) {
  const std::vector<Messung> mess = {spur(0, -23, {}), spur(1, -20, {}), spur(2, -20, {})};
  const std::vector<SpurPegel> rollen = {
      {4, 1.5f, "musik"}, {1, 0, "spiel"}, {0, 0, "mikro"}, {2, -3, "stimmen"}, {9, 2, ""}};
  // The order of this choice does not matter for the result. Track 4 has no measurement either,
  // but as it is not chosen it comes back with its 1.5 untouched.
  const Vorschlag v = pegel_vorschlagen(mess, rollen, {1, 0, 9});
  // Chosen in the order of the measurements; 9 has none and is not returned; 2 is not chosen.
  EXPECT_EQ(v.pegel,
            (std::vector<SpurPegel>{
                {0, 6, "mikro"}, {1, -7, "spiel"}, {4, 1.5f, "musik"}, {2, -3, "stimmen"}}));
}

TEST(PegelVorschlagen, AbsurdMeasurementsStillGiveASuggestion) {
  const std::vector<Messung> mess = {spur(0, -17, gleich(3, 3e38f), 3e38f),
                                     spur(1, -20, gleich(3, 3e38f), -3e38f)};
  const Vorschlag v = pegel_vorschlagen(mess, {{0, 0, "mikro"}, {1, 1e30f, "spiel"}}, {0, 1});
  ASSERT_EQ(v.pegel.size(), 2u);
  for (const SpurPegel& p : v.pegel) {
    // A comparison with NaN is false, so these two checks also catch a gain that is not a number.
    EXPECT_GE(p.db, -40.0f);
    EXPECT_LE(p.db, 30.0f);
  }
  EXPECT_FALSE(json_text(v).empty());
}

}  // namespace
}  // namespace zarvik
