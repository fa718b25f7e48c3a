/*
 * Checks how an answer of ffprobe becomes an Info: the choice of the picture stream, its size and
 * rates, the audio tracks, and the error texts in German and English. The tests on EchteAnalyse
 * run the real tool on generated media through analyse_laufen, so starting the process is covered
 * too. Those on Antwort give JSON text, exit code and error output straight to ffprobe_auswerten
 * and start no process. bruch_lesen and dateigroesse are tested directly, without either fixture
 * class.
 */
#include "kern/analyse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "kern/lauf/einmal.h"
#include "kern/plattform/datei.h"
#include "kern/plattform/prozess.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"  // Sprache

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using pruefung::Fixtur;
using pruefung::fixtur;
using pruefung::Sprache;

// The analysis as the commands run it, with the product's time limit and a handle of its own.
Ergebnis<Info> analyse_laufen(const fs::path& ffprobe, const std::string& pfad) {
  LaufGriff griff;
  return video_analysieren(ffprobe, pfad, griff, Fristen{}.analyse);
}

// A text without a usable value gives 0 instead of an error, infinity or NaN, so "5/0" and "0/0"
// are both 0. A denominator that spells no number counts as 1, so "30/x" is 30. In "1/2/3" the
// part after the second slash has no effect: 1 / 2 = 0.5.
TEST(BruchLesen, Table) {
  struct Fall {
    const char* text;
    double wert;
  };
  const Fall faelle[] = {
      {"30000/1001", 29.97002997002997},
      {"25", 25.0},
      {"25/1", 25.0},
      {"0/0", 0.0},
      {"30/", 30.0},  // no denominator counts as 1
      {"30/x", 30.0},
      {"1/2/3", 0.5},
      {"x/2", 0.0},
      {"abc", 0.0},
      {"", 0.0},
      {"/", 0.0},
      {"5/0", 0.0},
      {"2.5/0.5", 5.0},
      {"1e3/1e1", 100.0},
      {" 25/1", 0.0},  // the numerator spells no number
  };
  for (const Fall& f : faelle) EXPECT_EQ(bruch_lesen(f.text), f.wert) << '"' << f.text << '"';
}

// Real ffprobe on the fixtures, limited like every real tool run of the tests.
class EchteAnalyse : public ::testing::Test {
 protected:
  // The wrapper is written into the test's own folder, so the folder must exist first.
  // ErrorsInBothLanguages also uses this folder for paths that must not exist.
  void SetUp() override {
    ordner_ = pruefung::test_ordner();
    ffprobe_ = pruefung::begrenztes_werkzeug(ordner_, "ffprobe");
  }
  // Returns an empty Info when the analysis fails, so that the caller's checks fail one by one and
  // wert() is not called on an error. ASSERT_TRUE cannot be used here, because it returns without
  // a value.
  Info analysiert(Fixtur f) {
    auto info = analyse_laufen(ffprobe_, fixtur(f).string());
    EXPECT_TRUE(info) << info.fehler();
    return info ? info.wert() : Info{};
  }
  fs::path ordner_, ffprobe_;
};

