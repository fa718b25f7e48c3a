// The quality search's own rules without ffmpeg: the sample plan, the steering from level to
// level on scripted quality curves, the choice, the estimates, the argument lists and the VMAF
// log, and keeping the machine awake on every way out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "kern/befehl/ton_plan.h"
#include "kern/codec.h"
#include "kern/suche/probenplan.h"
#include "kern/suche/schaetzung.h"
#include "kern/suche/schleife.h"
#include "kern/suche/stufe.h"
#include "kern/suche/suche.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::einstellungen;
using pruefung::quelle;

// Every ordinary comparison with this value is false, so a level that scores it can neither pass
// the target nor count as the best. It serves only as input here: checking a result against it
// with EXPECT_EQ would fail even if both were NaN.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(ProbenPlan, ExamplesAndEdges) {
  struct Fall {
    const char* was;
    // In these rows the second number is where the span begins and the third its length, both in
    // seconds. The flag is true in the rows whose span does not simply begin at 0.
    Spanne spanne;
    Szenario szenario;
    std::uint32_t hoehe;
    std::vector<Probenstelle> plan;
  };
  // Builds n samples of equal length whose starts lie schritt apart. The rows pass it the first
  // start as margin plus half a cell minus half a sample.
  const auto reihe = [](std::size_t n, double laenge, double start, double schritt) {
    std::vector<Probenstelle> plan;
    for (std::size_t i = 0; i < n; ++i)
      plan.push_back({start + schritt * static_cast<double>(i), laenge});
    return plan;
  };
  // Long spans lose 5 % at each end, the rest is split into n equal cells, and a sample sits in
  // the middle of each. For 60 s from 100 s the margin is 3 s, so 54 s remain, in three cells of
  // 18 s. The first cell runs from 103 to 121 s, its middle is 112 s, and a 6 s sample starts at
  // 109 s. A span of up to three sample lengths gets one sample instead: 18 s is just three times
  // 6 s.
  const Fall faelle[] = {
      {"18 s normal at 1080: one sample of the whole span",
       {false, 0, 18},
       Szenario::normal,
       1080,
       {{0, 18}}},
      {"22 s ruhig at 720: one sample, cut at 20 s",
       {false, 0, 22},
       Szenario::ruhig,
       720,
       {{0, 20}}},
      {"a span shorter than the sample length", {true, 4, 2.5}, Szenario::normal, 1080, {{4, 2.5}}},
      // n = min(8, max(3, 2), 80) = 3; the cells of 540 s begin at 30 s.
      {"10 min action at 1080",
       {false, 0, 600},
       Szenario::action,
       1080,
       reihe(3, 5, 30 + 90 - 2.5, 180)},
      // len 4, n = min(6, max(3, 24), 1200) = 6; 6 min left out at each end.
      {"2 h action at 2160",
       {false, 0, 7200},
       Szenario::action,
       2160,
       reihe(6, 4, 360 + 540 - 2, 1080)},
      {"a trimmed start: 60 s from 100 s, normal at 1080",
       {true, 100, 60},
       Szenario::normal,
       1080,
       {{109, 6}, {127, 6}, {145, 6}}},
      // 1440 lines cut ruhig's 8 s to 5 and allow 8 samples; 1441 lines to 4 s and 6 samples.
      {"8 h ruhig at 1440",
       {false, 0, 28800},
       Szenario::ruhig,
       1440,
       reihe(8, 5, 1440 + 1620 - 2.5, 3240)},
      {"8 h ruhig at 1441",
       {false, 0, 28800},
       Szenario::ruhig,
       1441,
       reihe(6, 4, 1440 + 2160 - 2, 4320)},
      // 1081 lines cap normal at 5 s; 16 s > 15 s, so n = min(8, 3, floor(16 / 7.5) = 2) = 2.
      {"16 s normal at 1081",
       {false, 0, 16},
       Szenario::normal,
       1081,
       {{0.8 + 3.6 - 2.5, 5}, {0.8 + 10.8 - 2.5, 5}}},
      // n = min(8, 3, floor(25 / 12) = 2) = 2; d = 1.25.
      {"25 s ruhig from 10 s",
       {true, 10, 25},
       Szenario::ruhig,
       720,
       {{10 + 5.625 + 1.25 - 4, 8}, {10 + 16.875 + 1.25 - 4, 8}}},
  };
  for (const Fall& f : faelle) {
    const auto plan = proben_planen(f.spanne, f.szenario, f.hoehe);
    ASSERT_TRUE(plan) << f.was << ": " << plan.fehler();
    // The sizes must agree before the loop below indexes both lists, hence an ASSERT that ends the
    // test.
    ASSERT_EQ(plan.wert().size(), f.plan.size()) << f.was;
    for (std::size_t i = 0; i < f.plan.size(); ++i) {
      // Starts come out of several floating-point steps and need a tolerance. Lengths are whole
      // table values or the span itself, so they are compared exactly.
      EXPECT_NEAR(plan.wert()[i].start, f.plan[i].start, 1e-9) << f.was << " #" << i;
      EXPECT_EQ(plan.wert()[i].laenge, f.plan[i].laenge) << f.was << " #" << i;
    }
  }
  // 0.0004 s is positive but rounds to 0.000 with three decimals, the precision the cut's
  // arguments are written in. NaN is listed separately because a plain check for "not above zero"
  // written as laenge <= 0 would let it through.
  for (const double leer : {0.0, 0.0004, -1.0, std::nan("")}) {
    const auto plan = proben_planen({true, 5, leer}, Szenario::normal, 1080);
    ASSERT_FALSE(plan) << leer;
    EXPECT_EQ(
        plan.fehler(),
        "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die "
        "Länge des Videos ist unbekannt.");
  }
}

