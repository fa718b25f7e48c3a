/*
 * Checks how an ffmpeg and ffprobe pair is found, how ffmpeg's listings and version line are read,
 * and how the abilities of a build are established. The search tests lay out small executables in
 * a test folder and narrow PATH. The ability tests run once with the installed ffmpeg and
 * otherwise with shell scripts, most of which log their calls, so that both the resulting flags
 * and the exact order of the calls can be compared. PATH belongs to the whole process, so it is
 * changed through a scope object.
 */
#include "kern/werkzeuge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "kern/plattform/prozess.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"  // Sprache

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::skript_schreiben;

// The probe as `umgebung` runs it, with the product's time limits and a handle of its own.
Ergebnis<Werkzeug> geprueft(const fs::path& ffmpeg, const fs::path& ffprobe,
                            const Fristen& fristen = {}) {
  LaufGriff griff;
  return faehigkeiten_pruefen(ffmpeg, ffprobe, griff, fristen);
}

// Sets PATH for one test and puts the old value back.
class Suchpfad {
 public:
  explicit Suchpfad(std::optional<std::string> wert) {
    // The value is copied at once, because the setenv or unsetenv below may invalidate the pointer
    // from getenv.
    if (const char* alt = std::getenv("PATH")) alt_ = alt;
    if (wert) {
      setenv("PATH", wert->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  ~Suchpfad() {
    if (alt_) setenv("PATH", alt_->c_str(), 1);
  }

 private:
  std::optional<std::string> alt_;
};

// A bare shebang line is enough: the search tests are about executable files being found, not
// about what they print.
fs::path programm(const fs::path& pfad) {
  return skript_schreiben(pfad, "#!/bin/sh\n");
}

TEST(WerkzeugeFinden, FirstFolderWithBothTools) {
  const fs::path b = pruefung::test_ordner();
  Suchpfad ohne_pfad(std::nullopt);
  EXPECT_EQ(werkzeuge_finden(b), std::nullopt);

  // bin gets ffmpeg alone and must be passed over: the two tools have to come from one folder and
  // are not mixed.
  programm(b / "ffmpeg" / "bin" / "ffmpeg");
  programm(b / "ffmpeg" / "ffmpeg");
  programm(b / "ffmpeg" / "ffprobe");
  const auto gefunden = werkzeuge_finden(b);
  ASSERT_TRUE(gefunden);
  EXPECT_EQ(gefunden->first, b / "ffmpeg" / "ffmpeg");
  EXPECT_EQ(gefunden->second, b / "ffmpeg" / "ffprobe");

  // A folder named like the tool, or a file that cannot be executed, is no find.
  fs::create_directories(b / "ffmpeg" / "bin" / "ffprobe");
  EXPECT_EQ(werkzeuge_finden(b)->first, b / "ffmpeg" / "ffmpeg");
  fs::remove(b / "ffmpeg" / "bin" / "ffprobe");
  // A file written through a stream gets no execute permission, so bin is still incomplete.
  std::ofstream(b / "ffmpeg" / "bin" / "ffprobe") << "kein Programm";
  EXPECT_EQ(werkzeuge_finden(b)->first, b / "ffmpeg" / "ffmpeg");

  // Links are followed.
  fs::remove(b / "ffmpeg" / "bin" / "ffprobe");
  fs::create_symlink(b / "ffmpeg" / "ffprobe", b / "ffmpeg" / "bin" / "ffprobe");
  // With the link in place bin holds both tools and now wins, so it is searched before the folder
  // above it.
  EXPECT_EQ(werkzeuge_finden(b)->first, b / "ffmpeg" / "bin" / "ffmpeg");
}

TEST(WerkzeugeFinden, TheBaseBeforePathAndPathInOrder) {
  const fs::path o = pruefung::test_ordner();
  const fs::path basis = o / "basis", a = o / "a", c = o / "c";
  for (const fs::path& ordner : {a, c}) {
    programm(ordner / "ffmpeg");
    programm(ordner / "ffprobe");
  }
  fs::create_directories(basis);
  {
    // The entries in turn: two empty ones, a folder that does not exist, c, an empty one, a and a
    // last empty one. The first that holds both tools is c, although a has them too.
    Suchpfad pfad("::" + o.string() + "/leer:" + c.string() + "::" + a.string() + ":");
    EXPECT_EQ(werkzeuge_finden(basis)->first, c / "ffmpeg");
  }
  programm(basis / "ffmpeg");
  programm(basis / "ffprobe");
  // The inner block has ended, so this object saves the PATH from before the test and not the one
  // set there.
  Suchpfad pfad(a.string());
  // Folder a on PATH has both tools as well, so the result shows that the base comes first.
  EXPECT_EQ(werkzeuge_finden(basis)->first, basis / "ffmpeg");
}

TEST(ListeEnthaelt, TheSecondWordNamesTheEntry) {
  // The sample mixes line ends, tabs and Unicode spaces, since they must all separate words.
  const std::string liste =
      "Encoders:\n"
      " V..... = Video\n"
      " ------\n"
      " V....D libx264              libx264 H.264 / AVC (codec h264)\r\n"
      "\tV..... \t libsvtav1  SVT-AV1\n"
      "  A.....\xE3\x80\x80opus\xE2\x80\x83Opus\n"  // ideographic and em space
      " hevc_nvenc\n"
      "libx265 V..... x265";
  struct Fall {
    const char* name;
    bool gelistet;
  };
  // "=" is found because the legend line is read like an entry. H.264 is a later word and libx26
  // just the beginning of one, so neither matches. The empty name must not match a line that has
  // no second word.
  const Fall faelle[] = {
      {"libx264", true},     {"libsvtav1", true}, {"opus", true}, {"=", true},
      {"hevc_nvenc", false},  // first word only
      {"libx265", false},     // first word, the second is something else
      {"H.264", false},      {"libx26", false},   {"", false},    {"Encoders:", false},
  };
  for (const Fall& f : faelle) EXPECT_EQ(liste_enthaelt(liste, f.name), f.gelistet) << f.name;
  EXPECT_FALSE(liste_enthaelt("", "libx264"));
}

TEST(VersionText, FromTheFirstLine) {
  struct Fall {
    const char *ausgabe, *version;
  };
  const Fall faelle[] = {
      {"ffmpeg version 7.1 Copyright (c) 2000-2024 the FFmpeg developers\nbuilt with gcc", "7.1"},
      {"ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026\n", "5.1.9-0+deb12u1"},
      {"ffmpeg version N-118000-g1234 zarvik build for tests\r\nrest",
       "N-118000-g1234 zarvik build for tests"},
      {"ffmpeg version  Copyright", ""},
      {"eigenes ffmpeg version 2 Copyright x", "eigenes 2"},
      {"\nffmpeg version 7.1 Copyright", ""},
      {"", ""},
      {"ffmpeg version 7\xFF Copyright", "7\xEF\xBF\xBD"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(version_text(f.ausgabe), f.version) << f.ausgabe;
}

// Debian's ffmpeg 5.1 on this machine: the processor encoders and zscale, no NVENC, no libvmaf.
TEST(FaehigkeitenPruefen, DebiansFfmpeg) {
  pruefung::Wachhund hund(240);
  const fs::path o = pruefung::test_ordner();
  const fs::path ffmpeg = pruefung::begrenztes_werkzeug(o, "ffmpeg");
  const auto werkzeug = geprueft(ffmpeg, o / "ffprobe");
  ASSERT_TRUE(werkzeug) << werkzeug.fehler();
  const Werkzeug& w = werkzeug.wert();
  EXPECT_EQ(w.ffmpeg, ffmpeg);
  EXPECT_EQ(w.ffprobe, o / "ffprobe");
  EXPECT_TRUE(w.version.starts_with("5.1")) << w.version;
  EXPECT_TRUE(w.kann.svtav1);
  EXPECT_TRUE(w.kann.x265);
  EXPECT_TRUE(w.kann.x264);
  EXPECT_TRUE(w.kann.zscale);
  EXPECT_FALSE(w.kann.vmaf);
  EXPECT_FALSE(w.kann.av1Nvenc);
  EXPECT_FALSE(w.kann.hevcNvenc);
  EXPECT_FALSE(w.kann.h264Nvenc);
  EXPECT_FALSE(w.kann.nvenc10bit);
  EXPECT_FALSE(w.kann.av1NvencBframes);
}

// The parts are joined and compared as text with the script's log, so the blank at the end of
// `test` and the one at the start of `ende` count. ffmpeg makes the input itself, 0.34 s at 30
// pictures a second or about ten pictures, and the null output writes no file.
const std::string test = "-hide_banner -loglevel error -f lavfi -i testsrc2=s=320x240:r=30:d=0.34 ";
const std::string ende = " -f null -";
const std::string av1 = "-c:v av1_nvenc", hevc = "-c:v hevc_nvenc", h264 = "-c:v h264_nvenc";
// p010le is a ten-bit format, so this and the next line test ten-bit encoding apart from the plain
// test of the same encoder.
const std::string av1_10 = "-pix_fmt p010le -c:v av1_nvenc";
const std::string hevc_10 = "-pix_fmt p010le -c:v hevc_nvenc -profile:v main10";
const std::string av1_bf = "-c:v av1_nvenc -bf 3 -b_ref_mode middle";
const std::string svt = "-c:v libsvtav1 -preset 12";
const std::string x265 = "-c:v libx265 -preset ultrafast -x265-params log-level=none";
const std::string x264 = "-c:v libx264 -preset ultrafast";
const std::vector<std::string> alle_encoder = {" V....D av1_nvenc   NVIDIA NVENC av1",
                                               " V....D hevc_nvenc  NVIDIA NVENC hevc",
                                               " V....D h264_nvenc  NVIDIA NVENC H.264",
                                               " V..... libsvtav1   SVT-AV1",
                                               " V....D libx265     x265",
                                               " V....D libx264     x264"};

std::string test_aufruf(const std::string& encoder) {
  return test + encoder + ende;
}

// A stand-in ffmpeg that logs every call: it lists the given encoders and filters and passes
// exactly the test encodes whose encoder arguments are listed. Shell built-ins only, so that
// PATH can be narrowed for the nvidia-smi cases.
class GeskripteteFaehigkeiten : public ::testing::Test {
 protected:
  void SetUp() override { ordner_ = pruefung::test_ordner(); }

  // Writes the script and returns its path. The texts are put between single quotes in the shell
  // code, so they must not contain one themselves.
  fs::path ffmpeg(const std::vector<std::string>& encoder, const std::vector<std::string>& filter,
                  const std::vector<std::string>& gelingt,
                  const std::string& version = "ffmpeg version 7.1 Copyright (c) the developers",
                  const std::string& haengt = "") {
    const auto zeilen = [](const std::vector<std::string>& liste) {
      std::string aus;
      for (const std::string& z : liste) aus += " '" + z + "'";
      return aus;
    };
    // Logged before the case is chosen, so calls that fail or hang are in the log too. The log is
    // appended to over the whole test.
    std::string s = "#!/bin/sh\necho \"$*\" >> '" + log().string() + "'\n";
    // The call `haengt` sleeps until it is killed, like a wedged driver.
    if (!haengt.empty()) s += "[ \"$*\" = '" + haengt + "' ] && exec /bin/sleep 600\n";
    s += "case \"$*\" in\n";
    s += "  -version) printf '%s\\n' '" + version + "' 'built with gcc'; exit 0;;\n";
    s += "  '-hide_banner -encoders') printf '%s\\n' ' ------'" + zeilen(encoder) + "; exit 0;;\n";
    s += "  '-hide_banner -filters') printf '%s\\n' ' ------'" + zeilen(filter) + "; exit 0;;\n";
    // Quoted patterns are compared literally: one different argument leads to the exit 1 at the
    // end, which looks like a failed encode.
    for (const std::string& g : gelingt) s += "  '" + test_aufruf(g) + "') exit 0;;\n";
    s += "esac\nexit 1\n";
    return skript_schreiben(ordner_ / "ffmpeg", s);
  }

  fs::path log() const { return ordner_ / "aufrufe.log"; }

  // If the script was not started there is no log; the file does not open and the list is empty.
  // The test of the cancelled check relies on that.
  std::vector<std::string> aufrufe() const {
    std::vector<std::string> aus;
    std::ifstream datei(log());
    for (std::string z; std::getline(datei, z);) aus.push_back(z);
    return aus;
  }

  // These tests write no ffprobe; its path is just passed along. A failed check is recorded and a
  // default value returned, so the caller can go on.
  Werkzeug pruefen(const fs::path& ffmpeg) {
    auto w = geprueft(ffmpeg, ordner_ / "ffprobe");
    EXPECT_TRUE(w) << w.fehler();
    return w ? w.wert() : Werkzeug{};
  }

  fs::path ordner_;
};

// The three queries come first, then the test encodes in the given order. Comparing the whole log
// also catches a call too many.
std::vector<std::string> erwartet(const std::vector<std::string>& tests) {
  std::vector<std::string> aus = {"-version", "-hide_banner -encoders", "-hide_banner -filters"};
  for (const std::string& t : tests) aus.push_back(test_aufruf(t));
  return aus;
}

// av1_nvenc is listed but its test encode fails. Its ten-bit and B-frame tests are then left out,
// and ten bits are tested with HEVC, which passes.
TEST_F(GeskripteteFaehigkeiten, Av1CardlessBuildFallsBackToHevcMain10) {
  const Werkzeug w = pruefen(
      ffmpeg(alle_encoder, {" ... zscale  V->V  zimg"}, {hevc, h264, hevc_10, svt, x265, x264}));
  EXPECT_EQ(aufrufe(), erwartet({av1, hevc, h264, hevc_10, svt, x265, x264}));
  EXPECT_EQ(w.version, "7.1");
  // The values in order: NVENC for AV1, HEVC and H.264, ten bits, B-frames with AV1, then SVT-AV1,
  // x265, x264, libvmaf, zscale and the card's name.
  EXPECT_EQ(w.kann, (Kann{false, true, true, true, false, true, true, true, false, true, ""}));
}

// One ten-bit flag serves both codecs, so the pass with AV1 settles it: hevc_10 would succeed as
// well but is not called.
TEST_F(GeskripteteFaehigkeiten, Av1TenBitPassSkipsTheHevcTest) {
  const Werkzeug w =
      pruefen(ffmpeg(alle_encoder, {}, {av1, hevc, h264, av1_10, hevc_10, av1_bf, x264}));
  EXPECT_EQ(aufrufe(), erwartet({av1, hevc, h264, av1_10, av1_bf, svt, x265, x264}));
  EXPECT_EQ(w.kann, (Kann{true, true, true, true, true, false, false, true, false, false, ""}));
}

// The failed ten-bit test does not hold back the B-frame test, which depends on the plain AV1
// test.
TEST_F(GeskripteteFaehigkeiten, Av1TenBitFailureTriesHevcMain10) {
  const Werkzeug w = pruefen(ffmpeg(alle_encoder, {}, {av1, hevc}));
  EXPECT_EQ(aufrufe(), erwartet({av1, hevc, h264, av1_10, hevc_10, av1_bf, svt, x265, x264}));
  EXPECT_EQ(w.kann, (Kann{true, true, false, false, false, false, false, false, false, false, ""}));
}

// The encodes with x265 and av1 would pass but are not run: av1_nvenc is missing from the listing,
// and the libx265 line has the name as its first word. The two filters get their flags from the
// listing without a run.
TEST_F(GeskripteteFaehigkeiten, OnlyListedEncodersAreTried) {
  const Werkzeug w =
      pruefen(ffmpeg({" V....D libx264 x264", "libx265 V..... x265"},
                     {" ... libvmaf VV->V VMAF", " ... zscale V->V"}, {x264, x265, av1}));
  EXPECT_EQ(aufrufe(), erwartet({x264}));
  EXPECT_EQ(w.kann, (Kann{false, false, false, false, false, false, false, true, true, true, ""}));
}

// Exit code 0 with empty output is an accepted answer: the check succeeds, with no version and no
// abilities.
TEST_F(GeskripteteFaehigkeiten, ABuildThatPrintsNothing) {
  const Werkzeug w = pruefen(skript_schreiben(ordner_ / "ffmpeg", "#!/bin/sh\nexit 0\n"));
  EXPECT_EQ(w.version, "");
  EXPECT_EQ(w.kann, Kann{});
}

TEST_F(GeskripteteFaehigkeiten, AHungTestEncodeFailsAndAHungVersionRunOrListingFailsTheCheck) {
  pruefung::Wachhund hund(120);
  using std::chrono::milliseconds;
  const Fristen kurz{milliseconds(300), milliseconds(300), milliseconds(300), milliseconds(300)};
  const std::vector<std::string> beide = {" V....D libx265     x265", " V....D libx264     x264"};
  const std::string version = "ffmpeg version 7.1 Copyright";
  // The hung x264 encode is stopped after 300 ms and counts as failed. x265 keeps its flag and the
  // check as a whole succeeds.
  auto w = geprueft(ffmpeg(beide, {}, {x265, x264}, version, test_aufruf(x264)),
                    ordner_ / "ffprobe", kurz);
  ASSERT_TRUE(w) << w.fehler();
  EXPECT_TRUE(w.wert().kann.x265);
  EXPECT_FALSE(w.wert().kann.x264);
  for (const char* haengt : {"-version", "-hide_banner -encoders", "-hide_banner -filters"}) {
    for (const bool en : {false, true}) {
      pruefung::Sprache sprache(en);
      w = geprueft(ffmpeg(beide, {}, {x265, x264}, version, haengt), ordner_ / "ffprobe", kurz);
      ASSERT_FALSE(w) << haengt;
      // The limit of 300 ms is reported as 1 s, not as 0.
      EXPECT_EQ(w.fehler(), en ? "ffmpeg did not answer within 1 s and was stopped."
                               : "ffmpeg hat in 1 s nicht geantwortet und wurde beendet.");
    }
  }
}

// The handle is cancelled beforehand, so not even -version is run.
TEST_F(GeskripteteFaehigkeiten, ACancelledCheckStartsNothingAndFails) {
  LaufGriff griff;
  lauf_abbrechen(griff);
  const auto w =
      faehigkeiten_pruefen(ffmpeg(alle_encoder, {}, {x264}), ordner_ / "ffprobe", griff, Fristen{});
  ASSERT_FALSE(w);
  EXPECT_EQ(w.fehler(), "abgebrochen");
  EXPECT_TRUE(w.abgebrochen());
  EXPECT_EQ(aufrufe(), std::vector<std::string>{});
}

TEST_F(GeskripteteFaehigkeiten, AnFfmpegThatDoesNotStart) {
  // The system's wording is fetched at run time and not spelled out; the language flag changes
  // just the words before it.
  const std::string text = plattform::systemfehler_text(ENOENT);
  for (bool en : {false, true}) {
    pruefung::Sprache sprache(en);
    const auto w = geprueft(ordner_ / "fehlt", ordner_ / "ffprobe");
    ASSERT_FALSE(w);
    EXPECT_EQ(w.fehler(), (en ? "ffmpeg won’t start: " : "ffmpeg startet nicht: ") + text);
  }
}

TEST_F(GeskripteteFaehigkeiten, GraphicsCardFromNvidiaSmi) {
  const fs::path ff = ffmpeg({" V....D h264_nvenc NVENC"}, {}, {h264});
  const fs::path werkzeuge = ordner_ / "werkzeuge";
  // PATH will hold this folder alone, so a real nvidia-smi installed elsewhere on the machine
  // cannot answer.
  fs::create_directories(werkzeuge);
  struct Fall {
    const char* skript;  // nullptr: no nvidia-smi on PATH
    const char* karte;
  };
  // The first line is taken and trimmed, so with two cards the first one's name is used. Output
  // that comes with exit code 9 is ignored, and text on the error stream is not taken for a name.
  const Fall faelle[] = {
      {"printf '  NVIDIA GeForce RTX 4070 \\r\\n'", "NVIDIA GeForce RTX 4070"},
      {"printf 'NVIDIA RTX A4000\\nNVIDIA GeForce GTX 1080\\n'", "NVIDIA RTX A4000"},
      {"echo 'NVIDIA-SMI has failed'; exit 9", ""},
      {"echo 'hinweis' >&2", ""},
      {nullptr, ""},
  };
  for (const Fall& f : faelle) {
    // Removing a file that does not exist is no error, as in the first case.
    fs::remove(werkzeuge / "nvidia-smi");
    if (f.skript) {
      // Only the probe's own query gets an answer.
      skript_schreiben(werkzeuge / "nvidia-smi",
                       std::string("#!/bin/sh\n[ \"$*\" = '--query-gpu=name --format=csv,noheader' "
                                   "] || exit 2\n") +
                           f.skript + "\n");
    }
    Suchpfad pfad(werkzeuge.string());
    const Werkzeug w = pruefen(ff);
    EXPECT_EQ(w.kann.grafikkarte, f.karte) << (f.skript ? f.skript : "none");
    EXPECT_TRUE(w.kann.h264Nvenc) << "the NVENC flags come from the tests alone";
  }
}

}  // namespace
}  // namespace zarvik
