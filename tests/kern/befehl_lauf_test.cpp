// The built argument lists run on Debian's ffmpeg; ffprobe checks what they wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "kern/befehl/befehl.h"
#include "kern/befehl/regeln.h"
#include "kern/codec.h"
#include "kern/zahlen_lesen.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using Liste = std::vector<std::string>;
using pruefung::Fixtur;
using pruefung::fixtur;
using pruefung::tonspur;

// Time limit in seconds for runs through the ffmpeg helper. A run that reaches it is killed and
// reports exit code -1, so a hang shows up as a failed code check.
constexpr int sekunden = 120;

// Puts the program name in front, because the builders return only the arguments after it. The
// exit code is left to the caller: most tests demand 0, but the NVENC test needs the failure and
// its error text.
pruefung::Ausgang ffmpeg(const Liste& args) {
  Liste argv = {"ffmpeg"};
  argv.insert(argv.end(), args.begin(), args.end());
  return pruefung::begrenzt_laufen(argv, sekunden, pruefung::kodierer_speicher_mb());
}

nlohmann::json proben(const fs::path& datei) {
  // -count_frames makes ffprobe decode the streams, and that is what fills nb_read_frames. Without
  // it the frame counts below would be compared with an empty default.
  const auto a =
      pruefung::begrenzt_laufen({"ffprobe", "-v", "error", "-count_frames", "-show_streams",
                                 "-show_format", "-of", "json", datei.string()},
                                60, 1024);
  // EXPECT rather than ASSERT, because ASSERT only works in functions that return void. The test
  // goes on after a failed probe.
  EXPECT_EQ(a.code, 0) << a.fehler;
  // With exceptions switched off, output that is not JSON gives a discarded value here instead of
  // a throw from the parser.
  return nlohmann::json::parse(a.aus, nullptr, false);
}

// Keeps ffprobe's stream order, so index 0 is the first stream of that kind in the file. Callers
// assert the size before they index, because an empty result has no element 0.
std::vector<nlohmann::json> streams(const nlohmann::json& probe, const std::string& art) {
  std::vector<nlohmann::json> aus;
  for (const auto& s : probe.value("streams", nlohmann::json::array()))
    if (s.value("codec_type", "") == art) aus.push_back(s);
  return aus;
}

// ffprobe writes durations as strings. An absent or unreadable one becomes 0, which then fails the
// length checks. Matroska streams usually carry no duration field of their own, so for them only
// the container's duration is of use.
double dauer(const nlohmann::json& j) {
  return gleitzahl_lesen(j.value("duration", "0")).value_or(0.0);
}

// The facts of the fixture "zwei_ton", as the analysis would report them.
Info zwei_ton() {
  // These facts are written by hand and must agree with the file the fixture makes: the command is
  // built from them, not from the file itself.
  Info i = pruefung::quelle(320, 240, 25, 3);
  i.pfad = fixtur(Fixtur::zwei_ton).string();
  i.name = "zwei-ton.mkv";
  i.ton = {tonspur(0, "aac", 1, 96, "Mikrofon"), tonspur(1, "aac", 2, 96, "Spiel und Musik")};
  return i;
}

// Processor settings with gruendlichkeit lowered to 1. The tests that use it look at formats,
// sizes, lengths and tags, not at how good the picture is.
Einstellungen schnell(Codec codec) {
  Einstellungen e = pruefung::einstellungen(codec, Geraet::cpu);
  e.gruendlichkeit = 1;
  return e;
}

// The caller states the clip's size, length and sound, and nothing here compares them with the
// file. They have to match the fixture's description, or the join is planned for another clip.
Clip clip_von(Fixtur f, std::uint32_t breite, std::uint32_t hoehe, double laenge, bool ton) {
  Clip c = pruefung::clip(fixtur(f).string(), laenge, ton);
  c.breite = breite;
  c.hoehe = hoehe;
  return c;
}