TEST(Suchziel, TheScenariosCorrectionWithinEightyToNinetyNineAndAHalf) {
  struct Fall {
    Szenario szenario;
    // Holds either a target score (Ziel) or a fixed encoder value (Fest). A fixed value has no
    // score to reach and yields the target 0.
    Qualitaet qualitaet;
    float ziel;
  };
  // The rows show retro adding 0.5 while action and kamera take 0.5 off; the limits apply after
  // that. So retro at 99.4 would reach 99.9 and is held at 99.5, and action at 80 would fall to
  // 79.5 and is held at 80.
  const Fall faelle[] = {
      {Szenario::normal, Ziel{95}, 95},     {Szenario::retro, Ziel{95}, 95.5},
      {Szenario::action, Ziel{95}, 94.5},   {Szenario::kamera, Ziel{93}, 92.5},
      {Szenario::retro, Ziel{99.4f}, 99.5}, {Szenario::action, Ziel{80}, 80},
      {Szenario::ruhig, Ziel{101}, 99.5},   {Szenario::normal, Fest{30}, 0},
  };
  for (const Fall& f : faelle) {
    Einstellungen e;
    e.szenario = f.szenario;
    e.qualitaet = f.qualitaet;
    // Exact comparison works because the results are whole or half numbers, which a float holds
    // without rounding.
    EXPECT_EQ(suchziel(e), f.ziel) << name(f.szenario);
  }
}

// A scripted quality curve: the VMAF score of each value, the same for every sample.
struct Kurve {
  // The first entry with a matching value counts. Matching is by exact float equality, which is
  // reliable because the search only asks for whole numbers.
  std::vector<std::pair<float, float>> werte;  // (q, score)
  // The score of every value not listed. Left at 0 it makes an unplanned value fail the target, so
  // a search that strays also shows up in the list of tested levels.
  float sonst = 0.0f;
  float bei(float q) const {
    for (const auto& [wert_q, wert] : werte)
      if (wert_q == q) return wert;
    return sonst;
  }
};

// Each row fixes the full order in which levels are tried as well as the final choice, so a change
// to the first value, the step width or the rounding shows up here even if the chosen value stays
// the same.
TEST(WerteEingrenzen, StepsInterpolatesAndStopsOnScriptedCurves) {
  const Qualitaetsgrenzen av1_gpu = qualitaet_grenzen(Codec::av1, Geraet::gpu);
  const Qualitaetsgrenzen av1_cpu = qualitaet_grenzen(Codec::av1, Geraet::cpu);
  // Falls ever faster from 100 at q 14: 97.44 at 30, 95.16 at 36, 94.71 at 37 and 92.16 at 42. The
  // target of 95 is therefore crossed between 36 and 37.
  const auto glatt = [](float q) { return 100.0f - 0.01f * (q - 14.0f) * (q - 14.0f); };
  Kurve glatte_kurve;
  // Counting in a float is exact for whole numbers of this size, so 48 itself is included.
  for (float q = 14; q <= 48; ++q) glatte_kurve.werte.emplace_back(q, glatt(q));
  struct Fall {
    const char* was;
    Qualitaetsgrenzen grenzen;
    Kurve kurve;
    std::vector<float> getestet;
    float gewaehlt;
    bool verfehlt;
  };
  // The search walks in steps of 6 from a starting value, upward after a pass and downward after a
  // fail, and stops at the table's edge: 18 is followed by 14, not 12. Once a pass and a fail
  // enclose the target it interpolates between them. In the bump row 24 scores 96 and 30 scores
  // 94, which gives 27; then 97 at 27 and 94 at 30 give 29. A result that falls on the passing end
  // moves on to the next whole value.
  const Fall faelle[] = {
      // 30 and 36 pass, 42 fails; (95.16 − 95) ÷ (95.16 − 92.16) puts 36.3, so 37: fails.
      {"a smooth falling curve", av1_gpu, glatte_kurve, {30, 36, 42, 37}, 36, false},
      {"every level passes: up to the highest value",
       av1_gpu,
       {{}, 99},
       {30, 36, 42, 48},
       48,
       false},
      // 87, 87.7, 88.2, 88.6: within 1 of the best are 24, 18 and 14.
      {"every level fails: down to the lowest value, then the highest within 1 of the best",
       av1_gpu,
       {{{30, 87}, {24, 87.7f}, {18, 88.2f}, {14, 88.6f}}},
       {30, 24, 18, 14},
       24,
       true},
      {"nothing comes near: the lowest value",
       av1_gpu,
       {{{30, 60}, {24, 70}, {18, 75}, {14, 80}}},
       {30, 24, 18, 14},
       14,
       true},
      // 30 fails, 24 passes, 27 passes again above 24, 29 fails, 28 passes.
      {"a curve with a bump",
       av1_gpu,
       {{{30, 94}, {24, 96}, {27, 97}, {29, 93}, {28, 96}}},
       {30, 24, 27, 29, 28},
       28,
       false},
      // No score to interpolate with at 36: halfway, then halfway again, then by the scores.
      {"a score that is no number",
       av1_gpu,
       {{{30, 96}, {36, nan}, {33, 95.5f}, {35, 94}, {34, 95.2f}}},
       {30, 36, 33, 35, 34},
       34,
       false},
      // Scores 0.01 apart interpolate halfway.
      {"two scores nearly equal",
       av1_gpu,
       {{{30, 95.005f}, {36, 94.999f}, {33, 95.0f}, {35, 90}, {34, 90}}},
       {30, 36, 33, 35, 34},
       33,
       false},
      // Everything up to 54 barely passes, 55 fails: one step at a time until the eighth level.
      {"eight levels at the most",
       av1_cpu,
       {{{55, 90}}, 95.01f},
       {32, 38, 44, 50, 55, 51, 52, 53},
       53,
       false},
  };
  for (const Fall& f : faelle) {
    std::vector<float> getestet;
    // The second argument is the number of levels already tested; the caller can base its progress
    // on it, so it has to match the calls made so far.
    const auto punkte = werte_eingrenzen(f.grenzen, 95.0f, [&](float q, std::uint64_t vorher) {
      EXPECT_EQ(vorher, getestet.size()) << f.was;
      getestet.push_back(q);
      // With a single sample the mean and the lowest score are the same, so the curve's score
      // alone decides whether the level passes.
      return Ergebnis<Punkt>(punkt_bilden(q, 1000, 1, 1, {f.kurve.bei(q)}, 95.0f));
    });
    ASSERT_TRUE(punkte) << f.was;
    EXPECT_EQ(getestet, f.getestet) << f.was;
    ASSERT_EQ(punkte.wert().size(), getestet.size()) << f.was;
    // The points come back in the order they were tested, not sorted by value.
    for (std::size_t i = 0; i < getestet.size(); ++i) EXPECT_EQ(punkte.wert()[i].q, getestet[i]);
    // Choosing is a separate step that sees only the points and the limits. The limits matter when
    // no level passes, because the lowest allowed value is then the last resort.
    const Wahl wahl = wert_waehlen(punkte.wert(), f.grenzen);
    EXPECT_EQ(wahl.q, f.gewaehlt) << f.was;
    EXPECT_EQ(wahl.zielVerfehlt, f.verfehlt) << f.was;
  }
}

