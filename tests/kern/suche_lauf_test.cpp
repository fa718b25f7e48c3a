// The quality search with real ffmpeg on generated sources: the level test's runs, reports and
// sums, its errors and its cancel, and whole searches whose chosen value a full encode confirms.
// Real scores come from the "ffmpeg with VMAF" stand-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>

#include "kern/analyse.h"
#include "kern/befehl/argumente.h"
#include "kern/befehl/befehl.h"
#include "kern/befehl/regeln.h"
#include "kern/codec.h"
#include "kern/lauf/einmal.h"
#include "kern/lauf/laufen.h"
#include "kern/suche/stufe.h"
#include "kern/suche/suche.h"
#include "kern/text.h"
#include "tests/hilfen/dateien.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would run on. The do-while makes it one statement that takes
// a semicolon. An empty string means that nothing is missing; otherwise the text becomes the
// reason for the skip.
#define VMAF_ERSATZ_NOETIG()                                                     \
  do {                                                                           \
    if (const std::string fehlt = pruefung::vmaf_ersatz_fehlt(); !fehlt.empty()) \
      GTEST_SKIP() << fehlt;                                                     \
  } while (false)

// Returns a value, so it cannot use ASSERT, which needs a void function. When the analysis fails,
// the test is marked as failed but goes on with an empty Info.
Info analyse(Fixtur f) {
  LaufGriff griff;
  auto info = video_analysieren("ffprobe", fixtur(f).string(), griff, Fristen{}.analyse);
  EXPECT_TRUE(info) << (info ? "" : info.fehler());
  return info ? info.wert() : Info{};
}

// A base of quick 8-bit H.264 on the CPU. The whole searches start from it and then overwrite the
// codec, the bit depth or the target where they need to.
Einstellungen x264_schnell() {
  Einstellungen e = pruefung::einstellungen(Codec::h264, Geraet::cpu);
  e.gruendlichkeit = 1;
  e.zehnBit = false;
  return e;
}

// The abilities are set by hand and not probed from the program. vmaf decides whether a level test
// scores its samples, so it must be true only for a path whose ffmpeg can run libvmaf or imitates
// such a run.
Werkzeug werkzeug(const fs::path& ffmpeg, bool vmaf) {
  Werkzeug w;
  w.ffmpeg = ffmpeg;
  w.kann.x264 = w.kann.x265 = w.kann.svtav1 = w.kann.zscale = true;
  w.kann.vmaf = vmaf;
  return w;
}

// Counts lines, not occurrences: a line that holds the text twice counts once. A log that does not
// exist gives 0, so a tool that never ran needs no special case.
std::size_t zeilen_mit(const fs::path& log, std::string_view teil) {
  if (!fs::exists(log)) return 0;
  const std::string text = test::datei_lesen(log);
  std::size_t n = 0;
  for (const std::string_view zeile : zeilen(text))
    if (zeile.find(teil) != std::string_view::npos) ++n;
  return n;
}

// Three samples of the moving source cut for one level test, and the context around them.
class StufeTesten : public ::testing::Test {
 protected:
  const fs::path o = pruefung::test_ordner();
  const fs::path log = o / "laeufe.log";
  // Shell line put into the tool's script. "$*" joins the arguments with spaces, so each run
  // becomes one log line and a search for "-crf 30" can match an option together with its value.
  // It is built from log, which must therefore be declared above it.
  const std::string notieren = "echo \"$*\" >> '" + log.string() + "'\n";
  Info info = analyse(Fixtur::bewegt);
  Einstellungen e = x264_schnell();
  Werkzeug w = werkzeug("", false);
  LaufGriff griff;
  std::vector<Stand> meldungen;
  std::vector<Ausschnitt> proben;

  void SetUp() override {
    // Cutting uses a tool in its own folder and without the logging line, so these runs do not
    // enter the counts that the tests take from the log.
    const fs::path ffmpeg = pruefung::begrenztes_werkzeug(o / "schnitt", "ffmpeg", 120,
                                                          pruefung::kodierer_speicher_mb());
    for (std::size_t i = 0; i < 3; ++i) {
      // The samples start at 2, 8 and 14 s and last 2 s each. Together they make the 6
      // probensekunden that kontext states; a change here needs the same change there.
      const Probenstelle stelle{2.0 + 6.0 * static_cast<double>(i), 2.0};
      const fs::path referenz = referenz_pfad(o, i);
      const auto lauf = ohne_fortschritt_laufen(
          ffmpeg, referenz_befehl(info, e, w.kann, stelle, referenz), griff);
      // A fatal failure in SetUp keeps the test body from running, so no test works with fewer
      // than three samples.
      ASSERT_TRUE(lauf) << lauf.fehler();
      proben.push_back({referenz, stelle.laenge});
    }
  }