// Runs one trimmed encode per codec and checks codec, pixel format, sound tracks and frame count
// of the result.
TEST(BefehlLauf, EachProcessorEncoder) {
  struct Fall {
    Codec codec;
    const char* name;
    const char* pix_fmt;
  };
  // The same source goes in each time, yet H.264 is expected in 8 bits and the other two in 10
  // bits. The settings are not changed for this, so the choice has to come from the codec.
  const Fall faelle[] = {{Codec::h264, "h264", "yuv420p"},
                         {Codec::hevc, "hevc", "yuv420p10le"},
                         {Codec::av1, "av1", "yuv420p10le"}};
  const fs::path ordner = pruefung::test_ordner();
  for (const Fall& f : faelle) {
    Einstellungen e = schnell(f.codec);
    e.behaelter = Behaelter::mkv;
    e.start = 0.5;
    e.ende = 2.5;
    const Info info = zwei_ton();
    // The cut has to be valid for this source before a command is built from it: 0.5 to 2.5 lies
    // within the 3 seconds.
    ASSERT_TRUE(spanne_pruefen(info, e).ok());
    // The encode writes under a name that does not end in the container's extension.
    const fs::path aus = ordner / (std::string(f.name) + ".mkv.teil");
    // ffmpeg picks a container by file extension, and .teil names none. The run can only succeed
    // if the argument list states the format itself.
    const auto lauf = ffmpeg(befehl_fuer_auftrag(info, e, Kann{}, 35, aus.string()));
    ASSERT_EQ(lauf.code, 0) << f.name << ": " << lauf.fehler;
    // ffmpeg ends its machine-readable progress with this line. Finding it on standard output
    // shows that the list turns progress on and sends it there, apart from the error text.
    EXPECT_NE(lauf.aus.find("progress=end"), std::string::npos);
    const auto probe = proben(aus);
    const auto bild = streams(probe, "video");
    ASSERT_EQ(bild.size(), 1u) << f.name;
    EXPECT_EQ(bild[0].value("codec_name", ""), f.name);
    EXPECT_EQ(bild[0].value("pix_fmt", ""), f.pix_fmt) << f.name;
    const auto ton = streams(probe, "audio");
    ASSERT_EQ(ton.size(), 2u) << f.name;
    EXPECT_EQ(ton[0].value("codec_name", ""), "aac");
    // The first of the two kept tracks must carry the default flag, so that players pick it.
    EXPECT_EQ(ton[0]["disposition"].value("default", 0), 1);
    // Two seconds of picture. (Copied audio starts at the keyframe before the seek point, so
    // the file itself may run longer.)
    EXPECT_EQ(bild[0].value("nb_read_frames", ""), "50") << f.name;
  }
}

// Applies three filters at once to a 720x576 interlaced source: deinterlacing, a height limit of
// 240 and a rate limit of 12.
TEST(BefehlLauf, FiltersScaleRateAndDeinterlace) {
  Info info = pruefung::quelle(720, 576, 25, 2);
  info.pfad = fixtur(Fixtur::interlaced).string();
  info.interlaced = true;
  Einstellungen e = schnell(Codec::h264);
  e.hoeheMax = 240;
  e.fpsMax = 12;
  const fs::path aus = pruefung::test_ordner() / "klein.mp4";
  const auto lauf = ffmpeg(befehl_fuer_auftrag(info, e, Kann{}, 30, aus.string()));
  ASSERT_EQ(lauf.code, 0) << lauf.fehler;
  const auto bild = streams(proben(aus), "video");
  ASSERT_EQ(bild.size(), 1u);
  // The width follows the height: 720 * 240 / 576 = 300.
  EXPECT_EQ(bild[0].value("width", 0), 300);
  EXPECT_EQ(bild[0].value("height", 0), 240);
  EXPECT_EQ(bild[0].value("r_frame_rate", ""), "12/1");
  // The default value lets a stream without a field_order entry pass; only a reported interlaced
  // order fails.
  EXPECT_EQ(bild[0].value("field_order", "progressive"), "progressive");
  // No sound track is listed in info, so none may appear in the output.
  EXPECT_TRUE(streams(proben(aus), "audio").empty());
}

// Turns a BT.2020 / PQ source into SDR and checks that the output is tagged as BT.709, not with
// the source's tags.
TEST(BefehlLauf, ToneMapsHdrWithZscale) {
  Info info = pruefung::quelle(320, 240, 25, 2);
  info.pfad = fixtur(Fixtur::hdr).string();
  info.vcodec = "hevc";
  info.hdr = true;
  info.farbePrim = "bt2020";
  info.farbeTrc = "smpte2084";
  info.farbeMatrix = "bt2020nc";
  Einstellungen e = schnell(Codec::hevc);
  e.hdrZuSdr = true;
  Kann kann;
  // Tells the builder that the zscale filter can be used; the other tests pass an empty Kann.
  kann.zscale = true;
  const fs::path aus = pruefung::test_ordner() / "sdr.mp4";
  const auto lauf = ffmpeg(befehl_fuer_auftrag(info, e, kann, 30, aus.string()));
  ASSERT_EQ(lauf.code, 0) << lauf.fehler;
  const auto bild = streams(proben(aus), "video");
  ASSERT_EQ(bild.size(), 1u);
  EXPECT_EQ(bild[0].value("color_transfer", ""), "bt709");
  EXPECT_EQ(bild[0].value("color_primaries", ""), "bt709");
  EXPECT_EQ(bild[0].value("pix_fmt", ""), "yuv420p10le");
  // ffmpeg tags HEVC in MP4 as hev1 unless told otherwise, and Apple's players want hvc1, so the
  // list has to ask for it.
  EXPECT_EQ(bild[0].value("codec_tag_string", ""), "hvc1");
}