TEST(WerteEingrenzen, NeverTestsAValueTwiceNorMoreThanEightLevels) {
  // Random curves over every table: the rules hold whatever the encoder does.
  std::uint32_t zufall = 12345;
  // A small generator with a fixed seed, so a failing round repeats identically on the next run.
  // Unsigned overflow wraps by definition, and the shift drops the low bits, which vary least.
  // Scores run from 82.00 to 101.99 and so fall on both sides of the target of 95.
  const auto naechste = [&] {
    zufall = zufall * 1103515245u + 12345u;
    return static_cast<float>((zufall >> 8) % 2000) / 100.0f + 82.0f;
  };
  for (const Codec codec : {Codec::av1, Codec::hevc, Codec::h264}) {
    for (const Geraet geraet : {Geraet::gpu, Geraet::cpu}) {
      const Qualitaetsgrenzen g = qualitaet_grenzen(codec, geraet);
      for (int runde = 0; runde < 200; ++runde) {
        std::map<float, float> kurve;
        std::vector<float> getestet;
        const auto punkte = werte_eingrenzen(g, 95.0f, [&](float q, std::uint64_t) {
          // Counted before q is appended; afterwards every value would be found at least once.
          EXPECT_EQ(std::count(getestet.begin(), getestet.end(), q), 0) << q;
          // A value must lie within the encoder's table, ends included, and be a whole number.
          EXPECT_TRUE(q >= g.niedrigste && q <= g.hoechste && q == std::round(q)) << q;
          getestet.push_back(q);
          // emplace keeps an existing entry, so a repeated q would get its first score again and
          // each curve stays a fixed function of q.
          const float wert = kurve.emplace(q, naechste()).first->second;
          return Ergebnis<Punkt>(punkt_bilden(q, 1, 1, 1, {wert}, 95.0f));
        });
        ASSERT_TRUE(punkte);
        EXPECT_LE(getestet.size(), 8u);
      }
    }
  }
}

TEST(WerteEingrenzen, AFailedLevelTestEndsTheSearchWithItsText) {
  std::vector<float> getestet;
  // The return type is spelled out because the two return statements yield different types, a
  // Fehler and a Punkt, and no common type could be deduced from them.
  const auto punkte = werte_eingrenzen(qualitaet_grenzen(Codec::h264, Geraet::cpu), 95.0f,
                                       [&](float q, std::uint64_t) -> Ergebnis<Punkt> {
                                         getestet.push_back(q);
                                         if (q > 22)
                                           return Fehler{"VMAF-Messung lieferte keinen Wert"};
                                         return punkt_bilden(q, 1, 1, 1, {99}, 95.0f);
                                       });
  ASSERT_FALSE(punkte);
  EXPECT_EQ(punkte.fehler(), "VMAF-Messung lieferte keinen Wert");
  // 22 scores 99 and passes, so the search goes up to 28, where the test fails. No third value is
  // tried, and the point already gained at 22 is not returned in place of the error.
  EXPECT_EQ(getestet, (std::vector<float>{22, 28}));
}