  // Sets the member w first, so the abilities in the context match the ffmpeg and the vmaf flag
  // given here. The numbers belong together: 25 fps over 2 s makes 50 frames per sample, and 6 s
  // of samples stand for a span of 20 s.
  SuchKontext kontext(const fs::path& ffmpeg, bool vmaf) {
    w = werkzeug(ffmpeg, vmaf);
    return SuchKontext{.proben = proben,
                       .griff = griff,
                       .melden = [this](const Stand& s) { meldungen.push_back(s); },
                       .ordner = o,
                       .ffmpeg = ffmpeg,
                       .info = info,
                       .e = e,
                       .kann = w.kann,
                       .fps = 25,
                       .hoehe = 240,
                       .n_subsample = 1,
                       .n_threads = 4,
                       .probensekunden = 6,
                       .spanne = 20,
                       .ziel = 95};
  }

  // The path of an encoded sample holds its index but no level, so another level test writes to
  // the same files. Call this before the next level runs, or the sum belongs to that one.
  std::uint64_t probenbytes() const {
    std::uint64_t summe = 0;
    for (std::size_t i = 0; i < proben.size(); ++i) summe += fs::file_size(probe_pfad(o, i));
    return summe;
  }
};

TEST_F(StufeTesten, EncodesEverySampleReportsEachAndSumsTheBytesUp) {
  pruefung::Wachhund hund(280);
  const fs::path ffmpeg = pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 120,
                                                        pruefung::kodierer_speicher_mb(), notieren);
  SuchKontext k = kontext(ffmpeg, false);
  Stand stand;
  // A point from an earlier level. It must appear unchanged in the reports, and the new point must
  // not be added to them.
  stand.punkte = {Punkt{22, 99, 98, 1, true}};
  const auto punkt = stufe_testen(k, 30, stand, 0);
  ASSERT_TRUE(punkt) << punkt.fehler();

  EXPECT_EQ(punkt.wert().q, 30);
  // The size is scaled from the sampled seconds to the span, multiplying before the integer
  // division: 1000 bytes give 20000 / 6 = 3333.
  EXPECT_EQ(punkt.wert().bytes, probenbytes() * 20 / 6);
  EXPECT_EQ(punkt.wert().vmaf, 0);
  EXPECT_EQ(punkt.wert().vmafMin, 0);
  // Without VMAF the scores stay 0 and the point does not count as meeting the target.
  EXPECT_FALSE(punkt.wert().ok);
  // Three samples of 2 s at 25 fps: 3 × 50 = 150 frames.
  EXPECT_EQ(k.kodierbilder, 150);
  EXPECT_GT(k.kodiersekunden, 0);
  // Three encodes of the references at the level, and no VMAF run.
  EXPECT_EQ(zeilen_mit(log, "-crf 30"), 3u);
  EXPECT_EQ(zeilen_mit(log, "libvmaf"), 0u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(zeilen_mit(log, "-i " + referenz_pfad(o, i).string()), 1u);

  ASSERT_EQ(meldungen.size(), 3u);
  // The first 0.15 belongs to the cutting. The other 0.85 is split over 7 levels of 3 samples, 21
  // steps. A report comes before its sample is encoded, so the first shows 0.15 and the second
  // about 0.19.
  const double anteile[] = {0.15, 0.15 + 0.85 / 21, 0.15 + 0.85 * 2 / 21};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(meldungen[i].schritt, "Teste Stufe 30 – Probe " + std::to_string(i + 1) + "/3");
    EXPECT_DOUBLE_EQ(meldungen[i].anteil, anteile[i]);
    EXPECT_EQ(meldungen[i].punkte.size(), 1u);  // the level test leaves the points alone
  }

  // The eighth level, in English, with a value that rounds to even in the text.
  pruefung::Sprache englisch(true);
  meldungen.clear();
  // The context adds up frames over all its level tests, so a second level doubles the count from
  // 150 to 300.
  const double bilder = k.kodierbilder;
  ASSERT_TRUE(stufe_testen(k, 30.5f, stand, 7));
  EXPECT_EQ(k.kodierbilder, 2 * bilder);
  ASSERT_EQ(meldungen.size(), 3u);
  EXPECT_EQ(meldungen[1].schritt, "Testing level 30 – sample 2/3");
  // Index 7 would already fill all 21 steps, so the share is capped at 0.98 and the three samples
  // report the same 0.983. The full 1.0 is left for the end of the search.
  for (const Stand& s : meldungen) EXPECT_DOUBLE_EQ(s.anteil, 0.98 * 0.85 + 0.15);
}