TEST_F(EchteAnalyse, TwoTitledAudioTracks) {
  const fs::path pfad = fixtur(Fixtur::zwei_ton);
  const Info info = analysiert(Fixtur::zwei_ton);
  EXPECT_EQ(info.pfad, pfad.string());
  EXPECT_EQ(info.name, "zwei-ton.mkv");
  EXPECT_EQ(info.groesse, fs::file_size(pfad));
  EXPECT_NEAR(info.dauer, 3.0, 0.1);
  EXPECT_EQ(info.breite, 320u);
  EXPECT_EQ(info.hoehe, 240u);
  EXPECT_EQ(info.fps, 25.0);
  EXPECT_FALSE(info.vfr);
  EXPECT_EQ(info.vcodec, "h264");
  EXPECT_EQ(info.pixFmt, "yuv420p");
  EXPECT_EQ(info.bittiefe, 8u);
  EXPECT_FALSE(info.hdr);
  EXPECT_FALSE(info.interlaced);
  EXPECT_EQ(info.videoIndex, 0u);
  // The frame count is worked out from duration and rate, not counted in the stream: 3.0 s at 25
  // fps gives 75. Using info.dauer keeps this right when the container's duration is slightly off
  // 3 s.
  EXPECT_EQ(info.bilder, static_cast<std::uint64_t>(std::llround(info.dauer * 25.0)));
  // Matroska names no stream bitrates, so the picture gets the whole rate minus the audio's.
  EXPECT_GT(info.kbps, 0u);
  // Bytes * 8 / seconds / 1000 gives kbit/s. The tolerance is a tenth of the reported rate.
  EXPECT_NEAR(info.kbps, static_cast<double>(info.groesse) * 8 / info.dauer / 1000,
              info.kbps * 0.1);
  // Both tracks below report a rate of 0, so nothing is subtracted and the two values are equal.
  EXPECT_EQ(info.videoKbps, info.kbps);
  ASSERT_EQ(info.ton.size(), 2u);
  // The first number is the stream's index in the whole file, the second its place among the audio
  // tracks alone. With the picture at index 0, the first track is therefore 1 and 0. The 0 after
  // the sample rate is the unknown bitrate.
  EXPECT_EQ(info.ton[0], (Tonspur{1, 0, "aac", 1, "mono", 48000, 0, "deu", "Mikrofon"}));
  EXPECT_EQ(info.ton[1], (Tonspur{2, 1, "aac", 2, "stereo", 44100, 0, "eng", "Spiel und Musik"}));
  EXPECT_EQ(info.untertitel, 0u);
}

TEST_F(EchteAnalyse, HdrTags) {
  const Info info = analysiert(Fixtur::hdr);
  EXPECT_EQ(info.vcodec, "hevc");
  EXPECT_EQ(info.pixFmt, "yuv420p10le");
  EXPECT_EQ(info.bittiefe, 10u);
  EXPECT_TRUE(info.hdr);
  EXPECT_EQ(info.farbePrim, "bt2020");
  EXPECT_EQ(info.farbeTrc, "smpte2084");
  EXPECT_EQ(info.farbeMatrix, "bt2020nc");
  EXPECT_TRUE(info.ton.empty());
}

TEST_F(EchteAnalyse, InterlacedAndSubtitles) {
  const Info zeilen = analysiert(Fixtur::interlaced);
  EXPECT_TRUE(zeilen.interlaced);
  EXPECT_EQ(zeilen.breite, 720u);
  EXPECT_EQ(zeilen.hoehe, 576u);

  const Info info = analysiert(Fixtur::untertitel);
  EXPECT_FALSE(info.interlaced);
  EXPECT_EQ(info.untertitel, 2u);
  // The names are ffprobe's codec names, in stream order; an srt track is called "subrip" there.
  EXPECT_EQ(info.untertitelCodecs, (std::vector<std::string>{"subrip", "ass"}));
  ASSERT_EQ(info.ton.size(), 1u);
  EXPECT_EQ(info.ton[0].index, 1u);
  EXPECT_EQ(info.ton[0].nr, 0u);
}

TEST_F(EchteAnalyse, ErrorsInBothLanguages) {
  const std::string nur_ton = fixtur(Fixtur::nur_ton).string();
  const std::string kein_video = fixtur(Fixtur::kein_video).string();
  const std::string fehlt = (ordner_ / "fehlt.mkv").string();
  // Asks ffprobe itself for its complaint about the file, so the expected text follows the
  // installed tool's wording. Line breaks and blanks at the end are cut off, since the analysis
  // reports the message without them.
  const auto meldung = [](const std::string& pfad) {
    const auto a = pruefung::begrenzt_laufen(
        {"ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", pfad},
        60);
    EXPECT_NE(a.code, 0);
    std::string m = a.fehler;
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
  };
  struct Fall {
    fs::path ffprobe;
    std::string pfad;
    std::string deutsch, english;
  };
  // The system's reason is the same in both expected texts; only the words before it are
  // translated.
  const std::string ohne_start = plattform::systemfehler_text(ENOENT);
  const Fall faelle[] = {
      {ffprobe_, nur_ton, "Kein Videobild in der Datei gefunden.",
       "No video picture found in the file."},
      {ffprobe_, kein_video, "Datei nicht lesbar: " + meldung(kein_video),
       "File can’t be read: " + meldung(kein_video)},
      {ffprobe_, fehlt, "Datei nicht lesbar: " + meldung(fehlt),
       "File can’t be read: " + meldung(fehlt)},
      {ordner_ / "ffprobe-fehlt", nur_ton, "ffprobe startet nicht: " + ohne_start,
       "ffprobe won’t start: " + ohne_start},
  };
  for (const Fall& f : faelle) {
    for (bool en : {false, true}) {
      // Must be set up before the analysis runs, because the language of the error text is
      // expected to follow it. It is made anew in each pass, so no case depends on the language of
      // the one before.
      Sprache sprache(en);
      const auto info = analyse_laufen(f.ffprobe, f.pfad);
      ASSERT_FALSE(info) << f.pfad;
      EXPECT_EQ(info.fehler(), en ? f.english : f.deutsch);
    }
  }
  // The table takes its expected text from meldung, so an empty message could match unnoticed.
  // This check makes sure that a real reason is there.
  EXPECT_NE(meldung(fehlt).find("No such file or directory"), std::string::npos);
}

