// kodieren through the test host with Debian's ffmpeg on generated clips: the finished file, the
// progress events, the command line that planen showed, cancelling and the window's end in the
// middle, failures, refusals before anything starts, and the partial file's safety.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <functional>
#include <future>

#include "app/kommandos/planen.h"
#include "auftragsprozess.h"
#include "hilfen.h"
#include "kern/antworten.h"
#include "kern/lesen.h"
#include "kern/text.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;

// ffprobe's view of a finished file.
Json sondieren(const fs::path& datei) {
  const auto a = pruefung::begrenzt_laufen({"ffprobe", "-v", "error", "-show_entries",
                                            "format=format_name,duration:stream=codec_type,"
                                            "codec_name,width,height,duration",
                                            "-of", "json", datei.string()},
                                           60, 1024);
  EXPECT_EQ(a.code, 0) << a.fehler;
  return a.code == 0 ? Json::parse(a.aus) : Json::object();
}

// The length of a file, or -1 when ffprobe finds none.
double dauer_von(const fs::path& datei) {
  // ffprobe writes durations into its JSON as text, hence std::stod on a string. Both keys are
  // looked for first, since a damaged file may have no known length; -1 is far below the lengths
  // the tests expect, so the caller's comparison fails.
  const Json probe = sondieren(datei);
  if (!probe.contains("format") || !probe["format"].contains("duration")) return -1.0;
  return std::stod(probe["format"]["duration"].get<std::string>());
}

class Kodieren : public test::Auftragsprozess {
 protected:
  const fs::path halt = bin / "anhalten";  // while it exists, each ffmpeg stops before it starts

  void SetUp() override {
    pruefung::begrenztes_werkzeug(bin, "ffmpeg", 300, pruefung::kodierer_speicher_mb(),
                                  notieren() + "[ -e '" + halt.string() + "' ] && kill -STOP $$\n");
    ASSERT_NO_FATAL_FAILURE(host_starten());
  }

  // The encodes started so far: the runs whose output is a partial file.
  static bool ist_kodierung(const test::Werkzeuglauf& lauf) {
    // Runs that ask ffmpeg for its version or abilities are noted as well, so an encode is known
    // by its last argument, where the output stands. The check for an empty list comes first,
    // since back() on an empty vector is undefined.
    return !lauf.argv.empty() && lauf.argv.back().ends_with(".teil");
  }
  std::vector<test::Werkzeuglauf> kodierlaeufe() const { return werkzeuglaeufe(ist_kodierung); }

  // A slow encode of the long clip (x265 at its most thorough), started and running.
  std::future<httplib::Result> langsam_starten(const std::string& id, const fs::path& ziel) {
    Json e = test::einstellungen_json("hevc", "mkv", ziel);
    e["gruendlichkeit"] = 7;
    auto antwort = im_hintergrund(
        "kodieren", {{"id", id}, {"info", info_von(Fixtur::lang)}, {"e", e}, {"q", 30}});
    EXPECT_TRUE(ereignisse->mittendrin("fortschritt", id)) << "no progress while ffmpeg runs";
    EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{"lang (Zarvik HEVC).mkv.teil"});
    return antwort;
  }

  // Call it after the encode's answer has been taken. The listing must be empty, so a finished
  // file counts as left over just like a partial one, and a process that still mentions the test's
  // folder would be a tool that outlived its job.
  void nichts_uebrig(const fs::path& ziel) const {
    EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{});
    EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
  }
};

