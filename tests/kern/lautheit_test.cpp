// The loudness measurement with Debian's ffmpeg on a generated three-track video: the values
// against ffmpeg's own meter summary, the fresh folder, a missing track, cancelling.

#include "kern/ton/messen.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "kern/ton/pegel.h"
#include "kern/zahlen_lesen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;

std::string lesen(const fs::path& datei) {
  std::ifstream ein(datei, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(ein), {});
}

std::vector<std::string> inhalt(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename());
  std::sort(namen.begin(), namen.end());
  return namen;
}

// The integrated loudness that ffmpeg's meter prints in its summary for one track of a file.
double summe_integriert(const fs::path& datei, int nr) {
  const auto a = pruefung::begrenzt_laufen(
      {"ffmpeg", "-nostdin", "-hide_banner", "-i", datei.string(), "-filter_complex",
       "[0:a:" + std::to_string(nr) + "]ebur128", "-f", "null", "-"},
      120, 2048);
  EXPECT_EQ(a.code, 0) << a.fehler;
  // The last summary: ffmpeg may set the graph up twice and print an empty one first.
  const std::size_t pos = a.fehler.rfind("    I:");
  if (pos == std::string::npos) return NAN;
  const std::size_t anfang = a.fehler.find_first_not_of(' ', pos + 6);
  const std::size_t ende = a.fehler.find(' ', anfang);
  return gleitzahl_lesen(a.fehler.substr(anfang, ende - anfang)).value_or(NAN);
}

class Lautheit : public ::testing::Test {
 protected:
  const fs::path o = pruefung::test_ordner();
  const fs::path ordner = o / "ton" / "j1-t";
  const fs::path pidliste = o / "pids";
  std::vector<Fortschritt> fortschritte;
  LaufGriff griff;

  // ffmpeg under limits; it notes its process id, and `vorher` runs in its current folder.
  fs::path ffmpeg(const std::string& vorher = "") const {
    return pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 120, pruefung::kodierer_speicher_mb(),
                                         "echo $$ >> '" + pidliste.string() + "'\n" + vorher);
  }

  static Info info_von(Fixtur f, double dauer) {
    Info info;
    info.pfad = fixtur(f).string();
    info.dauer = dauer;
    return info;
  }

  Ergebnis<std::vector<Messung>> messen(const fs::path& werkzeug, const Info& info,
                                        const std::vector<std::uint32_t>& nummern,
                                        const FortschrittMelder& melden = {}) {
    return lautheit_messen(ordner, werkzeug, info, nummern, griff, [&](const Fortschritt& f) {
      fortschritte.push_back(f);
      if (melden) melden(f);
    });
  }

  // Every ffmpeg that was started has been reaped.
  void kein_kind_uebrig() const {
    std::ifstream ein(pidliste);
    for (int pid; ein >> pid;) EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << pid;
  }
};

TEST(MessArgumente, OneChainAndOneNullOutputPerTrack) {
  EXPECT_EQ(mess_argumente("/v/a b.mkv", {0, 2}),
            (std::vector<std::string>{
                "-hide_banner",
                "-nostdin",
                "-y",
                "-nostats",
                "-progress",
                "pipe:1",
                "-vn",
                "-sn",
                "-dn",
                "-i",
                "/v/a b.mkv",
                "-filter_complex",
                "[0:a:0]aresample=48000,asetnsamples=n=4800:p=0,ebur128=metadata=1:peak=sample,"
                "ametadata=mode=print:file=pegel-0.txt[n0];"
                "[0:a:2]aresample=48000,asetnsamples=n=4800:p=0,ebur128=metadata=1:peak=sample,"
                "ametadata=mode=print:file=pegel-2.txt[n2]",
                "-map",
                "[n0]",
                "-f",
                "null",
                "-",
                "-map",
                "[n2]",
                "-f",
                "null",
                "-"}));
}