// Joins clips of other sizes and rates to the main part. The output takes the main part's 320x240
// at 25 fps, not the intro's 640x360 at 30 or the outro's portrait format.
TEST(BefehlLauf, JoinsIntroMainAndOutro) {
  struct Fall {
    std::optional<double> start, ende;
    std::vector<std::int32_t> spuren;
    double laenge;  // intro + main part + outro
  };
  // The lengths add up to 5.5 s for the whole main part and 3.5 s when it is cut to the second
  // between 1.0 and 2.0.
  const Fall faelle[] = {
      {std::nullopt, std::nullopt, {}, 1.0 + 3.0 + 1.5},
      {1.0, 2.0, {-1}, 1.0 + 1.0 + 1.5},  // trimmed, no track kept: silence
  };
  const fs::path ordner = pruefung::test_ordner();
  int n = 0;
  for (const Fall& f : faelle) {
    const Info info = zwei_ton();
    Einstellungen e = schnell(Codec::h264);
    e.start = f.start;
    e.ende = f.ende;
    e.ton.spuren = f.spuren;
    e.intro = clip_von(Fixtur::clip_breit, 640, 360, 1.0, true);
    // This clip has no sound, so silence has to fill its 1.5 s, or the sound stream ends before
    // the picture.
    e.outro = clip_von(Fixtur::clip_stumm, 240, 320, 1.5, false);
    ASSERT_TRUE(spanne_pruefen(info, e).ok());
    EXPECT_DOUBLE_EQ(ausgabe_dauer(info, e), f.laenge);
    const fs::path aus = ordner / ("verbunden-" + std::to_string(n++) + ".mp4");
    const auto lauf = ffmpeg(befehl_fuer_auftrag(info, e, Kann{}, 30, aus.string()));
    ASSERT_EQ(lauf.code, 0) << lauf.fehler;
    const auto probe = proben(aus);
    const auto bild = streams(probe, "video");
    const auto ton = streams(probe, "audio");
    ASSERT_EQ(bild.size(), 1u);
    // One sound stream in both cases: two source tracks are mixed down, and with no track kept
    // there is still a stream to carry the intro's sound.
    ASSERT_EQ(ton.size(), 1u);
    EXPECT_EQ(bild[0].value("width", 0), 320);
    EXPECT_EQ(bild[0].value("height", 0), 240);
    EXPECT_EQ(bild[0].value("r_frame_rate", ""), "25/1");
    EXPECT_EQ(ton[0].value("codec_name", ""), "aac");
    EXPECT_EQ(ton[0].value("channels", 0), 2);
    // Container, picture and sound are measured separately, because the container's length follows
    // its longest stream and would hide a shorter one.
    EXPECT_NEAR(dauer(probe["format"]), f.laenge, 0.1);
    EXPECT_NEAR(dauer(bild[0]), f.laenge, 0.1);
    EXPECT_NEAR(dauer(ton[0]), f.laenge, 0.1);
  }
}