TEST_F(StufeTesten, ScoresEverySampleWithVmaf) {
  VMAF_ERSATZ_NOETIG();
  pruefung::Wachhund hund(280);
  const fs::path ffmpeg =
      pruefung::vmaf_werkzeug(o / "bin", 120, pruefung::kodierer_speicher_mb(), notieren);
  SuchKontext k = kontext(ffmpeg, true);
  Stand stand;
  const auto fein = stufe_testen(k, 14, stand, 0);
  ASSERT_TRUE(fein) << fein.fehler();
  const auto grob = stufe_testen(k, 40, stand, 1);
  ASSERT_TRUE(grob) << grob.fehler();
  // Two levels of three samples make six scoring runs. The subsampling and thread numbers come
  // from kontext.
  EXPECT_EQ(zeilen_mit(log, "libvmaf=model=version=vmaf_v0.6.1:n_subsample=1:n_threads=4"), 6u);
  for (const Punkt& p : {fein.wert(), grob.wert()}) {
    EXPECT_GT(p.vmaf, 0);
    EXPECT_LE(p.vmafMin, p.vmaf);
    // Two conditions: the mean must reach the target of 95, and the minimum may lie at most 3
    // below it. A mean of 95.4 with a minimum of 91 is therefore not ok.
    EXPECT_EQ(p.ok, p.vmaf >= 95 && p.vmafMin >= 92) << p.q;
  }
  // A finer level is bigger and scores higher.
  EXPECT_GT(fein.wert().bytes, grob.wert().bytes);
  // The gap of 5 points makes sure that the scores really follow the level and do not merely
  // differ by a trace.
  EXPECT_GT(fein.wert().vmaf, grob.wert().vmaf + 5);
  EXPECT_TRUE(fein.wert().ok);
}

TEST_F(StufeTesten, FailedRunsAndMissingScoresEndTheLevelTest) {
  pruefung::Wachhund hund(280);
  struct Fall {
    const char* was;
    std::string vmaf_lauf;  // what the libvmaf run does instead
    bool englisch;
    std::string fehler;
  };
  // The first two runs exit with 0, so only the missing score can end the level test. "nan" must
  // count as no value although number parsers commonly accept it. The third run fails, and its own
  // error text must come through instead of the message about a missing value.
  const Fall faelle[] = {
      {"no score line", "echo 'Exec FPS: 400' >&2; exit 0", false,
       "VMAF-Messung lieferte keinen Wert"},
      {"a score that is no number", "echo '[libvmaf @ 0x1] VMAF score: nan' >&2; exit 0", true,
       "VMAF measurement returned no value"},
      {"the VMAF run fails", "echo 'Error initializing filter' >&2; exit 1", false,
       "Error initializing filter"},
  };
  for (const Fall& f : faelle) {
    meldungen.clear();
    pruefung::Sprache sprache(f.englisch);
    // The case line runs ahead of the real ffmpeg. Calls that mention libvmaf end there with the
    // faked output, while the encodes pass through and really run.
    const fs::path ffmpeg =
        pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 120, pruefung::kodierer_speicher_mb(),
                                      "case \"$*\" in *libvmaf*) " + f.vmaf_lauf + ";; esac\n");
    SuchKontext k = kontext(ffmpeg, true);
    Stand stand;
    const auto punkt = stufe_testen(k, 30, stand, 0);
    ASSERT_FALSE(punkt) << f.was;
    EXPECT_EQ(punkt.fehler(), f.fehler) << f.was;
    // 2 s at 25 fps. The encode is counted before the scoring fails, and the failure keeps the
    // second sample from being encoded.
    EXPECT_EQ(k.kodierbilder, 50) << f.was;  // the first sample's encode counts
  }

  // A reference that is gone: ffmpeg's last error lines.
  meldungen.clear();
  // Only the second reference goes. The first sample still succeeds and the second is reported
  // before its encode fails, hence the two reports below.
  fs::remove(referenz_pfad(o, 1));
  const fs::path ffmpeg =
      pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 120, pruefung::kodierer_speicher_mb());
  SuchKontext k = kontext(ffmpeg, false);
  Stand stand;
  const auto punkt = stufe_testen(k, 30, stand, 0);
  ASSERT_FALSE(punkt);
  EXPECT_NE(punkt.fehler().find("No such file or directory"), std::string::npos) << punkt.fehler();
  EXPECT_EQ(meldungen.size(), 2u);
}