// ffmpeg 5.1 cannot make every answer (rotation side data, cover images, odd values): the
// answers are given as texts to the evaluation of a run, which is what the analysis does with
// ffprobe's output.
class Antwort : public ::testing::Test {
 protected:
  // The defaults stand for a run that ended well. The fixed file size of 1000 bytes matters where
  // no bitrate is named: the fallback in BitratesAndTheirFallbacks is computed from it.
  Ergebnis<Info> analysieren(const std::string& aus, int code = 0, const std::string& fehler = "") {
    return ffprobe_auswerten(plattform::Ausgang{{code, 0}, aus, fehler, false}, "/v/video.mkv",
                             1000);
  }

  // For answers that must be readable. On failure it prints the whole JSON next to the error and
  // goes on with an empty Info, as analysiert does.
  Info gelesen(const Json& antwort) {
    auto info = analysieren(antwort.dump());
    EXPECT_TRUE(info) << info.fehler() << "\n" << antwort.dump();
    return info ? info.wert() : Info{};
  }

  // One picture stream with these keys, and the format.
  Info bild(const Json& strom, const Json& format = Json::object()) {
    // A copy, as the caller's JSON is const. The type is set last, so it wins over a codec_type
    // among the given keys.
    Json s = strom;
    s["codec_type"] = "video";
    return gelesen({{"streams", {s}}, {"format", format}});
  }
};

TEST_F(Antwort, CoverImagesArePassedOver) {
  const Json titelbild = {{"codec_type", "video"},
                          {"index", 0},
                          {"codec_name", "mjpeg"},
                          {"disposition", {{"attached_pic", 1}}}};
  const Json film = {{"codec_type", "video"}, {"index", 1}, {"codec_name", "h264"}};
  const Info info = gelesen({{"streams", {titelbild, film}}});
  EXPECT_EQ(info.videoIndex, 1u);
  EXPECT_EQ(info.vcodec, "h264");

  // Only the JSON integer 1 marks a cover image.
  for (const Json& disposition :
       {Json{{"attached_pic", 0}}, Json{{"attached_pic", 1.0}}, Json{{"attached_pic", "1"}},
        Json::object(), Json(1), Json(nullptr)}) {
    // The altered stream comes first with index 0 and the film has index 1, so a videoIndex of 0
    // proves that the stream was taken as the picture and not passed over.
    Json strom = titelbild;
    strom["disposition"] = disposition;
    EXPECT_EQ(gelesen({{"streams", {strom, film}}}).videoIndex, 0u) << disposition.dump();
  }
  // A file with nothing but a cover image has no picture, so the analysis fails instead of falling
  // back to the image.
  EXPECT_FALSE(analysieren(Json{{"streams", {titelbild}}}.dump()));
}