// A source whose average rate is not its nominal one, joined with an intro: ffmpeg used to
// duplicate frames without end. Now the run ends under its time limit with the planned length.
TEST(BefehlLauf, JoinsOfVaryingRateSourcesHaveThePlannedLength) {
  struct Fall {
    Fixtur f;
    double fps;  // the average rate as the analysis reports it
    bool vfr;
    double laenge;
  };
  // First source: 90 nominal frames less the dropped one are 89 in 3 s, so 89/3. Second: 60 frames
  // at 30 fps and 30 at 15 fps make 90 frames in 119/30 s, so 90 * 30 / 119 = 2700/119.
  const Fall faelle[] = {{Fixtur::bild_fehlt, 89.0 / 3, false, 3.0},
                         {Fixtur::bildrate_vfr, 2700.0 / 119, true, 119.0 / 30}};
  const fs::path ordner = pruefung::test_ordner();
  int n = 0;
  for (const Fall& f : faelle) {
    for (const Behaelter behaelter : {Behaelter::mp4, Behaelter::mkv}) {
      SCOPED_TRACE(std::string(name(behaelter)) + " " + std::to_string(f.fps));
      Info info = pruefung::quelle(320, 240, f.fps, f.laenge);
      info.pfad = fixtur(f.f).string();
      info.vfr = f.vfr;
      info.ton = {tonspur(0, "aac", 2, 128)};
      Einstellungen e = schnell(Codec::h264);
      e.behaelter = behaelter;
      e.intro = clip_von(Fixtur::clip_breit, 640, 360, 1.0, true);
      const double geplant = ausgabe_dauer(info, e);
      const fs::path aus = ordner / ("rate-" + std::to_string(n++) + ".teil");
      // Calls the runner directly instead of the ffmpeg helper, to set a shorter limit of 60 s.
      const auto lauf = pruefung::begrenzt_laufen(
          [&] {
            Liste argv = {"ffmpeg"};
            const Liste args = befehl_fuer_auftrag(info, e, Kann{}, 35, aus.string());
            argv.insert(argv.end(), args.begin(), args.end());
            return argv;
          }(),
          60, pruefung::kodierer_speicher_mb());
      // Asked before the exit code: a killed run also has a code other than 0, and this message
      // tells the two apart.
      ASSERT_FALSE(lauf.zeit_um) << "no end";
      ASSERT_EQ(lauf.code, 0) << lauf.fehler;
      const auto probe = proben(aus);
      const auto bild = streams(probe, "video");
      ASSERT_EQ(bild.size(), 1u);
      EXPECT_NEAR(dauer(probe["format"]), geplant, 0.15);
      // One common rate over the whole output: no duplicated runaway.
      const double bilder = gleitzahl_lesen(bild[0].value("nb_read_frames", "0")).value_or(0.0);
      // For the first source 1 + 3 s at 89/3 fps give about 119 frames, for the second 1 + 119/30
      // s at 2700/119 about 113. Endless duplication would be far outside the 3 frames allowed.
      EXPECT_NEAR(bilder, geplant * f.fps, 3.0);
    }
  }
}

// The job asks for Matroska, but a preview has to come out as MP4 whatever the container setting
// says.
TEST(BefehlLauf, PreviewOfAJobWithClipsIsMp4WithTheMixedSound) {
  const Info info = zwei_ton();
  Einstellungen e = schnell(Codec::hevc);
  e.behaelter = Behaelter::mkv;
  e.intro = clip_von(Fixtur::clip_breit, 640, 360, 1.0, true);
  Befehlsoptionen o;
  o.start = 0.5;
  o.dauer = 1.0;
  o.vorschau = true;
  const fs::path aus = pruefung::test_ordner() / "neu.mp4";
  const auto lauf = ffmpeg(befehl_bauen(info, e, Kann{}, 30, aus.string(), o));
  ASSERT_EQ(lauf.code, 0) << lauf.fehler;
  const auto probe = proben(aus);
  // ffprobe reports a list of related names for this format, such as "mov,mp4,m4a", so the test
  // searches the text instead of comparing it.
  EXPECT_NE(probe["format"].value("format_name", "").find("mp4"), std::string::npos);
  const auto ton = streams(probe, "audio");
  ASSERT_EQ(ton.size(), 1u);
  EXPECT_EQ(ton[0].value("codec_name", ""), "aac");
  EXPECT_NEAR(dauer(probe["format"]), 1.0, 0.1);
}

// The track would otherwise be copied, and ffmpeg cannot write pcm_bluray into Matroska: the whole
// run would fail. FLAC keeps the samples lossless.
TEST(BefehlLauf, PcmThatMatroskaRefusesBecomesFlac) {
  Info info = pruefung::quelle(320, 240, 25, 1);
  info.pfad = fixtur(Fixtur::pcm_bluray).string();
  info.ton = {tonspur(0, "pcm_bluray", 2, 1536)};
  Einstellungen e = schnell(Codec::h264);
  e.behaelter = Behaelter::mkv;
  const fs::path aus = pruefung::test_ordner() / "bluray.mkv";
  const auto lauf = ffmpeg(befehl_fuer_auftrag(info, e, Kann{}, 30, aus.string()));
  ASSERT_EQ(lauf.code, 0) << lauf.fehler;
  const auto ton = streams(proben(aus), "audio");
  ASSERT_EQ(ton.size(), 1u);
  EXPECT_EQ(ton[0].value("codec_name", ""), "flac");
}

