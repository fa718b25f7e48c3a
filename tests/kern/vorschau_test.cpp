// Preview pieces: the digest that names them, the comparison cut's argument list, the size
// estimate, and real previews with Debian's ffmpeg on generated clips (the runs and their shares,
// the cached source piece, the clean-up of a job's older pieces, cancelling, keeping awake).

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "kern/analyse.h"
#include "kern/vorschau/anzeige.h"
#include "kern/vorschau/argumente_hash.h"
#include "kern/vorschau/stuecke.h"
#include "tests/hilfen/dateien.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;
using Liste = std::vector<std::string>;

// The expected digests are fixed literals, so a change to how the texts are fed into the hash
// shows up here. It matters beyond this test: the digest is part of a piece's file name, and a
// changed one would no longer match pieces already in the folder.
TEST(ArgumenteHash, SipHash13OfTheCountedTerminatedStream) {
  EXPECT_EQ(argumente_hash({}), "bd60acb658c79e45");
  EXPECT_EQ(argumente_hash({"a"}), "80903a464d365419");
  // Several blocks and a tail, a text with a blank and umlaut, and the empty last text of a cut.
  EXPECT_EQ(argumente_hash({"-hide_banner",
                            "-nostdin",
                            "-y",
                            "-loglevel",
                            "error",
                            "-ss",
                            "12.500",
                            "-t",
                            "10.000",
                            "-i",
                            "/videos/Urlaub Süd.mkv",
                            "-map",
                            "0:0",
                            "-vf",
                            "scale=-2:720:flags=lanczos,format=yuv420p",
                            "-c:v",
                            "libx264",
                            "-preset",
                            "veryfast",
                            "-crf",
                            "8",
                            "-g",
                            "15",
                            "-pix_fmt",
                            "yuv420p",
                            "-an",
                            "-movflags",
                            "+faststart",
                            "-f",
                            "mp4",
                            ""}),
            "1bb0175c97f8e141");
  // This digest begins with zeros, and they must be printed: 0004ce5d3060c14a has 16 digits like
  // the others. The length check on an encoded piece's name further down counts on that fixed
  // width.
  EXPECT_EQ(argumente_hash({"t", "177"}), "0004ce5d3060c14a");
  // The terminator keeps the texts apart.
  EXPECT_NE(argumente_hash({"ab", "c"}), argumente_hash({"a", "bc"}));
}

// Base source for the argument tests, with the track indexes 0 to 2. Tests that need fewer tracks
// shorten `ton` with resize, which drops them from the end, so the indexes of the remaining ones
// do not move.
Info drei_spuren() {
  Info info = pruefung::quelle(1920, 1080, 30, 60);
  info.ton = {pruefung::tonspur(0, "aac", 2, 128), pruefung::tonspur(1, "aac", 2, 128),
              pruefung::tonspur(2, "aac", 2, 128)};
  return info;
}

// The whole list is compared, so the order and spelling of the arguments count. Start 0 and length
// 10 appear with three decimals. The job's codec is AV1, yet the cut is coded with libx264, and
// the single track is mapped directly as 0:a:0, without a mixing graph.
TEST(AnzeigeBefehl, APlainSourceGetsOnlyTheFormatFilter) {
  Info info = drei_spuren();
  info.ton.resize(1);
  const Einstellungen e = pruefung::einstellungen(Codec::av1, Geraet::cpu);
  Kann kann;
  kann.x264 = true;
  EXPECT_EQ(anzeige_befehl(info, e, kann, 0, 10, "/v/original.teil.mp4"),
            (Liste{"-hide_banner",
                   "-nostdin",
                   "-y",
                   "-loglevel",
                   "error",
                   "-ss",
                   "0.000",
                   "-t",
                   "10.000",
                   "-i",
                   "/videos/quelle.mkv",
                   "-map",
                   "0:0",
                   "-vf",
                   "format=yuv420p",
                   "-c:v",
                   "libx264",
                   "-preset",
                   "veryfast",
                   "-crf",
                   "8",
                   "-g",
                   "15",
                   "-pix_fmt",
                   "yuv420p",
                   "-map",
                   "0:a:0",
                   "-c:a",
                   "aac",
                   "-b:a",
                   "320k",
                   "-movflags",
                   "+faststart",
                   "-f",
                   "mp4",
                   "/v/original.teil.mp4"}));
}