// The first entry with a numeric rotation decides: text such as "90" is passed over, but a 0 ends
// the search even if a 90 follows. Fractions are dropped, so 90.7 counts as 90. A huge value such
// as 1e300 must come through without a swap.
TEST_F(Antwort, RotationSwapsTheSidesOnAQuarterTurn) {
  struct Fall {
    Json liste;
    bool getauscht;
  };
  const Fall faelle[] = {
      {Json::array({Json{{"side_data_type", "x"}}, Json{{"rotation", -90}}}), true},
      {Json::array({Json{{"rotation", 90}}}), true},
      {Json::array({Json{{"rotation", 270}}}), true},
      {Json::array({Json{{"rotation", 90.7}}}), true},
      {Json::array({Json{{"rotation", 0}}}), false},
      {Json::array({Json{{"rotation", 180}}}), false},
      {Json::array({Json{{"rotation", -180}}}), false},
      {Json::array({Json{{"rotation", "90"}}}), false},
      {Json::array({Json{{"rotation", "90"}}, Json{{"rotation", 90}}}), true},
      {Json::array({Json{{"rotation", 0}}, Json{{"rotation", 90}}}), false},
      {Json{{"rotation", 90}}, false},  // not a list
      {Json::array({Json{{"rotation", 1e300}}}), false},
  };
  for (const Fall& f : faelle) {
    const Info info = bild({{"width", 1920}, {"height", 1080}, {"side_data_list", f.liste}});
    EXPECT_EQ(info.breite, f.getauscht ? 1080u : 1920u) << f.liste.dump();
    EXPECT_EQ(info.hoehe, f.getauscht ? 1920u : 1080u) << f.liste.dump();
  }
}

// The average rate is the one reported; r_frame_rate steps in only when the average is unusable,
// as with "0/0". The rate is variable when the two differ by more than 2 % of r_frame_rate: 100
// against 98 is exactly 0.02 and stays constant, 100 against 97.9 is 0.021 and does not. If either
// is missing, nothing is compared and vfr stays false.
TEST_F(Antwort, FrameRateAndVariableRate) {
  struct Fall {
    const char *r, *avg;
    double fps;
    bool vfr;
  };
  const Fall faelle[] = {
      {"60/1", "30/1", 30.0, true},   {"25/1", "25/1", 25.0, false},
      {"25/1", "0/0", 25.0, false},   {"0/0", "24/1", 24.0, false},
      {"100/1", "98/1", 98.0, false},  // a difference of exactly 2 % is no variable rate
      {"100/1", "97.9", 97.9, true},  {"30000/1001", "30/1", 30.0, false},
      {"N/A", "N/A", 0.0, false},
  };
  for (const Fall& f : faelle) {
    const Info info = bild({{"r_frame_rate", f.r}, {"avg_frame_rate", f.avg}});
    EXPECT_EQ(info.fps, f.fps) << f.r << " " << f.avg;
    EXPECT_EQ(info.vfr, f.vfr) << f.r << " " << f.avg;
  }
}

// The depth is read from the format's name. In this table only the 10 and 12 bit names give their
// own depth; the others, the empty name included, give 8.
TEST_F(Antwort, BitDepthFromThePixelFormat) {
  struct Fall {
    const char* pix_fmt;
    std::uint32_t tiefe;
  };
  const Fall faelle[] = {{"yuv420p10le", 10}, {"p010le", 10},  {"yuv444p12le", 12},
                         {"yuv420p", 8},      {"gbrp16le", 8}, {"", 8}};
  for (const Fall& f : faelle) EXPECT_EQ(bild({{"pix_fmt", f.pix_fmt}}).bittiefe, f.tiefe);
}

TEST_F(Antwort, DurationAndFrames) {
  // 12.5 s * 24 fps = 300 frames. The duration comes from the format, as text.
  Info info = bild({{"r_frame_rate", "24/1"}}, {{"duration", "12.500000"}});
  EXPECT_EQ(info.dauer, 12.5);
  EXPECT_EQ(info.bilder, 300u);

  // A format duration of zero counts as missing, so the stream's own 7.5 s is used, here given as
  // a number: 7.5 * 30 = 225.
  info = bild({{"duration", 7.5}, {"avg_frame_rate", "30/1"}}, {{"duration", "0.000000"}});
  EXPECT_EQ(info.dauer, 7.5);
  EXPECT_EQ(info.bilder, 225u);

  // A duration that spells no number gives 0 and no error, and without a duration or a rate there
  // are 0 frames.
  info = gelesen({{"streams", {{{"codec_type", "video"}, {"duration", "abc"}}}}});
  EXPECT_EQ(info.dauer, 0.0);
  EXPECT_EQ(info.bilder, 0u);

  // Halves round away from zero.
  EXPECT_EQ(bild({{"avg_frame_rate", "5/1"}}, {{"duration", "0.5"}}).bilder, 3u);
}