TEST(BefehlLauf, KeepsSubtitlesInMkv) {
  Info info = pruefung::quelle(320, 240, 25, 2);
  info.pfad = fixtur(Fixtur::untertitel).string();
  info.ton = {tonspur(0, "aac", 1, 69)};
  info.untertitel = 2;
  // One codec name per subtitle stream, in stream order. Both must come out under the same names,
  // so neither is turned into the other's format.
  info.untertitelCodecs = {"subrip", "ass"};
  Einstellungen e = schnell(Codec::h264);
  e.behaelter = Behaelter::mkv;
  e.untertitel = true;
  const fs::path aus = pruefung::test_ordner() / "untertitel.mkv";
  const auto lauf = ffmpeg(befehl_fuer_auftrag(info, e, Kann{}, 30, aus.string()));
  ASSERT_EQ(lauf.code, 0) << lauf.fehler;
  const auto text = streams(proben(aus), "subtitle");
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].value("codec_name", ""), "subrip");
  EXPECT_EQ(text[1].value("codec_name", ""), "ass");
}

// The source's colour tags as ffprobe names them must get through ffmpeg's options and land in
// the output unchanged.
TEST(BefehlLauf, CarriesTheSourcesColourTags) {
  struct Fall {
    const char *prim, *trc, *matrix;
    const char* matrix_aus;  // what ffprobe reads back
  };
  const Fall faelle[] = {
      {"bt470bg", "bt470bg", "bt470bg", "bt470bg"},
      {"bt470m", "bt470m", "fcc", "fcc"},
      {"bt709", "iec61966-2-1", "gbr", "unknown"},  // a YUV picture is never tagged RGB
  };
  const fs::path ordner = pruefung::test_ordner();
  int n = 0;
  for (const Fall& f : faelle) {
    Info info = zwei_ton();
    // The same file serves each row and only these facts change, so the tags read back must come
    // from the argument list and not from the source stream.
    info.farbePrim = f.prim;
    info.farbeTrc = f.trc;
    info.farbeMatrix = f.matrix;
    Einstellungen e = schnell(Codec::h264);
    e.behaelter = Behaelter::mkv;
    const fs::path aus = ordner / ("farben-" + std::to_string(n++) + ".mkv");
    const auto lauf = ffmpeg(befehl_fuer_auftrag(info, e, Kann{}, 35, aus.string()));
    ASSERT_EQ(lauf.code, 0) << f.trc << " " << f.matrix << ": " << lauf.fehler;
    const auto bild = streams(proben(aus), "video");
    ASSERT_EQ(bild.size(), 1u);
    EXPECT_EQ(bild[0].value("color_primaries", ""), f.prim);
    EXPECT_EQ(bild[0].value("color_transfer", ""), f.trc);
    EXPECT_EQ(bild[0].value("color_space", "unknown"), f.matrix_aus);
  }
}

// No GPU here: the NVENC lists must get through ffmpeg's option parsing and fail only where
// the card's library is loaded.
TEST(BefehlLauf, NvencListsParse) {
  const fs::path ordner = pruefung::test_ordner();
  for (const Codec codec : {Codec::h264, Codec::hevc}) {
    Einstellungen e = pruefung::einstellungen(codec, Geraet::gpu);
    e.start = 0.5;
    e.ende = 1.5;
    Kann kann;
    kann.nvenc10bit = true;
    const fs::path aus = ordner / ("nvenc-" + std::string(name(codec)) + ".mp4");
    const auto lauf = ffmpeg(befehl_fuer_auftrag(zwei_ton(), e, kann, 28, aus.string()));
    // This failure is expected and relies on a machine without the NVIDIA driver; with one, the
    // encode could succeed and the test would fail.
    EXPECT_NE(lauf.code, 0);
    // A run killed by the time limit would also have a code other than 0, so it is ruled out
    // separately.
    EXPECT_FALSE(lauf.zeit_um);
    EXPECT_NE(lauf.fehler.find("Cannot load libcuda"), std::string::npos) << lauf.fehler;
    // Messages ffmpeg prints when it rejects an option or its value. Any of them means that the
    // list itself is wrong, not that the card is absent.
    for (const char* falsch : {"Unrecognized option", "Error setting option", "Unable to parse",
                               "Option not found", "Error parsing"})
      EXPECT_EQ(lauf.fehler.find(falsch), std::string::npos) << falsch << "\n" << lauf.fehler;
  }
}

}  // namespace
}  // namespace zarvik