TEST(WertWaehlen, ScoresThatAreNoNumbersArePassedOver) {
  const Qualitaetsgrenzen g = qualitaet_grenzen(Codec::hevc, Geraet::cpu);
  const auto punkt = [](float q, float vmaf) { return Punkt{q, vmaf, vmaf, 1, false}; };
  // The best real score is 90, and 89.5 lies within 1 of it, so the higher value 30 is taken. The
  // NaN entry comes first on purpose: it must not become the best score that the others are
  // measured against.
  Wahl w = wert_waehlen({punkt(24, nan), punkt(18, 90), punkt(30, 89.5f)}, g);
  EXPECT_EQ(w.q, 30);
  EXPECT_TRUE(w.zielVerfehlt);
  w = wert_waehlen({punkt(24, nan), punkt(18, nan)}, g);
  // 14 is not among the points; it is the lowest value of the limits, used when no score is
  // usable.
  EXPECT_EQ(w.q, 14);
  EXPECT_TRUE(w.zielVerfehlt);
  // The highest passing level wins, whatever failed above or below it.
  w = wert_waehlen({punkt(24, 99), {30, 96, 96, 1, true}, {26, 97, 97, 1, true}}, g);
  // The pass mark decides, not the score: 24 has the best score, 99, but is not marked as passed.
  EXPECT_EQ(w.q, 30);
  EXPECT_FALSE(w.zielVerfehlt);
}

TEST(PunkteSortieren, AscendingByQAndStable) {
  // The second number, normally the score, serves as a tag from 1 to 5. Equal values have to keep
  // their tags in the given order: 2 before 5 at q 30, and 1 before 3 at q 36.
  std::vector<Punkt> punkte = {{36, 1, 0, 0, false},
                               {30, 2, 0, 0, true},
                               {36, 3, 0, 0, false},
                               {-1, 4, 0, 0, false},
                               {30, 5, 0, 0, true}};
  punkte_sortieren(punkte);
  std::vector<float> reihe;
  for (const Punkt& p : punkte) reihe.push_back(p.vmaf);
  EXPECT_EQ(reihe, (std::vector<float>{4, 2, 5, 1, 3}));
}

TEST(PunktBilden, BytesOfTheSpanScoresAndTheTarget) {
  struct Fall {
    std::vector<float> werte;
    float ziel;
    float vmaf, vmaf_min;
    bool ok;
  };
  // A level passes only if the mean reaches the target and no sample falls too far below it. With
  // target 95 a lowest score of 92.5 is still accepted, while 91.9 fails although that mean,
  // 95.63, is the higher one. Without scores both figures are 0. In the last row the lowest score
  // is held at 100 while the mean stays 101.5.
  const Fall faelle[] = {
      {{96.0f, 94.0f, 91.5f}, 95, (96.0f + 94.0f + 91.5f) / 3, 91.5f, false},
      {{97, 96, 92.5f}, 95, (97.0f + 96.0f + 92.5f) / 3, 92.5f, true},
      {{98, 97, 91.9f}, 95, (98.0f + 97.0f + 91.9f) / 3, 91.9f, false},
      {{}, 95, 0, 0, false},
      {{99, 99}, 0, 99, 99, false},  // a fixed value never passes
      {{101, 102}, 95, 101.5f, 100, true},
  };
  for (const Fall& f : faelle) {
    const Punkt p = punkt_bilden(30, 1'000'000, 18, 600, f.werte, f.ziel);
    EXPECT_EQ(p.q, 30);
    // The samples' bytes are scaled from 18 s to the span of 600 s: 1,000,000 × 600 ÷ 18 =
    // 33,333,333.3, with the fraction cut off.
    EXPECT_EQ(p.bytes, 33'333'333u);
    EXPECT_FLOAT_EQ(p.vmaf, f.vmaf);
    EXPECT_EQ(p.vmafMin, f.vmaf_min);
    EXPECT_EQ(p.ok, f.ok) << f.werte.size();
  }
  EXPECT_NEAR(punkt_bilden(30, 0, 18, 600, {96.0f, 94.0f, 91.5f}, 95).vmaf, 93.83, 0.005);
  // Zero sampled seconds give no usable ratio. The size then goes to the largest number the type
  // holds instead of wrapping or reading as a small file.
  EXPECT_EQ(punkt_bilden(30, 5, 0, 600, {}, 95).bytes, std::numeric_limits<std::uint64_t>::max());
}

TEST(TestAnteil, SevenLevelsAboveTheCutting) {
  // The arguments are the sample's index, the samples per level and the levels already done. The
  // first 0.15 belongs to cutting; the other 0.85 is shared by seven levels, so with three samples
  // each one adds 0.85 ÷ 21, about 0.040.
  EXPECT_DOUBLE_EQ(test_anteil(0, 3, 0), 0.15);
  EXPECT_NEAR(test_anteil(1, 3, 0), 0.190, 0.0005);
  EXPECT_NEAR(test_anteil(2, 3, 0), 0.231, 0.0005);
  // After seven levels the share would be full, yet an eighth may still follow. It is held at 98 %
  // of the 0.85, so the bar does not report completion while samples are still running.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(test_anteil(i, 3, 7), 0.98 * 0.85 + 0.15);
  EXPECT_DOUBLE_EQ(test_anteil(0, 1, 3), 3.0 / 7.0 * 0.85 + 0.15);
}

// Takes the Info by value and returns the changed copy, so the caller's own object keeps its
// tracks unless the result is assigned back to it.
Info mit_ton(Info info, std::vector<Tonspur> spuren) {
  info.ton = std::move(spuren);
  return info;
}