// Each case: a run of arguments that the list holds, and the graph that mixes the tracks.
TEST(AnzeigeBefehl, TracksCodingAndFiltersByCase) {
  // `spuren` picks the tracks: {-1} means no sound, an empty list takes the tracks the source has,
  // and other values are track indexes. `tracks` is how many of the three tracks the source keeps.
  struct Fall {
    const char* was;
    std::vector<std::int32_t> spuren;
    std::size_t tracks;
    bool x264;
    std::optional<std::uint32_t> hoehe_max;
    Liste erwartet;
    const char* graph;  // nullptr: no "-filter_complex"
  };
  // With more than one track the sound goes through amix and is mapped by its label [ton]; a
  // single one is mapped by its index. The choice {2, 0} yields [0:a:0][0:a:2], so the graph
  // follows the source's order and not that of the choice.
  const Fall faelle[] = {
      {"no track chosen", {-1}, 3, true, {}, {"-pix_fmt", "yuv420p", "-an", "-movflags"}, nullptr},
      {"all of three mixed",
       {},
       3,
       true,
       {},
       {"yuv420p", "-map", "[ton]", "-c:a", "aac", "-b:a", "320k", "-movflags"},
       "[0:a:0][0:a:1][0:a:2]amix=inputs=3:normalize=0:dropout_transition=0[ton]"},
      {"two of three mixed",
       {2, 0},
       3,
       true,
       {},
       {"-i", "/videos/quelle.mkv", "-filter_complex"},
       "[0:a:0][0:a:2]amix=inputs=2:normalize=0:dropout_transition=0[ton]"},
      {"one chosen track",
       {1},
       2,
       true,
       {},
       {"yuv420p", "-map", "0:a:1", "-c:a", "aac", "-b:a", "320k", "-movflags"},
       nullptr},
      {"without x264 MJPEG at a fixed quality, then the sound",
       {1},
       2,
       false,
       {},
       {"format=yuv420p", "-c:v", "mjpeg", "-q:v", "2", "-map", "0:a:1"},
       nullptr},
      {"the encode's scaling before the format",
       {-1},
       1,
       true,
       720,
       {"-vf", "scale=-2:720:flags=lanczos,format=yuv420p", "-c:v"},
       nullptr},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    Info info = drei_spuren();
    info.ton.resize(f.tracks);
    Einstellungen e = pruefung::einstellungen(Codec::hevc, Geraet::cpu);
    e.ton.spuren = f.spuren;
    e.hoeheMax = f.hoehe_max;
    Kann kann;
    kann.x264 = f.x264;
    const Liste liste = anzeige_befehl(info, e, kann, 12.5, 7, "");
    // std::search looks for `erwartet` as one unbroken run: neighbours and order are checked, the
    // rest of the list is left open. A result equal to end() means that the run is missing, and
    // the full list is printed.
    EXPECT_NE(std::search(liste.begin(), liste.end(), f.erwartet.begin(), f.erwartet.end()),
              liste.end())
        << testing::PrintToString(liste);
    const auto graph = std::find(liste.begin(), liste.end(), "-filter_complex");
    if (f.graph) {
      // ASSERT and not EXPECT, because the next lines read the elements after `graph`, which is
      // not allowed at end().
      ASSERT_NE(graph, liste.end());
      EXPECT_EQ(*(graph + 1), f.graph);
      EXPECT_EQ(*(graph + 2), "-map");  // before the picture
    } else {
      EXPECT_EQ(graph, liste.end());
    }
    // The five general arguments from -hide_banner to error fill positions 0 to 4, so 5 to 8 hold
    // the seek and the length. Both stand before -i, which makes them options of the input: ffmpeg
    // seeks in the source instead of decoding up to the start.
    EXPECT_EQ(Liste(liste.begin() + 5, liste.begin() + 9), (Liste{"-ss", "12.500", "-t", "7.000"}));
    EXPECT_EQ(liste.back(), "");  // an empty output is the last, empty text
  }
}