TEST_F(Kodieren, EncodesEachCodecIntoBothContainersAsPlanned) {
  pruefung::Wachhund wachhund(280);
  const Json info = info_von(Fixtur::zwei_ton);
  const Json intro = antwort("clip_lesen", {{"pfad", fixtur(Fixtur::clip_breit).string()}});
  const Json outro = antwort("clip_lesen", {{"pfad", fixtur(Fixtur::clip_stumm).string()}});
  // Copied sound keeps what lies before a trimmed start (mp4 hides it in an edit list), so the
  // trimmed Matroska cases encode their sound.
  struct Fall {
    std::string codec, behaelter, ton;
    std::optional<double> start, ende;
    bool mit_intro, mit_outro;
    std::string videocodec, format, name;
    double dauer;
  };
  // ffprobe names a container by its demuxer, and one demuxer reads the whole mp4 family, so an
  // mp4 file reports this full list instead of `mp4`.
  const std::string mp4 = "mov,mp4,m4a,3gp,3g2,mj2";
  const std::string mkv = "matroska,webm";
  // The lengths add up from a 3 s source: 0.5 to 2.5 gives 2.0, and a start at 1.0 with no end
  // gives 3.0 - 1.0 = 2.0. The intro lasts 1 s, so the whole source with it makes 4.0, and the
  // second from 1.0 to 2.0 with it makes 2.0. In the last case 1.5 s of source, 1 s of intro and
  // 1.5 s of outro make 4.0.
  const Fall faelle[] = {
      {"h264",
       "mp4",
       "original",
       {},
       {},
       false,
       false,
       "h264",
       mp4,
       "zwei-ton (Zarvik H.264).mp4",
       3.0},
      {"hevc", "mkv", "aac", 0.5, 2.5, false, false, "hevc", mkv, "zwei-ton (Zarvik HEVC).mkv",
       2.0},
      {"av1", "mp4", "original", {}, {}, true, false, "av1", mp4, "zwei-ton (Zarvik AV1).mp4", 4.0},
      {"av1", "mkv", "flac", 1.0, {}, false, false, "av1", mkv, "zwei-ton (Zarvik AV1).mkv", 2.0},
      {"hevc", "mp4", "original", 1.0, 2.0, true, false, "hevc", mp4, "zwei-ton (Zarvik HEVC).mp4",
       2.0},
      {"h264", "mkv", "original", 1.0, 2.5, true, true, "h264", mkv, "zwei-ton (Zarvik H.264).mkv",
       4.0},
  };
  int nummer = 0;
  for (const Fall& f : faelle) {
    const std::string id = "j" + std::to_string(++nummer);
    SCOPED_TRACE(id + " " + f.codec + " " + f.behaelter);
    const fs::path ziel = o / id;
    Json e = test::einstellungen_json(f.codec, f.behaelter, ziel);
    e["ton"]["modus"] = f.ton;
    if (f.start) e["start"] = *f.start;
    if (f.ende) e["ende"] = *f.ende;
    if (f.mit_intro) e["intro"] = intro;
    if (f.mit_outro) e["outro"] = outro;
    // Planned before the encode, because planen looks for a free name: asked afterwards, it would
    // meet the finished file and answer with another name.
    const Json plan = antwort("planen", {{"info", info}, {"e", e}});
    const std::size_t vorher = kodierlaeufe().size();

    const Json aus = antwort("kodieren", {{"id", id}, {"info", info}, {"e", e}, {"q", 30}});
    EXPECT_EQ(aus["pfad"], plan["zielpfad"]);
    EXPECT_EQ(aus["pfad"], (ziel / f.name).string());
    EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{f.name});
    const fs::path datei = ziel / f.name;
    EXPECT_EQ(aus["bytes"], fs::file_size(datei));

    // The list that ran is the one planen showed, writing the partial file instead.
    const auto liste = kodierlaeufe();
    // One more encode than before, so the job did not run twice. The runs of earlier cases stay in
    // the list, which is why the loop below picks the run by its output path and not by its
    // position.
    ASSERT_EQ(liste.size(), vorher + 1);
    std::vector<std::string> argv;
    for (const test::Werkzeuglauf& lauf : liste)
      if (lauf.argv.back() == datei.string() + ".teil") argv = lauf.argv;
    ASSERT_FALSE(argv.empty());
    // With the output path swapped back, the noted arguments have to give planen's text exactly.
    // befehl_text puts `ffmpeg` in front itself, so argv holds the arguments alone.
    argv.back() = datei.string();
    EXPECT_EQ(plan["befehl"], befehl_text(argv));

    const Json probe = sondieren(datei);
    EXPECT_EQ(probe["format"]["format_name"], f.format);
    EXPECT_NEAR(dauer_von(datei), f.dauer, 0.15);
    std::size_t bilder = 0, toene = 0;
    for (const Json& s : probe["streams"]) {
      if (s["codec_type"] == "video") {
        ++bilder;
        EXPECT_EQ(s["codec_name"], f.videocodec);
        EXPECT_EQ(s["width"], plan["breite"]);
        EXPECT_EQ(s["height"], plan["hoehe"]);
      }
      if (s["codec_type"] == "audio") ++toene;
    }
    EXPECT_EQ(bilder, 1u);
    EXPECT_EQ(toene, plan["ton"]["spuren"].size());

    // This vector hides the namespace alias `fs` for plain uses, but `fs::file_size` below still
    // means the namespace, because a name before `::` is looked up among namespaces and types, not
    // variables.
    const std::vector<Json> fs = ereignisse->fortschritte("fortschritt", id);
    ASSERT_FALSE(fs.empty());
    // Equal shares may follow each other, a smaller one may not. The last event must stand at
    // exactly 1.0 and carry the finished file's size, the same number that the answer gives in
    // `bytes`.
    for (std::size_t i = 1; i < fs.size(); ++i)
      EXPECT_LE(fs[i - 1]["anteil"].get<double>(), fs[i]["anteil"].get<double>());
    EXPECT_EQ(fs.back()["anteil"], 1.0);
    EXPECT_EQ(fs.back()["bytes"], fs::file_size(datei));
  }
}