TEST_F(Antwort, AbsurdValuesSaturate) {
  // Values outside the target type are clamped to its ends, because converting such a double to an
  // integer directly is undefined in C++. The text "1e400" becomes the largest 32-bit value and -5
  // becomes 0. The frame count is 64 bits wide, so 1e300 s at 1 fps ends at 18446744073709551615.
  const Info info = bild({{"width", "1e400"},
                          {"height", -5},
                          {"index", 5e9},
                          {"avg_frame_rate", "1/1"},
                          {"bit_rate", "-1000"},
                          {"tags", {{"BPS", "inf"}}}},
                         {{"duration", 1e300}, {"bit_rate", 1e20}});
  EXPECT_EQ(info.breite, 4294967295u);
  EXPECT_EQ(info.hoehe, 0u);
  EXPECT_EQ(info.videoIndex, 4294967295u);
  EXPECT_EQ(info.bilder, 18446744073709551615u);
  EXPECT_EQ(info.kbps, 4294967295u);
  EXPECT_EQ(info.videoKbps, 4294967295u);

  // "nan" and "-inf" become 0, and "4294967296", one above the 32-bit range, is clamped to
  // 4294967295. A bitrate of true counts as 0, not 1. Tags that are no object leave language and
  // title empty.
  const Json ton = {{"codec_type", "audio"}, {"channels", "nan"}, {"sample_rate", "-inf"},
                    {"index", "4294967296"}, {"bit_rate", true},  {"tags", "keine"}};
  const Info mit_ton = gelesen({{"streams", {{{"codec_type", "video"}}, ton}}});
  ASSERT_EQ(mit_ton.ton.size(), 1u);
  EXPECT_EQ(mit_ton.ton[0], (Tonspur{4294967295u, 0, "", 0, "", 0, 0, "", ""}));
}

// Numbers may arrive as JSON numbers or as text, but text fields take only JSON strings: a
// codec_name of 5 or a null colour gives an empty string. field_order is compared exactly, so "TT"
// does not count as interlaced.
TEST_F(Antwort, NumbersAsTextOrNumberTextsAsTextOnly) {
  const Info info = bild({{"width", "320"},
                          {"height", " 240"},  // surrounding blanks spell no number
                          {"codec_name", 5},
                          {"pix_fmt", "yuv420p"},
                          {"color_primaries", nullptr},
                          {"field_order", "tt"}});
  EXPECT_EQ(info.breite, 320u);
  EXPECT_EQ(info.hoehe, 0u);
  EXPECT_EQ(info.vcodec, "");
  EXPECT_EQ(info.farbePrim, "");
  EXPECT_TRUE(info.interlaced);
  for (const char* felder : {"bb", "tb", "bt"})
    EXPECT_TRUE(bild({{"field_order", felder}}).interlaced);
  for (const char* felder : {"progressive", "TT", "unknown"}) {
    EXPECT_FALSE(bild({{"field_order", felder}}).interlaced);
  }
  EXPECT_TRUE(bild({{"color_transfer", "arib-std-b67"}}).hdr);
  EXPECT_FALSE(bild({{"color_transfer", "bt709"}}).hdr);
}