TEST(KopieSchaetzen, TheSourcesBytesOverTheSpanCorrectedByTheAudio) {
  Info info = quelle(1920, 1080, 25, 600);
  info.groesse = 1'000'000'000;
  Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  e.bildKopieren = true;

  Suchergebnis r = kopie_schaetzen(info, e);
  EXPECT_EQ(r.bytes, 1'000'000'000u);
  EXPECT_EQ(r.quelleBytes, 1'000'000'000u);
  EXPECT_EQ(r.tonKbps, 0u);
  // 1,000,000,000 bytes × 8 ÷ 600 s ÷ 1000 = 13,333 kbit/s. The time estimate below is a fortieth
  // of the span: 15 s for 600 s, and 5 s for the 200 s further down.
  EXPECT_EQ(r.videoKbps, 13333u);
  EXPECT_EQ(r.dauerSek, 15.0);
  EXPECT_EQ(r.q, 0);
  EXPECT_TRUE(r.punkte.empty());
  EXPECT_EQ(r.proben, 0u);
  EXPECT_FALSE(r.lohntNicht || r.zielVerfehlt);

  // A third of it, with a 320 kbit/s track that the plan turns into AAC at a lower rate.
  e.start = 100;
  e.ende = 300;
  e.ton.modus = TonModus::aac;
  e.ton.kbps = 128;
  info = mit_ton(info, {pruefung::tonspur(0, "ac3", 2, 320)});
  r = kopie_schaetzen(info, e);
  // Taken from the audio plan instead of being written out as a number. The asserts that follow
  // matter for the arithmetic too: 320 - ton is unsigned and would wrap if ton were larger.
  const std::uint32_t ton = ton_kbps_summe(info, e);
  ASSERT_GT(ton, 0u);
  ASSERT_LT(ton, 320u);
  EXPECT_EQ(r.tonKbps, ton);
  EXPECT_EQ(r.quelleBytes, 333'333'333u);
  // One kbit/s is 125 bytes per second. At a planned rate of 128, for example, the 200 s would
  // shrink by 192 × 125 × 200 = 4,800,000 bytes.
  EXPECT_EQ(r.bytes, 333'333'333u - (320 - ton) * 125u * 200u);
  EXPECT_EQ(r.videoKbps, r.bytes * 8 / 200 / 1000 - ton);
  EXPECT_EQ(r.dauerSek, 5.0);

  // Never below nothing.
  info.groesse = 1000;
  // The span's share of 1000 bytes is 333, far less than the audio saving to be subtracted;
  // unsigned subtraction would turn that into a huge size.
  EXPECT_EQ(kopie_schaetzen(info, e).bytes, 0u);
  EXPECT_EQ(kopie_schaetzen(info, e).videoKbps, 0u);
  // An unknown duration: the whole size, and no rate.
  info.dauer = 0;
  // Without the trim the span depends on the duration alone, which is now 0.
  e.start.reset();
  e.ende.reset();
  r = kopie_schaetzen(info, e);
  EXPECT_EQ(r.quelleBytes, 1000u);
  EXPECT_EQ(r.videoKbps, 0u);
  EXPECT_EQ(r.dauerSek, 0.0);
}

TEST(Schaetzen, TheChosenLevelScaledToTheWholeOutput) {
  Info info = quelle(1920, 1080, 30, 600);
  info.groesse = 100'000'000;
  Einstellungen e = einstellungen(Codec::av1, Geraet::cpu);
  Suchbefund befund;
  befund.q = 36;
  befund.ziel = 95;
  // The points are out of order and hold 36 twice, so the test covers both the lookup of the
  // chosen value and the sorting of the reply.
  befund.punkte = {{32, 97, 95, 40'000'000, true},
                   {38, 94, 92, 20'000'000, false},
                   {36, 95.5f, 93, 30'000'000, true},
                   {36, 90, 90, 1, false}};
  befund.proben = 3;
  befund.kodiersekunden = 3;
  // 900 frames in 3 s make 300 frames per second. The output has 30 × 600 = 18,000 frames, which
  // take 60 s, and a 5 % margin makes it 63 s.
  befund.kodierbilder = 900;

  Suchergebnis r = schaetzen(info, e, befund);
  EXPECT_EQ(r.q, 36);
  EXPECT_EQ(r.ziel, 95);
  EXPECT_EQ(r.vmaf, 95.5f);  // the first point of the chosen value
  EXPECT_EQ(r.vmafMin, 93);
  EXPECT_EQ(r.bytes, 30'000'000u);
  // 30,000,000 bytes × 8 ÷ 600 s ÷ 1000 = 400 kbit/s.
  EXPECT_EQ(r.videoKbps, 400u);
  EXPECT_EQ(r.tonKbps, 0u);
  EXPECT_DOUBLE_EQ(r.dauerSek, 30.0 * 600 / 300 * 1.05);
  EXPECT_EQ(r.proben, 3u);
  EXPECT_FALSE(r.lohntNicht);
  EXPECT_FALSE(r.zielVerfehlt);
  EXPECT_EQ(r.quelleBytes, 100'000'000u);
  std::vector<float> reihe;
  for (const Punkt& p : r.punkte) reihe.push_back(p.vmaf);
  // Sorted by q: 32, then both points at 36 in their given order, then 38.
  EXPECT_EQ(reihe, (std::vector<float>{97, 95.5f, 90, 94}));

  // Trimmed to 300 s with a 10 s intro: the span's bytes stretched over 310 s, audio on top.
  e.start = 100;
  e.ende = 400;
  e.intro = pruefung::clip("/videos/intro.mp4", 10, true);
  info = mit_ton(info, {pruefung::tonspur(0, "aac", 2, 160)});
  const std::uint32_t ton = ton_kbps_summe(info, e);
  ASSERT_GT(ton, 0u);
  r = schaetzen(info, e, befund);
  // The point's bytes stand for the 300 s span; the intro adds 10 s at the same rate, giving
  // 31,000,000 bytes. Multiplying before dividing keeps the integer result exact.
  const std::uint64_t video = 310ull * 30'000'000 / 300;
  EXPECT_EQ(r.tonKbps, ton);
  EXPECT_EQ(r.bytes, video + ton * 125ull * 310);
  EXPECT_EQ(r.videoKbps, static_cast<std::uint32_t>(video * 8 / 310 / 1000));
  EXPECT_DOUBLE_EQ(r.dauerSek, 30.0 * 310 / 300 * 1.05);
  // The source counts for the trimmed half only, 300 of 600 s, and the intro is not added to it,
  // so the comparison uses the material actually taken from the source.
  EXPECT_EQ(r.quelleBytes, 50'000'000u);
  EXPECT_FALSE(r.lohntNicht);

  // Less than 10 % saved does not pay off, nor does exactly 10 %.
  info.ton.clear();
  e.intro.reset();
  // The trimmed source counts 50,000,000 bytes, so 45,000,000 is exactly 90 % of it. One byte
  // less, as below, is enough to pay off.
  befund.punkte = {{36, 95.5f, 93, 45'000'000, true}};
  EXPECT_TRUE(schaetzen(info, e, befund).lohntNicht);
  befund.punkte = {{36, 95.5f, 93, 44'999'999, true}};
  EXPECT_FALSE(schaetzen(info, e, befund).lohntNicht);

  // No encode time measured: no time estimate; a source of unknown size never "does not pay".
  befund.kodiersekunden = 0;
  // With a source size of 0 any result would look larger than the source, so the comparison has to
  // be skipped.
  info.groesse = 0;
  r = schaetzen(info, e, befund);
  EXPECT_EQ(r.dauerSek, 0.0);
  EXPECT_FALSE(r.lohntNicht);
  // A single point stays as it is.
  EXPECT_EQ(r.punkte.size(), 1u);
}

// Whole argument lists are compared because position matters to ffmpeg: an option applies to the
// next input or output named after it.
TEST(Befehle, TheReferenceCutTheSampleEncodeAndTheVmafRun) {
  const fs::path ordner = "/daten/proben/j1";
  Kann kann;
  kann.x264 = kann.x265 = kann.zscale = true;
  struct Fall {
    const char* was;
    Info info;
    Einstellungen e;
    std::vector<std::string> referenz, probe, vmaf;
  };
  Info uhd = quelle(3840, 2160, 50, 7200);
  // The picture is stream 1 of this source, so the cut has to map 0:1. The sample encode still
  // maps 0:v:0, because the reference file holds just the picture.
  uhd.videoIndex = 1;
  Einstellungen hevc = einstellungen(Codec::hevc, Geraet::cpu);
  hevc.gruendlichkeit = 4;
  hevc.fpsMax = 25;
  Einstellungen h264 = einstellungen(Codec::h264, Geraet::cpu);
  h264.gruendlichkeit = 1;
  Einstellungen verkleinert = h264;
  // An odd limit: 4:2:0 video needs even dimensions, so the output gets 1080 lines, which also
  // means that the VMAF run needs no scaling.
  verkleinert.hoeheMax = 1081;
  verkleinert.fpsMax = 25;
  Info hoch = quelle(1440, 1081, 25, 60);
  const std::vector<std::string> x264 = {"-c:v",          "libx264", "-preset",  "veryfast",
                                         "-crf",          "31",      "-g",       "125",
                                         "-rc-lookahead", "32",      "-pix_fmt", "yuv420p"};
  // Both inputs have their timestamps reset to zero so that frames pair up from the first one on.
  // The sample is the first input and the reference the second, the order in which libvmaf expects
  // them.
  const std::string graph_1080 =
      "[0:v]setpts=PTS-STARTPTS,format=yuv420p[a];[1:v]setpts=PTS-STARTPTS,format=yuv420p[b];"
      "[a][b]libvmaf=model=version=vmaf_v0.6.1:n_subsample=2:n_threads=16";
  // The log level is info here, unlike in the other two commands, because ffmpeg prints the score
  // line at that level. The null output discards the frames.
  const auto vmaf = [](const std::string& graph) {
    return std::vector<std::string>{"-hide_banner",
                                    "-nostdin",
                                    "-loglevel",
                                    "info",
                                    "-i",
                                    "/daten/proben/j1/probe-1.mkv",
                                    "-i",
                                    "/daten/proben/j1/referenz-1.mkv",
                                    "-lavfi",
                                    graph,
                                    "-f",
                                    "null",
                                    "-"};
  };
  const auto probe = [](std::vector<std::string> encoder) {
    std::vector<std::string> a = {"-hide_banner",
                                  "-nostdin",
                                  "-y",
                                  "-loglevel",
                                  "error",
                                  "-i",
                                  "/daten/proben/j1/referenz-1.mkv",
                                  "-map",
                                  "0:v:0"};
    a.insert(a.end(), encoder.begin(), encoder.end());
    a.insert(a.end(), {"-an", "-f", "matroska", "/daten/proben/j1/probe-1.mkv"});
    return a;
  };
  // -ss stands before the input and so seeks in the source; -t stands after it and limits the
  // output. FFV1 is lossless, so the reference adds no loss of its own, and scaling, frame rate
  // and pixel format are already applied in it.
  const auto referenz = [](const std::string& map, const std::string& filter) {
    return std::vector<std::string>{"-hide_banner",
                                    "-nostdin",
                                    "-y",
                                    "-loglevel",
                                    "error",
                                    "-ss",
                                    "1234.500",
                                    "-i",
                                    "/videos/quelle.mkv",
                                    "-t",
                                    "4.000",
                                    "-map",
                                    map,
                                    "-vf",
                                    filter,
                                    "-c:v",
                                    "ffv1",
                                    "-level",
                                    "3",
                                    "-g",
                                    "1",
                                    "-slices",
                                    "16",
                                    "-slicecrc",
                                    "0",
                                    "-an",
                                    "-f",
                                    "matroska",
                                    "/daten/proben/j1/referenz-1.mkv"};
  };
  const Fall faelle[] = {
      {"10-bit at 2160 lines, the rate halved", uhd, hevc,
       referenz("0:1", "fps=25,format=yuv420p10le"),
       probe({"-c:v", "libx265", "-preset", "medium", "-crf", "31", "-x265-params",
              "log-level=error:keyint=125:rc-lookahead=32:aq-mode=3:aq-strength=1.0", "-pix_fmt",
              "yuv420p10le", "-profile:v", "main10", "-tag:v", "hvc1"}),
       vmaf("[0:v]setpts=PTS-STARTPTS,scale=-2:1080:flags=bicubic,format=yuv420p10le[a];"
            "[1:v]setpts=PTS-STARTPTS,scale=-2:1080:flags=bicubic,format=yuv420p10le[b];"
            "[a][b]libvmaf=model=version=vmaf_v0.6.1:n_subsample=2:n_threads=16")},
      {"8-bit at 1080 lines", quelle(1920, 1080, 25, 60), h264, referenz("0:0", "format=yuv420p"),
       probe(x264), vmaf(graph_1080)},
      {"2160 lines scaled to at most 1081: 1080", uhd, verkleinert,
       referenz("0:1", "scale=-2:1080:flags=lanczos,fps=25,format=yuv420p"),
       probe({"-c:v", "libx264", "-preset", "veryfast", "-crf", "31", "-g", "125", "-rc-lookahead",
              "32", "-pix_fmt", "yuv420p"}),
       vmaf(graph_1080)},
      {"1081 lines unscaled: compared at 1080", hoch, h264, referenz("0:0", "format=yuv420p"),
       probe(x264),
       vmaf("[0:v]setpts=PTS-STARTPTS,scale=-2:1080:flags=bicubic,format=yuv420p[a];"
            "[1:v]setpts=PTS-STARTPTS,scale=-2:1080:flags=bicubic,format=yuv420p[b];"
            "[a][b]libvmaf=model=version=vmaf_v0.6.1:n_subsample=2:n_threads=16")},
  };
  for (const Fall& f : faelle) {
    const fs::path ref = referenz_pfad(ordner, 1);
    // The output height decides whether the VMAF graph scales: at 1080 lines it does not, while
    // 2160 and 1081 lines are both brought to 1080.
    const std::uint32_t hoehe = ausgabe_aufloesung(f.info, f.e).hoehe;
    const bool zehn = zehn_bit_entscheiden(f.info, f.e, kann);
    EXPECT_EQ(referenz_befehl(f.info, f.e, kann, {1234.5, 4}, ref), f.referenz) << f.was;
    EXPECT_EQ(probe_befehl(ref, f.info, f.e, kann, 31.0f, probe_pfad(ordner, 1)), f.probe) << f.was;
    EXPECT_EQ(vmaf_befehl(probe_pfad(ordner, 1), ref, hoehe, zehn, 2, 16), f.vmaf) << f.was;
  }
}

// Samples of 6 and 8 s and preview pieces of 10 s at common rates: every frame below 270 frames,
// else every third; never an even step.
TEST(VmafSchritt, EveryFrameOfAShortPieceEveryThirdOfALongerOne) {
  struct Fall {
    double sekunden, fps;
    std::uint32_t schritt;
  };
  // The frame count decides, not the length: 10 s at 25 fps are 250 frames and all are compared,
  // whereas 6 s at 50 fps are 300 and every third is enough. An empty piece or a rate of 0 still
  // gives step 1, since a step of 0 would be meaningless.
  const Fall faelle[] = {{6, 24, 1}, {6, 25, 1},  {6, 30, 1},  {8, 30, 1},   {6, 50, 3}, {6, 60, 3},
                         {8, 60, 3}, {10, 25, 1}, {10, 30, 3}, {20, 120, 3}, {0, 30, 1}, {1, 0, 1}};
  for (const Fall& f : faelle)
    EXPECT_EQ(vmaf_schritt(f.sekunden * f.fps), f.schritt) << f.sekunden << " s at " << f.fps;
  // Converting NaN to an integer is undefined in C++, so it has to be caught before any
  // conversion.
  EXPECT_EQ(vmaf_schritt(std::nan("")), 1u);
}

TEST(VmafLesen, TheLastReadableScoreLine) {
  struct Fall {
    const char* was;
    std::string log;
    std::optional<float> wert;
  };
  // Each line is judged on its own and the last one that yields a finite number wins. An
  // unreadable line does not void the log: after "96 (mean)" the 97 above it still counts. Within
  // a line only the text between the first mark and the next mark or line end is read.
  const Fall faelle[] = {
      {"the score line of libvmaf",
       "frame=  150 fps=0.0 q=-0.0 Lsize=N/A\n[libvmaf @ 0x55d5] VMAF score: 94.512345\n",
       94.512345f},
      {"the last of several", "VMAF score: 90\nVMAF score: 91.25\n", 91.25f},
      {"line ends with carriage returns", "VMAF score: 93.5\r\nfertig\r\n", 93.5f},
      {"blanks around the number", "VMAF score: \t 88.125  \n", 88.125f},
      {"text after the number: an earlier line", "VMAF score: 97\nVMAF score: 96 (mean)\n", 97.0f},
      {"a second mark on the line ends the number", "VMAF score: 92.5 VMAF score: 99", 92.5f},
      {"a score that is no number counts as none", "VMAF score: 95\nVMAF score: nan\n", 95.0f},
      {"an infinite score is none too", "VMAF score: inf\nVMAF score: 1e999\n", std::nullopt},
      {"only the first mark's text counts", "VMAF score: x VMAF score: 80", std::nullopt},
      {"no score line", "Conversion failed!\n", std::nullopt},
      {"nothing", "", std::nullopt},
      {"a different mark", "VMAF score = 94.9\n", std::nullopt},
  };
  for (const Fall& f : faelle) EXPECT_EQ(vmaf_lesen(f.log), f.wert) << f.was;
}

// Counts the calls instead of touching the system, so a test can tell a missing release from a
// double one.
class Aufzeichner final : public plattform::Wachhalter {
 public:
  void halten() override { ++gehalten; }
  void loslassen() override { ++losgelassen; }
  int gehalten = 0, losgelassen = 0;
};

TEST(QualitaetSuchen, KeepsTheMachineAwakeAndLetsGoOnEveryWayOut) {
  const fs::path o = pruefung::test_ordner();
  // A plain file where a folder would be needed; creating j1 beneath it has to fail.
  pruefung::skript_schreiben(o / "datei", "");
  Suchauftrag auftrag;
  auftrag.info = quelle(320, 240, 25, 20);
  auftrag.info.pfad = "/gibt/es/nicht.mkv";
  auftrag.info.groesse = 5000;
  auftrag.e = einstellungen(Codec::h264, Geraet::cpu);
  auftrag.werkzeug.ffmpeg = "/usr/bin/ffmpeg";
  struct Fall {
    const char* was;
    bool kopie = false;
    // A start of 25 s lies behind the end of the 20 s source and leaves a negative length.
    std::optional<double> start;
    fs::path ordner;
    bool abgebrochen = false;
    bool meldung_wirft = false;
    // In the throwing case this is not looked at, because no reply comes back.
    const char* fehler;  // nullptr: a reply
  };
  const Fall faelle[] = {
      {"a copied picture", true, {}, o / "kopie", false, false, nullptr},
      {"a span of no length", false, 25.0, o / "leer", false, false,
       "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die "
       "Länge des Videos ist unbekannt."},
      {"the folder cannot be made",
       false,
       {},
       o / "datei" / "j1",
       false,
       false,
       "Arbeitsordner: Not a directory"},
      {"cancelled before the first cut", false, {}, o / "abgebrochen", true, false, "abgebrochen"},
      {"a report that throws", false, {}, o / "wirft", false, true, nullptr},
  };
  for (const Fall& f : faelle) {
    Suchauftrag a = auftrag;
    a.e.bildKopieren = f.kopie;
    a.e.start = f.start;
    a.ordner = f.ordner;
    // A new handle for each case, so that the cancellation of one does not carry over to the next.
    LaufGriff griff;
    // Cancelled before the search begins, so the search has to notice a request that was already
    // there when it started.
    if (f.abgebrochen) lauf_abbrechen(griff);
    std::vector<Stand> meldungen;
    const SuchMelder melden = [&](const Stand& s) {
      // Thrown before the report is stored, which is why this case ends with no reports recorded.
      if (f.meldung_wirft) throw std::runtime_error("kein Speicher");
      meldungen.push_back(s);
    };
    Aufzeichner wach;
    if (f.meldung_wirft) {
      EXPECT_THROW((void)qualitaet_suchen(a, griff, melden, wach), std::runtime_error);
    } else {
      const auto r = qualitaet_suchen(a, griff, melden, wach);
      EXPECT_EQ(r.ok(), f.fehler == nullptr) << f.was;
      if (f.fehler) {
        EXPECT_EQ(r.fehler(), f.fehler) << f.was;
      }
    }
    // One hold and one release in every case, including the exception: the release must not depend
    // on reaching a normal return.
    EXPECT_EQ(wach.gehalten, 1) << f.was;
    EXPECT_EQ(wach.losgelassen, 1) << f.was;
    // Nothing is made or reported for a job that never cuts.
    const bool schneidet = f.abgebrochen || f.meldung_wirft;
    // The folder is made before the first report, so it exists even when that report throws. For
    // the path beneath the plain file, exists returns false rather than throwing.
    EXPECT_EQ(fs::exists(f.ordner), schneidet) << f.was;
    EXPECT_EQ(meldungen.size(), f.abgebrochen ? 1u : 0u) << f.was;
  }
}

}  // namespace
}  // namespace zarvik