TEST(Hochrechnen, BitrateAndWholeSizeFromThePiece) {
  struct Fall {
    std::uint64_t bytes;
    double dauer, spanne;
    std::uint32_t kbps;
    std::uint64_t ganz;
  };
  // First case: 5,000,000 bytes in 10 s are 4,000,000 bits a second, so 4000 kbps, and 60 s of
  // that are 30,000,000 bytes. The bit rate depends on the piece alone, so an unknown length still
  // gives 8 kbps. In the last case both results leave their range, about 1.6e13 kbps and 2e24
  // bytes, and stop at the largest 32-bit and 64-bit values instead of wrapping.
  const Fall faelle[] = {
      {5'000'000, 10, 60, 4000, 30'000'000},  // a job trimmed to 60 s
      {1'000'000, 7, 7, 1143, 1'000'000},     // 1142.857… rounds up
      {1'000, 1, 100, 8, 100'000},
      {0, 10, 60, 0, 0},    // the piece's size could not be read
      {1'000, 1, 0, 8, 0},  // an unknown length
      {1'000'000'000'000'000, 0.5, 1e9, 4294967295u, 18446744073709551615u},
  };
  for (const Fall& f : faelle) {
    const Hochrechnung h = hochrechnen(f.bytes, f.dauer, f.spanne);
    EXPECT_EQ(h.kbps, f.kbps) << f.bytes;
    EXPECT_EQ(h.bytesGanz, f.ganz) << f.bytes;
  }
}

// The suffix is removed as often as it ends the id, while a -v further inside, as in j-vx-v,
// stays. The result goes into the file names: the job j1x-v writes pieces that begin with
// neu-j1x-.
TEST(VorschauBasis, TheJobIdWithoutTrailingV) {
  EXPECT_EQ(vorschau_basis("j1x-v"), "j1x");
  EXPECT_EQ(vorschau_basis("j1x-v-v"), "j1x");
  EXPECT_EQ(vorschau_basis("j1x"), "j1x");
  EXPECT_EQ(vorschau_basis("j-vx-v"), "j-vx");
}

// Counts the calls and does nothing else. With two separate counters a test can see that a hold
// was released again after success, failure and cancellation.
class Aufzeichner final : public plattform::Wachhalter {
 public:
  void halten() override { ++gehalten; }
  void loslassen() override { ++losgelassen; }
  int gehalten = 0, losgelassen = 0;
};

// Returns ffprobe's JSON with the container format and the stream codecs. A failed run is recorded
// as a test failure with ffprobe's message, and the result is an empty object instead of an
// attempt to parse incomplete output.
Json sondieren(const fs::path& datei) {
  const auto a = pruefung::begrenzt_laufen(
      {"ffprobe", "-v", "error", "-show_entries",
       "format=format_name,duration:stream=codec_type,codec_name", "-of", "json", datei.string()},
      60, 1024);
  EXPECT_EQ(a.code, 0) << a.fehler;
  return a.code == 0 ? Json::parse(a.aus) : Json::object();
}

// The codec of each stream of a file, pictures first: "video:h264", "audio:aac".
Liste stroeme(const fs::path& datei) {
  Liste liste;
  const Json probe = sondieren(datei);
  // Without a "streams" entry, as after a failed probe, the default is an empty array and so the
  // result an empty list.
  for (const Json& s : probe.value("streams", Json::array()))
    liste.push_back(s["codec_type"].get<std::string>() + ":" + s["codec_name"].get<std::string>());
  // Descending order puts "video:" before "audio:", so front() is the picture, in whatever order
  // the file stores its streams.
  std::sort(liste.begin(), liste.end(), std::greater<>());
  return liste;
}

// Folder listings are compared as whole lists. Names that contain a digest are known only at run
// time, so the expected list has to be brought into order first.
Liste sortiert(Liste liste) {
  std::sort(liste.begin(), liste.end());
  return liste;
}

// Fixture for real runs: auftrag() builds a job on a generated clip, rechnen() runs it and
// anteile() gives the reported shares. `griff` and `wach` live as long as the test, so the counts
// add up over several runs and a cancelled handle stays cancelled for later ones.
class Vorschau : public ::testing::Test {
 protected:
  // Must stay above `stuecke`, which is built from it: members are initialised in the order of
  // their declaration.
  const fs::path ordner = pruefung::test_ordner();
  const fs::path stuecke = ordner / "vorschau";
  std::vector<Fortschritt> meldungen;
  Aufzeichner wach;
  LaufGriff griff;

  void SetUp() override { fs::create_directories(stuecke); }

  // The job takes 2 s from 0.5 s on; tests change its fields before the run. The clip is analysed
  // with a handle of its own, apart from `griff`. ASSERT cannot be used in a function that returns
  // a value, so a failed analysis is recorded and the job goes on with a default `info`.
  Vorschauauftrag auftrag(Fixtur f, Codec codec, std::string id = "j1x-v") {
    Vorschauauftrag a;
    LaufGriff analyse;
    auto info =
        video_analysieren("/usr/bin/ffprobe", fixtur(f).string(), analyse, std::chrono::minutes(1));
    EXPECT_TRUE(info) << info.fehler();
    if (info) a.info = info.wert();
    a.e = pruefung::einstellungen(codec, Geraet::cpu);
    a.e.gruendlichkeit = 1;
    a.e.ton.modus = TonModus::aac;
    a.id = std::move(id);
    a.ordner = stuecke;
    // The tool lies in bin, outside `stuecke`, so the folder listings show preview files alone.
    a.ffmpeg = pruefung::begrenztes_werkzeug(ordner / "bin", "ffmpeg", 120,
                                             pruefung::kodierer_speicher_mb());
    // These flags are set by hand, since no check of the tool runs here. `vmaf` is not among them,
    // so a score is expected just in tests that switch it on.
    a.kann.x264 = a.kann.x265 = a.kann.svtav1 = a.kann.zscale = true;
    a.ab = 0.5;
    a.dauer = 2;
    a.q = 40;
    return a;
  }

  // Clears the reports first, so that anteile() describes the latest run and not the ones before
  // it.
  Ergebnis<VorschauErgebnis> rechnen(const Vorschauauftrag& a) {
    meldungen.clear();
    return vorschau_rechnen(
        a, griff, [this](const Fortschritt& f) { meldungen.push_back(f); }, wach);
  }

  std::vector<double> anteile() const {
    std::vector<double> liste;
    for (const Fortschritt& f : meldungen) liste.push_back(f.anteil);
    return liste;
  }
};

// Three runs in one folder: the first makes the piece, its display copy and the cut, the second
// changes the quality and must find the cut again, the third moves the start and must cut anew.
TEST_F(Vorschau, AnAv1JobEncodesCutsAndCopiesForDisplayThenReusesTheCut) {
  pruefung::Wachhund hund(280);
  Vorschauauftrag a = auftrag(Fixtur::zwei_ton, Codec::av1);
  // Pieces of other jobs, one whose id begins like this job's.
  for (const char* fremd : {"neu-j1x2-0123456789abcdef.mp4", "neu-j2-0123456789abcdef.mp4"})
    test::datei_schreiben(stuecke / fremd, "");

  const auto erste = rechnen(a);
  ASSERT_TRUE(erste) << erste.fehler();
  const VorschauErgebnis& v = erste.wert();
  const std::string neu = v.neu.filename().string();
  // The length is 8 for neu-j1x-, 16 for the digest and 4 for .mp4, together 28.
  EXPECT_TRUE(neu.starts_with("neu-j1x-") && neu.ends_with(".mp4") && neu.size() == 28) << neu;
  // The display copy shares the piece's digest: the last 4 characters are taken off and
  // -anzeige.mp4 is added.
  EXPECT_EQ(v.neuAnzeige, stuecke / (neu.substr(0, neu.size() - 4) + "-anzeige.mp4"));
  EXPECT_EQ(v.original.parent_path(), stuecke);
  EXPECT_TRUE(v.original.filename().string().starts_with("original-"));
  EXPECT_EQ(test::ordner_inhalt(stuecke),
            sortiert({"neu-j1x2-0123456789abcdef.mp4", "neu-j2-0123456789abcdef.mp4",
                      v.neuAnzeige.filename().string(), neu, v.original.filename().string()}));

  // Shares rise through the encode to 0.7 and through the cut to 1.
  const std::vector<double> f = anteile();
  // back() on an empty vector is undefined, so the test stops here if nothing was reported.
  ASSERT_FALSE(f.empty());
  EXPECT_TRUE(std::is_sorted(f.begin(), f.end()));
  // The encode ends at exactly 0.7 and the cut must not report that value a second time.
  EXPECT_EQ(std::count(f.begin(), f.end(), 0.7), 1);
  EXPECT_EQ(f.back(), 1.0);
  EXPECT_TRUE(std::any_of(f.begin(), f.end(), [](double x) { return x > 0.7 && x <= 1.0; }));

  // The piece keeps both tracks as the encode would; the display copy and the cut have one.
  EXPECT_EQ(stroeme(v.neu), (Liste{"video:av1", "audio:aac", "audio:aac"}));
  EXPECT_EQ(stroeme(v.neuAnzeige), (Liste{"video:h264", "audio:aac"}));
  EXPECT_EQ(stroeme(v.original), (Liste{"video:h264", "audio:aac"}));
  EXPECT_EQ(sondieren(v.neuAnzeige)["format"]["format_name"], "mov,mp4,m4a,3gp,3g2,mj2");
  // A cut ends on whole pictures and sound packets, so the length in the container may differ a
  // little from 2 s.
  EXPECT_NEAR(std::stod(sondieren(v.original)["format"]["duration"].get<std::string>()), 2.0, 0.1);
  EXPECT_EQ(v.bytes, fs::file_size(v.neu));
  EXPECT_EQ(v.kbps, hochrechnen(v.bytes, 2, a.info.dauer).kbps);
  EXPECT_EQ(v.bytesGanz, hochrechnen(v.bytes, 2, a.info.dauer).bytesGanz);
  EXPECT_FALSE(v.vmaf);  // no libvmaf
  EXPECT_EQ(v.ab, 0.5);
  EXPECT_EQ(v.dauer, 2);

  // Another quality value: a new piece, the cut from the cache, the older piece gone.
  a.q = 50;
  const auto zweite = rechnen(a);
  ASSERT_TRUE(zweite) << zweite.fehler();
  const VorschauErgebnis& w = zweite.wert();
  // The quality value changes the name of the piece but not that of the cut, which is why the cut
  // can be found again.
  EXPECT_NE(w.neu, v.neu);
  EXPECT_EQ(w.original, v.original);
  // No cut runs this time, so the shares stop where the encode ends. The display copy is made anew
  // all the same, without a report of its own.
  EXPECT_EQ(anteile().back(), 0.7);
  // The older piece is gone together with its display copy. The file of job j1x2 stays although it
  // begins with neu-j1x: the clean-up has to match the id up to the hyphen after it.
  EXPECT_EQ(test::ordner_inhalt(stuecke),
            sortiert({"neu-j1x2-0123456789abcdef.mp4", "neu-j2-0123456789abcdef.mp4",
                      w.neuAnzeige.filename().string(), w.neu.filename().string(),
                      v.original.filename().string()}));
  EXPECT_EQ(wach.gehalten, 2);
  EXPECT_EQ(wach.losgelassen, 2);

  // Another piece of the source is another cut.
  a.ab = 1;
  const auto dritte = rechnen(a);
  ASSERT_TRUE(dritte) << dritte.fehler();
  // The start is written into the cut's arguments, now 1.000 instead of 0.500, so the name
  // differs, the cut runs and the last share is 1 again.
  EXPECT_NE(dritte.wert().original, v.original);
  EXPECT_EQ(anteile().back(), 1.0);
}

// An H.264 piece serves as its own display copy: both paths name one file and the folder holds no
// -anzeige file. The expected list needs no sorting here, as neu- comes before original-.
TEST_F(Vorschau, AnH264JobIsItsOwnDisplayCopy) {
  pruefung::Wachhund hund(200);
  const auto v = rechnen(auftrag(Fixtur::zwei_ton, Codec::h264));
  ASSERT_TRUE(v) << v.fehler();
  EXPECT_EQ(v.wert().neuAnzeige, v.wert().neu);
  EXPECT_EQ(stroeme(v.wert().neu), (Liste{"video:h264", "audio:aac", "audio:aac"}));
  EXPECT_EQ(test::ordner_inhalt(stuecke),
            (Liste{v.wert().neu.filename().string(), v.wert().original.filename().string()}));
}

// A copied picture is the source's stream: it gets a display copy unless the source itself is
// H.264 in 8-bit 4:2:0, whatever codec the job names.
TEST_F(Vorschau, ACopiedPictureGetsADisplayCopyByTheSourcesCodec) {
  pruefung::Wachhund hund(280);
  struct Fall {
    Fixtur quelle;
    Codec codec;
    bool kopie;
    const char* bild;  // the picture stream of the encoded piece
  };
  // The first job names H.264 but carries the source's HEVC along, so it needs a copy. The second
  // names AV1, yet its piece is already H.264 and is shown as it is.
  for (const Fall& f : {Fall{Fixtur::hdr, Codec::h264, true, "video:hevc"},
                        Fall{Fixtur::zwei_ton, Codec::av1, false, "video:h264"}}) {
    SCOPED_TRACE(f.bild);
    Vorschauauftrag a = auftrag(f.quelle, f.codec);
    a.e.bildKopieren = true;
    a.e.ton.spuren = {-1};
    // ffmpeg can begin a copied stream only at a key frame, so the piece is taken from the very
    // start of the clip.
    a.ab = 0;
    a.dauer = 1;
    const auto v = rechnen(a);
    ASSERT_TRUE(v) << v.fehler();
    EXPECT_EQ(stroeme(v.wert().neu), Liste{f.bild});
    EXPECT_EQ(v.wert().neuAnzeige != v.wert().neu, f.kopie);
    EXPECT_EQ(stroeme(v.wert().neuAnzeige).front(), "video:h264");
  }
}

// With `x264` off, neuAnzeige falls back to the HEVC piece itself. The cut is still made, as MJPEG
// in an MP4 container.
TEST_F(Vorschau, WithoutX264TheCutIsMjpegAndNoCopyIsMade) {
  pruefung::Wachhund hund(200);
  Vorschauauftrag a = auftrag(Fixtur::zwei_ton, Codec::hevc);
  a.kann.x264 = false;
  a.e.ton.spuren = {-1};
  const auto v = rechnen(a);
  ASSERT_TRUE(v) << v.fehler();
  EXPECT_EQ(v.wert().neuAnzeige, v.wert().neu);
  EXPECT_EQ(stroeme(v.wert().neu), Liste{"video:hevc"});
  EXPECT_EQ(stroeme(v.wert().original), Liste{"video:mjpeg"});
  EXPECT_EQ(sondieren(v.wert().original)["format"]["format_name"], "mov,mp4,m4a,3gp,3g2,mj2");
}

// The first progress report cancels, so the run is stopped inside the encode, before a cut could
// begin. The result is marked as cancelled and not just as failed, and the hold is released on
// this path too.
TEST_F(Vorschau, ACancelDuringTheEncodeCutsNoSourceAndLeavesNothing) {
  pruefung::Wachhund hund(200);
  Vorschauauftrag a = auftrag(Fixtur::lang, Codec::av1);
  a.e.gruendlichkeit = 7;
  // 15 s instead of 2 give the encode time to send a report before it ends.
  a.dauer = 15;
  const auto v = vorschau_rechnen(
      a, griff, [this](const Fortschritt&) { lauf_abbrechen(griff); }, wach);
  ASSERT_FALSE(v);
  EXPECT_TRUE(v.abgebrochen());
  EXPECT_EQ(v.fehler(), "abgebrochen");
  EXPECT_EQ(test::ordner_inhalt(stuecke), Liste{});
  EXPECT_EQ(wach.losgelassen, 1);
}

// ffmpeg fails on exactly one of the runs: the call ends with ffmpeg's text and takes its own
// files with it; a source piece cut before stays for the next call.
TEST_F(Vorschau, AFailedRunEndsTheCallAndRemovesItsOwnFiles) {
  pruefung::Wachhund hund(280);
  struct Fall {
    const char* was;
    // Matched against the arguments joined by blanks. The cut is recognised by its temporary name
    // .teil.mp4, the display copy by its output name.
    const char* erkennen;  // a shell pattern of the failing run's arguments
  };
  const Fall faelle[] = {
      {"the encode", "*-progress*libsvtav1*"},
      {"the cut", "*.teil.mp4*"},
      {"the display copy", "*-anzeige.mp4*"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    // A cut left by another case would be reused and its run skipped, so the folder starts empty.
    fs::remove_all(stuecke);
    fs::create_directories(stuecke);
    Vorschauauftrag a = auftrag(Fixtur::zwei_ton, Codec::av1);
    // The added shell lines act before the real ffmpeg: a matching run prints the error and exits
    // with 1, the others go through.
    a.ffmpeg = pruefung::begrenztes_werkzeug(ordner / "kaputt", "ffmpeg", 120,
                                             pruefung::kodierer_speicher_mb(),
                                             std::string("case \"$*\" in ") + f.erkennen +
                                                 ") echo 'Error: kaputt' >&2; exit 1;; esac\n");
    const auto v = rechnen(a);
    ASSERT_FALSE(v);
    EXPECT_FALSE(v.abgebrochen());
    // The caller gets ffmpeg's own text, without the line break that echo adds.
    EXPECT_EQ(v.fehler(), "Error: kaputt");
    const Liste uebrig = test::ordner_inhalt(stuecke);
    // By the time of the display copy the cut is complete and has lost its temporary name, so it
    // stays for reuse. After the two earlier failures no finished cut exists.
    if (std::string(f.was) == "the display copy") {
      ASSERT_EQ(uebrig.size(), 1u);
      EXPECT_TRUE(uebrig[0].starts_with("original-") && !uebrig[0].ends_with(".teil.mp4"));
    } else {
      EXPECT_EQ(uebrig, Liste{});
    }
    // Compared after each case, so a missing release shows up at the case that caused it.
    EXPECT_EQ(wach.gehalten, wach.losgelassen);
  }
}

// With libvmaf the piece is scored against the source piece; a VMAF run that fails or is
// cancelled leaves only the score out.
TEST_F(Vorschau, TheVmafStandInScoresThePiece) {
  // An empty text means that nothing is missing; otherwise it becomes the reason printed for the
  // skip.
  if (const std::string fehlt = pruefung::vmaf_ersatz_fehlt(); !fehlt.empty())
    GTEST_SKIP() << fehlt;
  pruefung::Wachhund hund(280);
  Vorschauauftrag a = auftrag(Fixtur::zwei_ton, Codec::av1);
  a.ffmpeg = pruefung::vmaf_werkzeug(ordner / "vmaf", 120, pruefung::kodierer_speicher_mb());
  a.kann.vmaf = true;
  const auto v = rechnen(a);
  ASSERT_TRUE(v) << v.fehler();
  ASSERT_TRUE(v.wert().vmaf);
  // VMAF scores run from 0 to 100. The lower bound is loose, since the exact score depends on the
  // encoder.
  EXPECT_GT(*v.wert().vmaf, 50.0f);
  EXPECT_LE(*v.wert().vmaf, 100.0f);
  EXPECT_EQ(anteile().back(), 1.0);  // the score run reports nothing
}

TEST_F(Vorschau, AFailedOrCancelledVmafRunLeavesTheScoreOut) {
  pruefung::Wachhund hund(280);
  // Created by the scripted ffmpeg once its VMAF run has started, which tells the waiting test
  // when to cancel.
  const fs::path marke = ordner / "vmaf-laeuft";
  struct Fall {
    const char* was;
    // Pasted into a case branch of the wrapper. Each entry ends in exit or exec, so the run does
    // not go on to the real ffmpeg. With exec the sleep takes the shell's place, and stopping the
    // process stops the sleep.
    std::string vmaf_lauf;  // shell lines for the run of a libvmaf graph
    bool abbrechen;
  };
  const Fall faelle[] = {
      {"a failing run", "echo 'No such filter: libvmaf' >&2; exit 1", false},
      {"a run without a score", "exit 0", false},
      // Last: the handle stays cancelled.
      {"a cancelled run", "touch '" + marke.string() + "'; exec sleep 600", true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    Vorschauauftrag a = auftrag(Fixtur::zwei_ton, Codec::h264);
    a.ffmpeg = pruefung::begrenztes_werkzeug(
        ordner / "ohne-vmaf", "ffmpeg", 120, pruefung::kodierer_speicher_mb(),
        "case \"$*\" in *libvmaf*) " + f.vmaf_lauf + ";; esac\n");
    a.kann.vmaf = true;
    // Runs on a second thread, because this one has to cancel while the call is still busy.
    // `meldungen` is filled during that call and must not be read before get() returns.
    auto laeuft = std::async(std::launch::async, [&] { return rechnen(a); });
    if (f.abbrechen) {
      while (!fs::exists(marke)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // The piece and the cut exist by now, since the score run compares them. The cancel
      // therefore costs the score and not the result.
      lauf_abbrechen(griff);
    }
    const auto v = laeuft.get();
    // Success even in the cancelled case, unlike a cancel during the encode, which ends the call
    // without a result.
    ASSERT_TRUE(v) << v.fehler();
    EXPECT_FALSE(v.wert().vmaf);
    EXPECT_TRUE(fs::exists(v.wert().neu));
  }
}

}  // namespace
}  // namespace zarvik