TEST_F(Antwort, BitratesAndTheirFallbacks) {
  const Json ton192 = {{"codec_type", "audio"}, {"bit_rate", "192000"}};
  Info info = gelesen({{"streams", {{{"codec_type", "video"}}, ton192, ton192}},
                       {"format", {{"bit_rate", "5000000"}}}});
  EXPECT_EQ(info.kbps, 5000u);
  // The picture names no rate of its own, so it gets what the audio leaves: 5000 - 192 - 192 =
  // 4616.
  EXPECT_EQ(info.videoKbps, 4616u);

  // No bitrate anywhere: the file's rate from its size and duration; the picture's stays 0.
  info = bild({}, {{"duration", "2"}});
  EXPECT_EQ(info.kbps, 4u);  // 1000 bytes * 8 / 2 s / 1000
  // A rate worked out from the file size is not passed on to the picture; it takes a share only of
  // a rate the format names.
  EXPECT_EQ(info.videoKbps, 0u);

  // Audio above the whole rate leaves nothing for the picture.
  const Json ton9000 = {{"codec_type", "audio"}, {"bit_rate", 9000000}};
  info = gelesen(
      {{"streams", {{{"codec_type", "video"}}, ton9000}}, {"format", {{"bit_rate", 5000000}}}});
  // 5000 - 9000 would wrap round to a huge number in unsigned arithmetic, so the result has to
  // stop at 0.
  EXPECT_EQ(info.videoKbps, 0u);

  struct Fall {
    Json strom;
    std::uint32_t kbps;
  };
  // The sources are tried in the order bit_rate, BPS, BPS-eng. One that reads as 0 or as no number
  // is skipped: in the last row "0" and "N/A" both fall through to 1500000, which gives 1500.
  const Fall faelle[] = {
      {{{"bit_rate", "3000000"}, {"tags", {{"BPS", "1000"}}}}, 3000},
      {{{"tags", {{"BPS", "2500000"}, {"BPS-eng", "1000"}}}}, 2500},
      {{{"bit_rate", "0"}, {"tags", {{"BPS", "N/A"}, {"BPS-eng", "1500000"}}}}, 1500},
  };
  for (const Fall& f : faelle) {
    Json strom = f.strom;
    // The format's 9000 kbit/s must not win over a rate the stream names itself. The same keys are
    // then tried on an audio stream, which has to follow the same order.
    EXPECT_EQ(bild(strom, {{"bit_rate", "9000000"}}).videoKbps, f.kbps) << f.strom.dump();
    strom["codec_type"] = "audio";
    info = gelesen({{"streams", {{{"codec_type", "video"}}, strom}}});
    EXPECT_EQ(info.ton.at(0).kbps, f.kbps) << f.strom.dump();
  }
}

// Entries of an unknown or malformed type, even a bare string in the list, are skipped without an
// error and do not disturb the numbering. The second audio track has index 7 but nr 1.
TEST_F(Antwort, AudioAndSubtitleStreamsInOrder) {
  const std::string lang(75, 'x');
  std::string umlaute;
  // Each "ä" takes two bytes in UTF-8, so the title has 70 characters in 140 bytes. A cut counted
  // in bytes would leave only 30 characters.
  for (int i = 0; i < 70; ++i) umlaute += "ä";
  const Json stroeme = {
      {{"codec_type", "audio"},
       {"index", 0},
       {"codec_name", "opus"},
       {"channels", 6},
       {"channel_layout", "5.1"},
       {"sample_rate", "48000"},
       {"tags", {{"language", "ger"}, {"title", lang}}}},
      {{"codec_type", "video"}, {"index", 1}},
      {{"codec_type", "subtitle"}, {"codec_name", "hdmv_pgs_subtitle"}},
      {{"codec_type", 5}},
      "kein Objekt",
      {{"codec_type", ""}},
      {{"codec_type", "data"}},
      {{"codec_type", "audio"}, {"index", 7}, {"tags", {{"title", umlaute}}}},
      {{"codec_type", "subtitle"}},
  };
  const Info info = gelesen({{"streams", stroeme}});
  EXPECT_EQ(info.videoIndex, 1u);
  ASSERT_EQ(info.ton.size(), 2u);
  // The title of 75 characters is shortened to 60.
  EXPECT_EQ(info.ton[0], (Tonspur{0, 0, "opus", 6, "5.1", 48000, 0, "ger", std::string(60, 'x')}));
  EXPECT_EQ(info.ton[1].index, 7u);
  EXPECT_EQ(info.ton[1].nr, 1u);
  EXPECT_EQ(info.ton[1].titel, umlaute.substr(0, 120));  // 60 characters of two bytes
  EXPECT_EQ(info.untertitel, 2u);
  // A subtitle stream without a codec name keeps its place with an empty entry, so the list stays
  // as long as the count.
  EXPECT_EQ(info.untertitelCodecs, (std::vector<std::string>{"hdmv_pgs_subtitle", ""}));
}

// A slash at the end or a final "." does not hide the last folder's name, while ".." and the root
// give an empty name. The path itself is stored exactly as given, and the size is the one the
// caller passes in.
TEST_F(Antwort, NameAndSizeOfThePath) {
  struct Fall {
    const char *pfad, *name;
  };
  const Fall faelle[] = {
      {"/a/b/c.mkv", "c.mkv"},
      {"C:\\Videos\\x.mp4", "C:\\Videos\\x.mp4"},  // "\" belongs to a Linux name
      {"/v/a\\b.mp4", "a\\b.mp4"},
      {"/a/b/", "b"},
      {"/a\\b/c", "c"},
      {"/a/b\\", "b\\"},
      {"a/.", "a"},
      {"/a/..", ""},
      {"/", ""},
      {"", ""},
  };
  const std::string antwort = Json{{"streams", {{{"codec_type", "video"}}}}}.dump();
  for (const Fall& f : faelle) {
    const auto info = ffprobe_auswerten({{0, 0}, antwort, "", false}, f.pfad, 7);
    ASSERT_TRUE(info) << info.fehler();
    EXPECT_EQ(info.wert().name, f.name) << f.pfad;
    EXPECT_EQ(info.wert().pfad, f.pfad);
    EXPECT_EQ(info.wert().groesse, 7u);
  }
}

// A link must report the 1000 bytes of its target and not its own length. A missing file gives 0
// and no error, so the result alone does not tell it from an empty file.
TEST(Dateigroesse, LinksAreFollowedAndMissingFilesAreEmpty) {
  const fs::path o = pruefung::test_ordner();
  std::ofstream(o / "video.mkv") << std::string(1000, 'v');
  fs::create_symlink(o / "video.mkv", o / "verweis.mkv");
  EXPECT_EQ(plattform::dateigroesse(o / "video.mkv"), 1000u);
  EXPECT_EQ(plattform::dateigroesse(o / "verweis.mkv"), 1000u);
  EXPECT_EQ(plattform::dateigroesse(o / "fehlt"), 0u);
}

// Valid JSON without a usable picture stream gives the "no picture" message, whatever its shape;
// "Video" with a capital does not count. Text that is not exactly one JSON value is reported as a
// broken answer instead.
TEST_F(Antwort, Failures) {
  const std::string kein_bild = "Kein Videobild in der Datei gefunden.";
  for (const char* aus : {"[]", "5", "{}", R"({"streams": {}})",
                          R"({"streams": [{"codec_type": "Video"}, {"codec_type": "audio"}]})"}) {
    const auto info = analysieren(aus);
    ASSERT_FALSE(info) << aus;
    EXPECT_EQ(info.fehler(), kein_bild) << aus;
  }
  // Blanks, tabs and line breaks around the one value are fine.
  EXPECT_TRUE(analysieren("\r\n\t {\"streams\": [{\"codec_type\": \"video\"}]} \n"));

  // Anything after the first value breaks the answer, as in "{} {}". An unquoted 1e400 does not
  // fit a double and is refused by the JSON reader, while the quoted form in AbsurdValuesSaturate
  // is read and clamped.
  for (const char* aus : {"", "{", "{} {}", "{\"streams\": []} x",
                          R"({"streams": [{"codec_type": "video", "width": 1e400}]})"}) {
    for (bool en : {false, true}) {
      Sprache sprache(en);
      const auto info = analysieren(aus);
      ASSERT_FALSE(info) << aus;
      const std::string prefix = en ? "Broken ffprobe response: " : "ffprobe-Antwort kaputt: ";
      // Only the translated beginning is compared, since the rest is the JSON library's own
      // wording.
      EXPECT_TRUE(info.fehler().starts_with(prefix)) << info.fehler();
      EXPECT_GT(info.fehler().size(), prefix.size()) << "the reader's message is missing";
    }
  }

  // A failed ffprobe is judged by its exit code before its output.
  auto info = analysieren("{}", 1, "  Eingabe kaputt\n\n");
  ASSERT_FALSE(info);
  // With exit code 0 the output "{}" would give the "no picture" message. Here the error output is
  // used instead, with blanks and line breaks removed at both ends.
  EXPECT_EQ(info.fehler(), "Datei nicht lesbar: Eingabe kaputt");
  info = analysieren("", 1, "Titel \xFF kaputt");
  ASSERT_FALSE(info);
  // The byte FF never occurs in valid UTF-8. It is replaced by U+FFFD, the bytes EF BF BD, so the
  // message is valid text.
  EXPECT_EQ(info.fehler(), "Datei nicht lesbar: Titel \xEF\xBF\xBD kaputt");
}

}  // namespace
}  // namespace zarvik