TEST_F(StufeTesten, ACancelKillsTheRunningVmafRunAndStopsBeforeTheNextSample) {
  pruefung::Wachhund hund(280);
  // The script creates this file when the VMAF run begins. The test waits for it, so that the
  // cancel hits a running process and not the encode before it.
  const fs::path laeuft = o / "vmaf-laeuft";
  // exec puts sleep in the place of the shell, so there is no separate child that could outlive a
  // killed shell.
  const fs::path ffmpeg = pruefung::begrenztes_werkzeug(
      o / "bin", "ffmpeg", 120, pruefung::kodierer_speicher_mb(),
      "case \"$*\" in *libvmaf*) : > '" + laeuft.string() + "'; exec sleep 100;; esac\n");
  SuchKontext k = kontext(ffmpeg, true);
  Stand stand;
  // The level test blocks, so it runs on another thread and shares griff with this one. It holds k
  // and stand by reference; test.get() waits for it before they go out of scope.
  auto test = std::async(std::launch::async, [&] { return stufe_testen(k, 30, stand, 0); });
  // Waits up to 600 × 50 ms = 30 s for the encode and the start of the VMAF run.
  for (int i = 0; i < 600 && !fs::exists(laeuft); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(laeuft));
  lauf_abbrechen(griff);
  const auto punkt = test.get();
  ASSERT_FALSE(punkt);
  EXPECT_EQ(punkt.fehler(), "abgebrochen");
  // The report of the first sample alone: the cancel ends the level test before the second is
  // announced.
  EXPECT_EQ(meldungen.size(), 1u);
  EXPECT_EQ(test::prozesse_mit(o), std::vector<std::string>{});
}

// The full encode of the job at q, scored against the source over its whole length.
struct Vollkodierung {
  std::uint64_t bytes = 0;
  float vmaf = 0;
};

// The encode runs with the plain ffmpeg from the path and the scoring with the given one. Height
// and bit depth for the scoring are derived from the same settings as the encode. The score is
// read from the error output; without one it is 0, which then fails the comparison with the
// target.
Vollkodierung voll_kodieren(const fs::path& vmaf_ffmpeg, const Info& info, const Einstellungen& e,
                            const Kann& kann, float q, const fs::path& ziel) {
  std::vector<std::string> argv = {"ffmpeg"};
  anhaengen(argv, befehl_fuer_auftrag(info, e, kann, q, ziel.string()));
  const auto kodiert = pruefung::begrenzt_laufen(argv, 240, pruefung::kodierer_speicher_mb());
  EXPECT_EQ(kodiert.code, 0) << kodiert.fehler;
  argv = {vmaf_ffmpeg.string()};
  const std::uint32_t hoehe = ausgabe_aufloesung(info, e).hoehe;
  anhaengen(argv, vmaf_befehl(ziel, info.pfad, hoehe, zehn_bit_entscheiden(info, e, kann), 1, 4));
  const auto gemessen = pruefung::begrenzt_laufen(argv, 240, pruefung::kodierer_speicher_mb());
  EXPECT_EQ(gemessen.code, 0) << gemessen.fehler;
  return {fs::file_size(ziel), vmaf_lesen(gemessen.fehler).value_or(0)};
}