TEST_F(Lautheit, EveryTrackAsFfmpegsOwnMeterMeasuresIt) {
  pruefung::Wachhund hund(240);
  const fs::path datei = fixtur(Fixtur::drei_ton);
  // A relative source still names the same file although ffmpeg runs in the measurement folder.
  Info info = info_von(Fixtur::drei_ton, 8.0);
  info.pfad = fs::relative(datei).string();
  ASSERT_FALSE(fs::path(info.pfad).is_absolute());
  const auto messung = messen(ffmpeg(), info, {0, 1, 2});
  ASSERT_TRUE(messung) << messung.fehler();
  const std::vector<Messung>& m = messung.wert();
  ASSERT_EQ(m.size(), 3u);
  for (std::uint32_t nr = 0; nr < 3; ++nr) {
    EXPECT_EQ(m[nr].nr, nr);
    EXPECT_EQ(m[nr].sekunden.size(), 8u) << nr;
    EXPECT_NEAR(m[nr].integriert, summe_integriert(datei, static_cast<int>(nr)), 0.5) << nr;
  }
  // The tone: a peak of 1/8 of full scale; a whole second of it reads 3 dB below the peak and
  // 0.7 dB more below for the meter's weighting of 440 Hz; the meter's window reaches into each
  // pause, so no second is silent.
  EXPECT_NEAR(m[0].spitze, -18.06, 0.1);
  EXPECT_NEAR(m[0].sekunden[1], -21.76, 0.1);
  EXPECT_EQ(m[0].aktiv, 1.0f);
  EXPECT_GT(m[1].integriert, m[0].integriert + 3.0f);
  EXPECT_EQ(m[1].aktiv, 1.0f);
  EXPECT_EQ(m[2], (Messung{2, -70.0f, std::vector<float>(8, -70.0f), 0.0f, -120.0f}));

  ASSERT_FALSE(fortschritte.empty());
  EXPECT_EQ(fortschritte.back().anteil, 1.0);
  // The logs stay for the caller.
  EXPECT_EQ(inhalt(ordner),
            (std::vector<std::string>{"pegel-0.txt", "pegel-1.txt", "pegel-2.txt"}));

  // Results in the order asked for.
  const auto anders = messen(ffmpeg(), info_von(Fixtur::drei_ton, 8.0), {2, 0});
  ASSERT_TRUE(anders) << anders.fehler();
  EXPECT_EQ(anders.wert(), (std::vector<Messung>{m[2], m[0]}));
  kein_kind_uebrig();
}

TEST_F(Lautheit, StaleLogsAreGoneBeforeFfmpegStartsInTheFolder) {
  pruefung::Wachhund hund(240);
  fs::create_directories(ordner / "alt");
  std::ofstream(ordner / "pegel-0.txt") << "lavfi.r128.I=-5\n";
  std::ofstream(ordner / "pegel-1.txt") << "lavfi.r128.I=-5\n";
  const fs::path gesehen = o / "gesehen";
  const auto messung =
      messen(ffmpeg("ls -A > '" + gesehen.string() + "'\n"), info_von(Fixtur::drei_ton, 8.0), {0});
  ASSERT_TRUE(messung) << messung.fehler();
  EXPECT_EQ(lesen(gesehen), "");
  EXPECT_NEAR(messung.wert().at(0).integriert, -22.0, 1.0);
  EXPECT_EQ(inhalt(ordner), std::vector<std::string>{"pegel-0.txt"});
}

TEST_F(Lautheit, ATrackTheFileDoesNotHaveGivesFfmpegsLastLines) {
  pruefung::Wachhund hund(240);
  const auto messung = messen(ffmpeg(), info_von(Fixtur::drei_ton, 8.0), {0, 5});
  ASSERT_FALSE(messung);
  EXPECT_FALSE(messung.abgebrochen());
  const std::string& text = messung.fehler();
  EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_NE(text.find("matches no streams"), std::string::npos) << text;
  kein_kind_uebrig();
}

TEST_F(Lautheit, CancelledDuringTheRunOrBeforeIt) {
  pruefung::Wachhund hund(240);
  // At the input's own pace, so that the run takes the file's 20 seconds.
  const fs::path langsam = ffmpeg("set -- -re \"$@\"\n");
  const auto messung =
      messen(langsam, info_von(Fixtur::lang, 20.0), {0}, [&](const Fortschritt& f) {
        if (f.anteil > 0.0 && f.anteil < 1.0) lauf_abbrechen(griff);
      });
  EXPECT_TRUE(messung.abgebrochen());
  EXPECT_EQ(messung.fehler(), "abgebrochen");
  ASSERT_FALSE(fortschritte.empty());
  EXPECT_LT(fortschritte.back().anteil, 1.0);
  kein_kind_uebrig();

  fs::remove(pidliste);
  const auto vorher = messen(langsam, info_von(Fixtur::lang, 20.0), {0});
  EXPECT_TRUE(vorher.abgebrochen());
  EXPECT_EQ(vorher.fehler(), "abgebrochen");
  EXPECT_FALSE(fs::exists(pidliste));
}

TEST_F(Lautheit, AFolderThatCannotBeMadeGivesTheSystemsTextAlone) {
  std::ofstream(o / "datei") << "x";
  const auto messung = lautheit_messen(o / "datei" / "j1-t", ffmpeg(),
                                       info_von(Fixtur::drei_ton, 8.0), {0}, griff, {});
  ASSERT_FALSE(messung);
  EXPECT_EQ(messung.fehler(), "Not a directory");
  EXPECT_FALSE(fs::exists(pidliste));
}

}  // namespace
}  // namespace zarvik