TEST_F(Kodieren, CancelledInTheMiddleLeavesNothingBehind) {
  pruefung::Wachhund wachhund(280);
  const fs::path ziel = o / "aus";
  auto kodiert = langsam_starten("j1", ziel);
  EXPECT_EQ(antwort("abbrechen", {{"id", "j1"}}), Json());
  const auto r = kodiert.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422);
  EXPECT_EQ(r->body, "abgebrochen");
  nichts_uebrig(ziel);
}

TEST_F(Kodieren, TheWindowsEndCancelsTheEncodeAndTheHostEnds) {
  pruefung::Wachhund wachhund(280);
  const fs::path ziel = o / "aus";
  auto kodiert = langsam_starten("j1", ziel);
  EXPECT_EQ(zerstoeren(), 204);
  // The open call must still get its answer although the window is gone, and then the host has to
  // leave by itself. warten gives -1 after a signal, the kill at its own time limit included, so 0
  // means an orderly end.
  const auto r = kodiert.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "abgebrochen");
  EXPECT_EQ(host->warten(), 0);
  nichts_uebrig(ziel);
}

TEST_F(Kodieren, AFailedEncodeReportsFfmpegsLastLinesAndLeavesNoPartialFile) {
  pruefung::Wachhund wachhund(280);
  const fs::path ziel = o / "aus";
  const Json info = info_von(Fixtur::kaputt);
  const std::string text = fehler("kodieren", {{"id", "j1"},
                                               {"info", info},
                                               {"e", test::einstellungen_json("h264", "mp4", ziel)},
                                               {"q", 30}});
  ASSERT_EQ(kodierlaeufe().size(), 1u);
  // The qualified name is needed: the new variable `zeilen` is already in scope in its own
  // initializer and would hide the function.
  const auto zeilen = zarvik::zeilen(text);
  ASSERT_FALSE(zeilen.empty());
  EXPECT_LE(zeilen.size(), 6u);
  for (const std::string_view z : zeilen) EXPECT_NE(z.find_first_not_of(" \t\r"), z.npos);
  EXPECT_EQ(zeilen.back(), "Conversion failed!");
  nichts_uebrig(ziel);
}

// Lossless sources into mp4: FLAC, which Debian's ffmpeg writes into mp4 only with
// experimental features allowed, by every road that leads there.
TEST_F(Kodieren, LosslessSoundGoesIntoMp4AsFlac) {
  pruefung::Wachhund wachhund(280);
  struct Fall {
    Fixtur f;
    std::string modus;
    double db;
  };
  // PCM has to be encoded to become FLAC, while a FLAC source could be copied. A level change of 4
  // or -3 dB rules out a plain copy even in mode `original`, since samples must be decoded to be
  // changed, and the result still has to be FLAC.
  const Fall faelle[] = {
      {Fixtur::pcm_mov, "original", 0}, {Fixtur::pcm_mov, "flac", 0},
      {Fixtur::pcm_mov, "original", 4}, {Fixtur::flac_mkv, "original", 0},
      {Fixtur::flac_mkv, "flac", 0},    {Fixtur::flac_mkv, "original", -3},
  };
  int nummer = 0;
  for (const Fall& f : faelle) {
    const std::string id = "j" + std::to_string(++nummer);
    SCOPED_TRACE(id + " " + fixtur(f.f).filename().string() + " " + f.modus);
    const fs::path ziel = o / id;
    Json e = test::einstellungen_json("h264", "mp4", ziel);
    e["ton"]["modus"] = f.modus;
    if (f.db != 0) e["ton"]["pegel"] = Json::array({{{"nr", 0}, {"db", f.db}, {"rolle", ""}}});
    const Json aus =
        antwort("kodieren", {{"id", id}, {"info", info_von(f.f)}, {"e", e}, {"q", 30}});
    ASSERT_TRUE(aus.contains("pfad"));
    const Json probe = sondieren(aus["pfad"].get<std::string>());
    EXPECT_EQ(probe["format"]["format_name"], "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()), 2.0, 0.1);
    std::size_t toene = 0;
    for (const Json& s : probe["streams"]) {
      if (s["codec_type"] != "audio") continue;
      ++toene;
      EXPECT_EQ(s["codec_name"], "flac");
      EXPECT_NEAR(std::stod(s["duration"].get<std::string>()), 2.0, 0.1);
    }
    EXPECT_EQ(toene, 1u);
  }
}

// A source whose average rate is not its nominal one (a dropped frame), joined with an intro:
// the encode ends with the planned length instead of duplicating frames without end.
TEST_F(Kodieren, AJoinOfASourceWithADroppedFrameHasThePlannedLength) {
  pruefung::Wachhund wachhund(280);
  const Json info = info_von(Fixtur::bild_fehlt);
  ASSERT_EQ(info["vfr"], false);  // the rates differ by about 1 %
  const Json intro = antwort("clip_lesen", {{"pfad", fixtur(Fixtur::clip_breit).string()}});
  for (const std::string behaelter : {"mp4", "mkv"}) {
    SCOPED_TRACE(behaelter);
    const fs::path ziel = o / behaelter;
    Json e = test::einstellungen_json("h264", behaelter, ziel);
    e["intro"] = intro;
    const Json aus =
        antwort("kodieren", {{"id", "j-" + behaelter}, {"info", info}, {"e", e}, {"q", 30}});
    ASSERT_TRUE(aus.contains("pfad"));
    EXPECT_NEAR(dauer_von(aus["pfad"].get<std::string>()),
                info["dauer"].get<double>() + intro["dauer"].get<double>(), 0.15);
  }
}

// A full disk: ffmpeg's statistics after the reason do not push it out of the text, and the
// partial file is gone.
TEST_F(Kodieren, AFullDiskSaysSoAndLeavesNoPartialFile) {
  pruefung::Wachhund wachhund(280);
  const fs::path ziel = o / "voll";
  pruefung::KleinesDateisystem voll(ziel, 64);
  // Without the small filesystem nothing would fill up, so the test is skipped where mounting
  // fails. `voll` lives to the end of the body, so the check for leftovers looks at the folder
  // while the small filesystem is still in use.
  if (!voll.bereit()) GTEST_SKIP() << "no tmpfs can be mounted here: " << voll.fehler();
  const std::string text = fehler("kodieren", {{"id", "j1"},
                                               {"info", info_von(Fixtur::lang)},
                                               {"e", test::einstellungen_json("h264", "mkv", ziel)},
                                               {"q", 30}});
  EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
  EXPECT_LE(zarvik::zeilen(text).size(), 6u);
  nichts_uebrig(ziel);
}

TEST_F(Kodieren, RefusalsComeBeforeAnythingStarts) {
  pruefung::Wachhund wachhund(280);
  const fs::path neu = o / "neu" / "tief";
  // This record is built by hand because analysing would need the tools, and the first refusal
  // depends on the host not having found them yet. The two halves must keep their order: the
  // clip_lesen call further down succeeds only with tools.
  Info ohne = pruefung::quelle(320, 240, 25, 3);
  ohne.pfad = fixtur(Fixtur::zwei_ton).string();
  EXPECT_EQ(fehler("kodieren", {{"id", "j1"},
                                {"info", Json::parse(json_text(ohne))},
                                {"e", test::einstellungen_json("h264", "mp4", neu)},
                                {"q", 30}}),
            "ffmpeg fehlt noch.");

  const Json info = info_von(Fixtur::zwei_ton);
  Json intro = antwort("clip_lesen", {{"pfad", fixtur(Fixtur::clip_breit).string()}});
  // A relative path for the case that tests it. The case with the negative length puts a full path
  // back, since otherwise the path would be refused and the length would not be what the test
  // sees.
  intro["pfad"] = "intro.mp4";
  test::datei_schreiben(o / "datei", "x");
  // The length has to be given: built from the literal alone, the string would end at the NUL and
  // be empty.
  const std::string nul("\0", 1);
  const std::string nul_text = "Pfade und Namen dürfen kein NUL-Zeichen enthalten.";
  struct Fall {
    std::string was;
    std::function<void(Json&)> aendern;
    std::string fehler;
  };
  const Fall faelle[] = {
      {"a folder below a file",
       [&](Json& a) { a["e"]["ordner"] = (o / "datei" / "unter").string(); },
       "Zielordner: Not a directory"},
      {"a span of no length",
       [](Json& a) {
         // The source is 3 s long. An end at 8 is cut to 3, which lies before the start at 5, so
         // nothing is left. The later case from 2 to 1 lies inside the source and is in the wrong
         // order by itself.
         a["e"]["start"] = 5;
         a["e"]["ende"] = 8;
       },
       "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die Länge "
       "des Videos ist unbekannt."},
      {"an id that names a folder", [](Json& a) { a["id"] = "../j1"; },
       "Ungültige Auftragskennung"},
      {"a relative source", [](Json& a) { a["info"]["pfad"] = "zwei-ton.mkv"; },
       "Kein vollständiger Pfad: zwei-ton.mkv"},
      {"a relative intro", [&](Json& a) { a["e"]["intro"] = intro; },
       "Kein vollständiger Pfad: intro.mp4"},
      {"a relative folder", [](Json& a) { a["e"]["ordner"] = "ausgabe"; },
       "Kein vollständiger Pfad: ausgabe"},
      // Seen cut at the NUL, such a folder exists for every name: the name search never ended.
      {"a NUL in the folder", [&](Json& a) { a["e"]["ordner"] = o.pfad().string() + nul; },
       "invalid args `e` for command `kodieren`: " + nul_text},
      {"a NUL in the source's folder",
       [&](Json& a) { a["info"]["pfad"] = o.pfad().string() + nul + "/v.mkv"; },
       "invalid args `info` for command `kodieren`: " + nul_text},
      {"a name addition that leaves the folder", [](Json& a) { a["e"]["zusatz"] = "/../../x"; },
       "invalid args `e` for command `kodieren`: Der Namenszusatz darf weder „/“ noch ein "
       "NUL-Zeichen enthalten."},
      {"an infinite quality value", [](Json& a) { a["q"] = 1e39; },
       "Der Qualitätswert muss zwischen 0 und 51 liegen."},
      {"a quality value beyond the codec's range", [](Json& a) { a["q"] = 52; },
       "Der Qualitätswert muss zwischen 0 und 51 liegen."},
      {"an end before the start",
       [](Json& a) {
         a["e"]["start"] = 2;
         a["e"]["ende"] = 1;
       },
       "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die Länge "
       "des Videos ist unbekannt."},
      {"an intro of negative length",
       [&](Json& a) {
         Json kurz = intro;
         kurz["pfad"] = fixtur(Fixtur::clip_breit).string();
         kurz["dauer"] = -1;
         a["e"]["intro"] = kurz;
       },
       "Intro oder Outro hat keine gültige Länge."},
  };
  for (const Fall& f : faelle) {
    Json argumente = {{"id", "j1"},
                      {"info", info},
                      {"e", test::einstellungen_json("h264", "mp4", neu)},
                      {"q", 30}};
    f.aendern(argumente);
    EXPECT_EQ(fehler("kodieren", argumente), f.fehler) << f.was;
  }
  antwort("sprache", {{"englisch", true}});
  Json argumente = {{"id", "j1"},
                    {"info", info},
                    {"e", test::einstellungen_json("h264", "mp4", o / "datei")},
                    {"q", 30}};
  // The language stays set for later calls, so the switch comes after the German cases. Here the
  // target folder is itself a file, while the table has one below a file; both end in the same
  // system error.
  EXPECT_EQ(fehler("kodieren", argumente), "Target folder: Not a directory");

  EXPECT_TRUE(kodierlaeufe().empty());
  // `neu` did not exist at the start. Its absence shows that refusals come before the target
  // folder is made, not just before ffmpeg runs.
  EXPECT_FALSE(fs::exists(o / "neu"));
}

TEST_F(Kodieren, AFileThatAppearsDuringTheEncodeIsNeverReplacedButADanglingLinkIs) {
  pruefung::Wachhund wachhund(280);
  const fs::path ziel = o / "aus";
  const fs::path datei = ziel / "zwei-ton (Zarvik H.264).mp4";
  const fs::path teil = ziel / "zwei-ton (Zarvik H.264).mp4.teil";
  // Read before `halt` exists, because the wrapper stops every ffmpeg while that file is there,
  // whatever the run is for.
  const Json info = info_von(Fixtur::zwei_ton);
  test::datei_schreiben(halt, "");
  auto kodiert = im_hintergrund("kodieren", {{"id", "j1"},
                                             {"info", info},
                                             {"e", test::einstellungen_json("h264", "mp4", ziel)},
                                             {"q", 30}});
  const auto lauf = angehaltener_lauf(ist_kodierung);
  ASSERT_TRUE(lauf);
  // Claimed by the core before ffmpeg began.
  EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{teil.filename()});
  EXPECT_EQ(fs::file_size(teil), 0u);

  // The name was free when the job claimed it and is taken now, which shows when the finished file
  // is to be moved. The stop at the start makes this order certain. `halt` is removed before the
  // wake-up so that the later encode `j2` is not stopped as well.
  test::datei_schreiben(datei, "fremd");
  fs::remove(halt);
  ::kill(lauf->pid, SIGCONT);
  const auto r = kodiert.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422);
  EXPECT_EQ(r->body, "Umbenennen: File exists");
  EXPECT_TRUE(test::datei_lesen(datei) == "fremd");
  // The finished encode stays under its partial name, whole.
  EXPECT_NEAR(dauer_von(teil), 3.0, 0.15);

  // A link to nothing holds no file: the name search counts it free, and the move replaces it.
  const fs::path link = o / "link" / datei.filename();
  fs::create_directories(link.parent_path());
  fs::create_symlink(o / "fehlt", link);
  const Json aus = antwort("kodieren", {{"id", "j2"},
                                        {"info", info},
                                        {"e", test::einstellungen_json("h264", "mp4", o / "link")},
                                        {"q", 30}});
  EXPECT_EQ(aus["pfad"], link.string());
  // symlink_status looks at the entry itself. status would follow a link, and a link to a regular
  // file would then pass too.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
}

TEST_F(Kodieren, TwoEncodesOfOneNameNeverShareAPartialFile) {
  pruefung::Wachhund wachhund(280);
  const Json info = info_von(Fixtur::zwei_ton);
  const std::string name = "zwei-ton (Zarvik H.264)";

  // Someone else's partial file takes its name, for planen and kodieren alike, and stays.
  const fs::path aus = o / "aus";
  const Json e = test::einstellungen_json("h264", "mp4", aus);
  test::datei_schreiben(aus / (name + ".mp4.teil"), "fremd");
  const std::string zweiter = (aus / (name + " (2).mp4")).string();
  EXPECT_EQ(antwort("planen", {{"info", info}, {"e", e}})["zielpfad"], zweiter);
  EXPECT_EQ(antwort("kodieren", {{"id", "j1"}, {"info", info}, {"e", e}, {"q", 30}})["pfad"],
            zweiter);
  EXPECT_TRUE(test::datei_lesen(aus / (name + ".mp4.teil")) == "fremd");

  // A second job of the same name while the first one's ffmpeg has not even begun.
  const fs::path zwei = o / "zwei";
  const Json e2 = test::einstellungen_json("h264", "mp4", zwei);
  test::datei_schreiben(halt, "");
  auto erster = im_hintergrund("kodieren", {{"id", "j2"}, {"info", info}, {"e", e2}, {"q", 30}});
  const auto lauf = angehaltener_lauf(ist_kodierung);
  ASSERT_TRUE(lauf);
  // The first run has already passed the check for `halt` and stays stopped without it; with the
  // file gone, the second encode runs through. It must finish under its own name while the first
  // still holds nothing but its claimed partial file.
  fs::remove(halt);
  EXPECT_EQ(antwort("kodieren", {{"id", "j3"}, {"info", info}, {"e", e2}, {"q", 30}})["pfad"],
            (zwei / (name + " (2).mp4")).string());
  ::kill(lauf->pid, SIGCONT);
  const auto r = erster.get();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body)["pfad"], (zwei / (name + ".mp4")).string());
  EXPECT_EQ(test::ordner_inhalt(zwei),
            (std::vector<std::string>{name + " (2).mp4", name + ".mp4"}));
  for (const std::string& datei : test::ordner_inhalt(zwei))
    EXPECT_NEAR(dauer_von(zwei / datei), 3.0, 0.15);
}

}  // namespace
}  // namespace zarvik