TEST(QualitaetSuchenEcht, TheChosenValueMeetsTheTargetOnTheWholeSpan) {
  VMAF_ERSATZ_NOETIG();
  pruefung::Wachhund hund(600);
  const fs::path o = pruefung::test_ordner();
  // SVT-AV1 cannot make its threads in less address space.
  const fs::path ffmpeg = pruefung::vmaf_werkzeug(o / "bin", 240, pruefung::kodierer_speicher_mb());
  struct Fall {
    Fixtur quelle;
    Codec codec;
    float ziel;
  };
  const Fall faelle[] = {
      {Fixtur::flach, Codec::h264, 95},
      {Fixtur::bewegt, Codec::h264, 95},
      {Fixtur::verrauscht, Codec::h264, 93},
      {Fixtur::bewegt, Codec::av1, 94},
  };
  for (const Fall& f : faelle) {
    Suchauftrag a;
    a.info = analyse(f.quelle);
    a.e = x264_schnell();
    a.e.codec = f.codec;
    a.e.qualitaet = Ziel{f.ziel};
    a.werkzeug = werkzeug(ffmpeg, true);
    // Two cases use the same source and so the same folder. The search must leave no files in it,
    // which is checked below for each case.
    a.ordner = o / "proben" / a.info.name;
    SCOPED_TRACE(a.info.name + " " + std::string(name(f.codec)));
    LaufGriff griff;
    std::vector<Stand> meldungen;
    const auto r = qualitaet_suchen(a, griff, [&](const Stand& s) { meldungen.push_back(s); });
    ASSERT_TRUE(r) << r.fehler();
    const Suchergebnis& s = r.wert();

    // 20 s of normal: two samples of 6 s.
    EXPECT_EQ(s.proben, 2u);
    EXPECT_EQ(s.ziel, f.ziel);
    ASSERT_FALSE(s.punkte.empty());
    EXPECT_LE(s.punkte.size(), 8u);
    // Strictly ascending: the points come sorted by level, not in the order of testing, and no
    // level appears twice.
    for (std::size_t i = 1; i < s.punkte.size(); ++i) EXPECT_LT(s.punkte[i - 1].q, s.punkte[i].q);
    // The folder may be gone or still be there, as long as nothing is left in it.
    EXPECT_EQ(fs::exists(a.ordner) ? test::ordner_inhalt(a.ordner).size() : 0u, 0u);

    // The reports: the cut, each sample of each level, each level, the end.
    ASSERT_GE(meldungen.size(), 4u);
    EXPECT_EQ(meldungen[0].schritt, "Proben ausschneiden");
    EXPECT_EQ(meldungen[0].anteil, 0.0);
    // The cutting's 0.15 is shared by two samples, so the first one brings 0.075.
    EXPECT_EQ(meldungen[1].anteil, 0.075);
    EXPECT_EQ(meldungen[2].anteil, 0.15);
    EXPECT_EQ(meldungen.back().schritt, "fertig");
    EXPECT_EQ(meldungen.back().anteil, 1.0);
    EXPECT_EQ(meldungen.back().punkte.size(), s.punkte.size());
    // Three reports for the cutting and one for the end make 4. Each level adds two samples and
    // its own result, so 4 levels give 4 + 3 × 4 = 16.
    EXPECT_EQ(meldungen.size(), 4 + 3 * s.punkte.size());
    // Progress may stand still but must not go back, even when the search tests more levels than
    // the share was planned for.
    for (std::size_t i = 1; i < meldungen.size(); ++i)
      EXPECT_LE(meldungen[i - 1].anteil, meldungen[i].anteil) << i;

    const Vollkodierung voll =
        voll_kodieren(ffmpeg, a.info, a.e, a.werkzeug.kann, s.q, o / (a.info.name + ".mkv"));
    const std::string bericht = "q " + std::to_string(s.q) + " after " +
                                std::to_string(s.punkte.size()) + " levels, VMAF " +
                                std::to_string(voll.vmaf) + ", " + std::to_string(s.bytes) +
                                " bytes predicted, " + std::to_string(voll.bytes) + " encoded";
    std::printf("%s %s, target %.0f: %s\n", a.info.name.c_str(), name(f.codec).data(), f.ziel,
                bericht.c_str());
    EXPECT_FALSE(s.zielVerfehlt) << bericht;
    // One point of tolerance, because the value was chosen on 12 of the 20 s and is checked here
    // on all of them.
    EXPECT_GE(voll.vmaf, f.ziel - 1) << bericht;
    // Not a measure of accuracy (the benchmark has that), only of the scaling.
    EXPECT_GT(s.bytes, voll.bytes / 3) << bericht;
    EXPECT_LT(s.bytes, voll.bytes * 3) << bericht;
  }
}

TEST(QualitaetSuchenEcht, WithoutLibvmafTheFormulasValueIsTestedOnce) {
  pruefung::Wachhund hund(280);
  const fs::path o = pruefung::test_ordner();
  Suchauftrag a;
  a.info = analyse(Fixtur::bewegt);
  a.e = x264_schnell();
  a.e.qualitaet = Ziel{93};
  // 2 to 9 s leaves a span of 7 s, too short for two samples of 6 s, so the whole of it becomes
  // one sample.
  a.e.start = 2;
  a.e.ende = 9;
  a.werkzeug = werkzeug(
      pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 120, pruefung::kodierer_speicher_mb()),
      false);
  a.ordner = o / "proben" / "j1";
  LaufGriff griff;
  std::vector<Stand> meldungen;
  const auto r = qualitaet_suchen(a, griff, [&](const Stand& s) { meldungen.push_back(s); });
  ASSERT_TRUE(r) << r.fehler();
  // 22 + (95 − 93) × 1.6 = 25.2; one sample of the whole 7 s.
  EXPECT_EQ(r.wert().q, 25);
  EXPECT_EQ(r.wert().ziel, 93);
  EXPECT_EQ(r.wert().proben, 1u);
  ASSERT_EQ(r.wert().punkte.size(), 1u);
  EXPECT_EQ(r.wert().punkte[0].q, 25);
  EXPECT_GT(r.wert().punkte[0].bytes, 0u);
  EXPECT_EQ(r.wert().punkte[0].vmaf, 0);
  // Without a measurement there is no verdict: the point is not ok, yet the target does not count
  // as missed either.
  EXPECT_FALSE(r.wert().punkte[0].ok || r.wert().zielVerfehlt);
  EXPECT_EQ(r.wert().bytes, r.wert().punkte[0].bytes);
  EXPECT_GT(r.wert().dauerSek, 0);
  // Cut, one sample of one level, the end; the point is the reply's only.
  ASSERT_EQ(meldungen.size(), 4u);
  // The only sample completes the cutting at once, so the progress goes straight to 0.15 without a
  // step between.
  EXPECT_EQ(meldungen[1].anteil, 0.15);
  EXPECT_EQ(meldungen[2].schritt, "Teste Stufe 25 – Probe 1/1");
  for (const Stand& s : meldungen) EXPECT_TRUE(s.punkte.empty());
}

TEST(QualitaetSuchenEcht, AFixedValueIsMeasuredOnceInTenBit) {
  VMAF_ERSATZ_NOETIG();
  pruefung::Wachhund hund(280);
  const fs::path o = pruefung::test_ordner();
  Suchauftrag a;
  a.info = analyse(Fixtur::bewegt);
  a.e = x264_schnell();
  a.e.codec = Codec::hevc;
  a.e.zehnBit = true;
  // A fixed value leaves nothing to search for: the level is tested as given, and the target in
  // the result is 0.
  a.e.qualitaet = Fest{27};
  a.e.ende = 8;
  a.werkzeug =
      werkzeug(pruefung::vmaf_werkzeug(o / "bin", 120, pruefung::kodierer_speicher_mb()), true);
  a.ordner = o / "proben" / "j1";
  LaufGriff griff;
  std::vector<Stand> meldungen;
  const auto r = qualitaet_suchen(a, griff, [&](const Stand& s) { meldungen.push_back(s); });
  ASSERT_TRUE(r) << r.fehler();
  EXPECT_EQ(r.wert().q, 27);
  EXPECT_EQ(r.wert().ziel, 0);
  ASSERT_EQ(r.wert().punkte.size(), 1u);
  const Punkt& p = r.wert().punkte[0];
  EXPECT_GT(p.vmaf, 80);
  // With a single point, the scores of the result are those of that point.
  EXPECT_EQ(r.wert().vmaf, p.vmaf);
  EXPECT_EQ(r.wert().vmafMin, p.vmafMin);
  // ok stays false in spite of a good score, since there is no target to meet; for the same reason
  // zielVerfehlt is false.
  EXPECT_FALSE(p.ok);
  EXPECT_FALSE(r.wert().zielVerfehlt);
  for (const Stand& s : meldungen) EXPECT_TRUE(s.punkte.empty());
  EXPECT_EQ(test::ordner_inhalt(a.ordner), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvik
