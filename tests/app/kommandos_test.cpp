// The commands of the core through an in-process shell: the tool cache and its search, the
// analyses, the plan, cancelling by id and the registration of jobs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>

#include "app/kommandos/analysieren.h"
#include "app/kommandos/planen.h"
#include "app/kommandos/umgebung.h"
#include "app/src/eingaben.h"
#include "app/src/fenster_ereignis.h"
#include "app/src/verteilen.h"
#include "app/src/zustand.h"
#include "hilfen.h"
#include "huellen_double.h"
#include "kern/antworten.h"
#include "kern/plattform/kerne.h"
#include "kern/sprache.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;
using test::Huellendouble;
using test::Ordner;
using test::Umgebungswert;

// A stand-in for a tool that logs each start and then runs the real one under the limits.
void protokollierend(const fs::path& ordner, const std::string& name, const fs::path& log) {
  // Each start appends one line: $0 is the path that was started and $* its arguments. Because of
  // the appending, ffmpeg and ffprobe can share one log, and the caller reads the number of starts
  // off with zeilen(). The single quotes keep a log path with blanks in one piece.
  pruefung::begrenztes_werkzeug(ordner, name, 120, pruefung::kodierer_speicher_mb(),
                                "echo \"$0 $*\" >> '" + log.string() + "'\n");
}

// Counts line breaks, so a last line without one is not counted. A missing file gives 0: a log
// comes into being with the first start, and a test can thus ask whether a tool was started at
// all.
std::size_t zeilen(const fs::path& datei) {
  if (!fs::exists(datei)) return 0;
  const std::string inhalt = test::datei_lesen(datei);
  return static_cast<std::size_t>(std::count(inhalt.begin(), inhalt.end(), '\n'));
}

// The record is filled in by hand instead of being probed. Just the software encoders and zscale
// are switched on here; a test that wants NVENC sets those flags on its own copy.
Werkzeug begrenzte_system_werkzeuge(const fs::path& ordner) {
  Werkzeug w;
  w.ffmpeg = pruefung::begrenztes_werkzeug(ordner, "ffmpeg", 120, pruefung::kodierer_speicher_mb());
  w.ffprobe = pruefung::begrenztes_werkzeug(ordner, "ffprobe", 60, 1024);
  w.version = "5.1";
  w.kann.x264 = w.kann.x265 = w.kann.svtav1 = w.kann.zscale = true;
  return w;
}

// The order of the members matters. The folder comes first because the variable and the tools are
// placed inside it, and XDG_DATA_HOME is set before the shell is built. Destruction runs the other
// way round, so the folder goes last.
class Kommandos : public ::testing::Test {
 protected:
  Ordner o;
  Umgebungswert daten{"XDG_DATA_HOME", (o / "daten").string()};
  Huellendouble huelle;

  // Debian's tools under the limits of every real run in the tests, as a probe would find them;
  // made before a test changes PATH.
  const Werkzeug system_werkzeug_ = begrenzte_system_werkzeuge(o / "werkzeug");
  // Hands out a copy, so a test may change flags or swap a path and leave the shared record as it
  // was.
  Werkzeug system_werkzeug() const { return system_werkzeug_; }

  // The language outlives a single test. Setting it back here also covers a test that an ASSERT
  // ended early while English was on; otherwise the next test would compare German texts with
  // English ones.
  void TearDown() override { englisch_setzen(false); }

  Json antwort(const std::string& name, Json parameter) {
    return huelle.antwort(name, std::move(parameter));
  }
  std::string fehler(const std::string& name, Json parameter) {
    return huelle.fehler(name, std::move(parameter));
  }
  // Writes straight into the cache that umgebung fills. A test that is not about the search gets
  // past the check for missing tools this way, without one probe being run. An empty optional
  // clears the cache.
  void werkzeug_setzen(std::optional<Werkzeug> w) {
    huelle.app.zustand().werkzeug.mit([&](std::optional<Werkzeug>& c) { c = std::move(w); });
  }
  // Must match the folder the program derives from XDG_DATA_HOME, which the fixture points at the
  // daten folder. The umgebung test compares it with the reported folder, and the work folder test
  // puts its tools below it.
  fs::path arbeitsordner() const { return o / "daten" / "de.talvorinsketmarude.zarvik"; }
};

// Nothing fills the cache here, so each of the four commands must stop at the missing tools. The
// arguments are valid on purpose, apart from the id for kodieren, which shows that the look for
// the tools comes before the check of the id.
TEST_F(Kommandos, EveryCommandThatNeedsTheToolsFailsBeforeUmgebungFoundThem) {
  const Json info = Json::parse(json_text(pruefung::quelle(1920, 1080, 25, 60)));
  const Json e = test::neue_einstellungen_json();
  const std::string pfad = fixtur(Fixtur::zwei_ton).string();
  for (const bool en : {false, true}) {
    englisch_setzen(en);
    const std::string f = en ? "ffmpeg is still missing." : "ffmpeg fehlt noch.";
    EXPECT_EQ(fehler("planen", {{"info", info}, {"e", e}}), f);
    EXPECT_EQ(fehler("analysieren", {{"pfad", pfad}}), f);
    EXPECT_EQ(fehler("clip_lesen", {{"pfad", pfad}}), f);
    // Before the job's own checks, an id that could never be registered included.
    EXPECT_EQ(fehler("kodieren", {{"id", "../j1"}, {"info", info}, {"e", e}, {"q", 30}}), f);
  }
  // Argument errors come first.
  EXPECT_EQ(fehler("analysieren", Json::object()),
            "invalid args `pfad` for command `analysieren`: missing field `pfad`");
  // The cache is still empty at this point, yet the message names the absent field e: the
  // arguments are read before the tools are looked up.
  EXPECT_EQ(fehler("planen", {{"info", info}}),
            "invalid args `e` for command `planen`: missing field `e`");
}

// The wrappers log their starts, so the length of the log tells a cached answer from a real
// search, even though both return the same record.
TEST_F(Kommandos, UmgebungSearchesOnceAndThenAnswersFromTheCache) {
  const fs::path bin = o / "bin";
  const fs::path log = o / "starts.log";
  protokollierend(bin, "ffmpeg", log);
  protokollierend(bin, "ffprobe", log);
  // The folder with the wrappers stands first, so they are found ahead of the system's own tools
  // of the same name. The system folders stay behind it for ordinary programs.
  Umgebungswert pfad{"PATH", bin.string() + ":/usr/bin:/bin"};

  const Json erste = antwort("umgebung", {{"neu", false}});
  ASSERT_TRUE(erste["werkzeug"].is_object()) << erste.dump();
  EXPECT_EQ(erste["fehler"], "");
  EXPECT_EQ(erste["werkzeug"]["ffmpeg"], (bin / "ffmpeg").string());
  EXPECT_EQ(erste["werkzeug"]["ffprobe"], (bin / "ffprobe").string());
  // Just the beginning is compared, because a packaged build may append its own suffix to the
  // version number.
  EXPECT_TRUE(erste["werkzeug"]["version"].get<std::string>().starts_with("5.1"));
  const Json& kann = erste["werkzeug"]["kann"];
  EXPECT_TRUE(kann["x264"] && kann["x265"] && kann["svtav1"] && kann["zscale"]) << kann.dump();
  // This line ties the test to a machine without a usable NVENC encoder and with an ffmpeg that
  // lacks vmaf.
  EXPECT_FALSE(kann["av1Nvenc"] || kann["vmaf"]) << kann.dump();
  EXPECT_EQ(erste["ordner"], arbeitsordner().string());
  EXPECT_EQ(erste["kerne"], plattform::kerne_zaehlen());
  // The count serves as a baseline for the two calls below. Its exact value is left open, so
  // another probe in the search does not break the test; more than 3 shows that the search really
  // asks the tools what they can do.
  const std::size_t starts = zeilen(log);
  EXPECT_GT(starts, 3u);

  // From the cache: the same record, and not one process started.
  EXPECT_EQ(antwort("umgebung", {{"neu", false}}), erste);
  EXPECT_EQ(zeilen(log), starts);
  // A fresh search probes again.
  EXPECT_EQ(antwort("umgebung", {{"neu", true}})["werkzeug"], erste["werkzeug"]);
  // Had the cache answered in spite of neu being true, the count would have stayed at the
  // baseline, although the returned record is equal.
  EXPECT_GT(zeilen(log), starts);
  // A string is refused, not converted to a boolean, and the message quotes the value that was
  // sent.
  EXPECT_EQ(fehler("umgebung", {{"neu", "ja"}}),
            "invalid args `neu` for command `umgebung`: invalid type: string \"ja\", expected a "
            "boolean");
}

// Both places hold a full pair of tools, with one log per place, so the test sees which pair was
// picked and also whether the other one was touched.
TEST_F(Kommandos, ToolsInTheWorkFolderWinOverPath) {
  const fs::path eigene = arbeitsordner() / "ffmpeg" / "bin";
  const fs::path bin = o / "bin";
  for (const char* name : {"ffmpeg", "ffprobe"}) {
    protokollierend(eigene, name, o / "eigene.log");
    protokollierend(bin, name, o / "pfad.log");
  }
  Umgebungswert pfad{"PATH", bin.string()};
  const Json u = antwort("umgebung", {{"neu", true}});
  EXPECT_EQ(u["werkzeug"]["ffmpeg"], (eigene / "ffmpeg").string());
  // The log of the PATH tools must not even exist, which zeilen() reports as 0. A search that
  // probed both pairs and then chose the right one would fail here.
  EXPECT_EQ(zeilen(o / "pfad.log"), 0u);
}

// Calls the search directly, without shell or cache. The order it fixes is work folder, then PATH,
// then the program's folder, and a place that is unknown or empty is passed over.
TEST(WerkzeugeSuchen, PathComesBeforeTheProgramsFolderWithOrWithoutAWorkFolder) {
  enum Ort { arbeit, suchpfad, programm, keiner };
  struct Fall {
    bool arbeitsordner;     // there is a work folder
    bool im_arbeitsordner;  // it holds the tools
    bool im_suchpfad;
    bool programmordner;  // the program's folder is known; it holds the tools
    Ort gefunden;
  };
  // In the second row the work folder exists but is empty, so PATH wins although the program's
  // folder would do as well. In the last row tools do lie beside the program, but that folder is
  // not handed to the search, so nothing is found.
  const Fall faelle[] = {
      {true, true, true, true, arbeit},     {true, false, true, true, suchpfad},
      {false, false, true, true, suchpfad}, {false, false, true, false, suchpfad},
      {true, false, false, true, programm}, {false, false, false, true, programm},
      {false, false, false, false, keiner},
  };
  for (const Fall& f : faelle) {
    Ordner o;
    const fs::path eigener = o / "arbeit" / "ffmpeg" / "bin";
    const fs::path bin = o / "bin";
    const fs::path neben = o / "programm";
    // Created in each round, even where the row says there is no work folder: what differs then is
    // just the argument, not the disk.
    fs::create_directories(o / "arbeit");
    for (const char* name : {"ffmpeg", "ffprobe"}) {
      if (f.im_arbeitsordner) pruefung::skript_schreiben(eigener / name, "#!/bin/sh\nexit 0\n");
      if (f.im_suchpfad) pruefung::skript_schreiben(bin / name, "#!/bin/sh\nexit 0\n");
      // These are written whatever the row says. Whether they can be found depends on the second
      // argument of werkzeuge_suchen() alone.
      pruefung::skript_schreiben(neben / name, "#!/bin/sh\nexit 0\n");
    }
    // PATH holds nothing but this folder, so tools installed on the machine cannot slip in. Where
    // the row puts no tools into PATH, the folder does not even exist.
    Umgebungswert pfad{"PATH", bin.string()};
    const auto paar = werkzeuge_suchen(f.arbeitsordner ? std::optional(o / "arbeit") : std::nullopt,
                                       f.programmordner ? std::optional(neben) : std::nullopt);
    // The distance from the start of the table is the row's index, counted from 0, and names the
    // failing row in the output.
    const int fall = static_cast<int>(&f - faelle);
    if (f.gefunden == keiner) {
      EXPECT_EQ(paar, std::nullopt) << fall;
      continue;
    }
    ASSERT_TRUE(paar) << fall;
    const fs::path ordner = f.gefunden == arbeit ? eigener : f.gefunden == suchpfad ? bin : neben;
    EXPECT_EQ(paar->first, ordner / "ffmpeg") << fall;
    EXPECT_EQ(paar->second, ordner / "ffprobe") << fall;
  }
}

// The cache is filled first, so that its being empty at the end can be put down to the failed
// search.
TEST_F(Kommandos, NothingFoundEmptiesTheCache) {
  werkzeug_setzen(system_werkzeug());
  // This folder is not created, and the fixture's tools lie outside both PATH and the work folder,
  // so the search has nowhere to succeed.
  Umgebungswert pfad{"PATH", (o / "leer").string()};
  for (const bool en : {false, true}) {
    englisch_setzen(en);
    const Json u = antwort("umgebung", {{"neu", true}});
    EXPECT_TRUE(u["werkzeug"].is_null());
    EXPECT_EQ(u["fehler"], en ? "ffmpeg not found" : "ffmpeg nicht gefunden");
  }
  englisch_setzen(false);
  // A search that kept the old record after a failure would let this analysis run. It has to fail
  // with the same message as before the very first search.
  EXPECT_EQ(fehler("analysieren", {{"pfad", fixtur(Fixtur::zwei_ton).string()}}),
            "ffmpeg fehlt noch.");
}

TEST_F(Kommandos, AnFfmpegThatCannotStartIsReportedInFehler) {
  const fs::path bin = o / "bin";
  pruefung::skript_schreiben(bin / "ffprobe", "#!/bin/sh\nexit 0\n");
  // The file exists, but its interpreter does not. The system then reports the start as No such
  // file or directory, which is why that text turns up below for a file the search did find.
  test::datei_schreiben(bin / "ffmpeg", "#!/gibt/es/nicht\n");
  // Needed for the case to be the intended one: without the execute bit the start would fail for a
  // different reason, or the file might not count as a tool at all.
  fs::permissions(bin / "ffmpeg", fs::perms(0755));
  Umgebungswert pfad{"PATH", bin.string()};
  werkzeug_setzen(system_werkzeug());
  const Json u = antwort("umgebung", {{"neu", true}});
  EXPECT_TRUE(u["werkzeug"].is_null());
  EXPECT_EQ(u["fehler"], "ffmpeg startet nicht: No such file or directory");
  // The failed start must clear the cache too, although it held a working record just before.
  EXPECT_FALSE(werkzeug_holen(huelle.app.zustand()).ok());
}

TEST_F(Kommandos, AnalysierenAndClipLesenOnRealFiles) {
  werkzeug_setzen(system_werkzeug());
  const std::string video = fixtur(Fixtur::zwei_ton).string();
  const Json info = antwort("analysieren", {{"pfad", video}});
  EXPECT_EQ(info["pfad"], video);
  EXPECT_EQ(info["name"], "zwei-ton.mkv");
  EXPECT_EQ(info["breite"], 320);
  ASSERT_EQ(info["ton"].size(), 2u);
  EXPECT_EQ(info["ton"][1]["titel"], "Spiel und Musik");
  // The page sends the record back unchanged: it must read again.
  EXPECT_TRUE(info_lesen(info).ok());

  const Json clip = antwort("clip_lesen", {{"pfad", video}});
  EXPECT_EQ(clip["pfad"], video);
  EXPECT_EQ(clip["breite"], 320);
  EXPECT_EQ(clip["hoehe"], 240);
  // The tolerance allows for a container that reports a little more or less than the nominal three
  // seconds, for example because of sound frames that run past the last picture.
  EXPECT_NEAR(clip["dauer"].get<double>(), 3.0, 0.1);
  EXPECT_EQ(clip["ton"], true);
  EXPECT_EQ(clip["hdr"], false);
  // The first clip has sound and no HDR. The next two fixtures turn these flags round one by one,
  // so a value that was simply fixed would be noticed.
  EXPECT_EQ(antwort("clip_lesen", {{"pfad", fixtur(Fixtur::clip_stumm).string()}})["ton"], false);
  EXPECT_EQ(antwort("clip_lesen", {{"pfad", fixtur(Fixtur::hdr).string()}})["hdr"], true);

  EXPECT_EQ(fehler("clip_lesen", {{"pfad", fixtur(Fixtur::nur_ton).string()}}),
            "Kein Videobild in der Datei gefunden.");
  EXPECT_FALSE(fehler("analysieren", {{"pfad", fixtur(Fixtur::kein_video).string()}}).empty());
}

TEST_F(Kommandos, PathsForTheToolsMustBeAbsolute) {
  werkzeug_setzen(system_werkzeug());
  // To ffprobe, -i would be an option and pipe:0 its standard input, while a bare file name would
  // depend on the current folder. None of them starts with a slash, so the one rule covers them,
  // the empty path included.
  for (const char* pfad : {"-i", "zwei-ton.mkv", "pipe:0", ""}) {
    EXPECT_EQ(fehler("analysieren", {{"pfad", pfad}}),
              "Kein vollständiger Pfad: " + std::string(pfad));
  }
  englisch_setzen(true);
  EXPECT_EQ(fehler("clip_lesen", {{"pfad", "a.mkv"}}), "Not a full path: a.mkv");
}

TEST_F(Kommandos, APathOrNameWithANulIsAnArgumentErrorInEveryCommand) {
  werkzeug_setzen(system_werkzeug());
  // The length has to be given: built from the plain literal, the string would end at the NUL and
  // be empty.
  const std::string nul("\0", 1);
  const std::string video = fixtur(Fixtur::zwei_ton).string();
  // The system would see the path cut at the NUL: an existing folder, so no name is ever free.
  const std::string ordner_mit_nul = o.pfad().string() + nul + "x";
  const std::string grund = "Pfade und Namen dürfen kein NUL-Zeichen enthalten.";
  // Builds the full expected message. For pfad and analysieren it begins with the words invalid
  // args, then the key and the command, and ends with the reason above.
  const auto argumentfehler = [&](const char* schluessel, const char* befehl) {
    return "invalid args `" + std::string(schluessel) + "` for command `" + befehl + "`: " + grund;
  };
  for (const char* befehl : {"analysieren", "clip_lesen"})
    EXPECT_EQ(fehler(befehl, {{"pfad", video + nul + ".mkv"}}), argumentfehler("pfad", befehl));
  EXPECT_EQ(fehler("abspielen", {{"pfad", video + nul}, {"vlc", false}}),
            argumentfehler("pfad", "abspielen"));

  Info info = pruefung::quelle(320, 240, 25, 3);
  info.pfad = video;
  info.name = "zwei-ton.mkv";
  const Json info_json = Json::parse(json_text(info));
  // A genuine clip record, so that in the last row the NUL in its path is the one thing wrong. The
  // row changes this object through its reference capture.
  Json intro = antwort("clip_lesen", {{"pfad", fixtur(Fixtur::clip_breit).string()}});
  struct Fall {
    const char* was;
    const char* schluessel;
    std::function<void(Json&)> aendern;
  };
  const Fall faelle[] = {
      {"source path", "info", [&](Json& a) { a["info"]["pfad"] = ordner_mit_nul + "/v.mkv"; }},
      {"source name", "info", [&](Json& a) { a["info"]["name"] = "v" + nul + ".mkv"; }},
      {"chosen folder", "e", [&](Json& a) { a["e"]["ordner"] = ordner_mit_nul; }},
      {"intro path", "e",
       [&](Json& a) {
         intro["pfad"] = video + nul;
         a["e"]["intro"] = intro;
       }},
  };
  for (const Fall& f : faelle) {
    // Built afresh for each row; otherwise the NUL from one row would still be there in the next,
    // and the error could name the wrong key.
    Json args = {{"info", info_json}, {"e", test::neue_einstellungen_json()}};
    f.aendern(args);
    EXPECT_EQ(fehler("planen", args), argumentfehler(f.schluessel, "planen")) << f.was;
  }
  englisch_setzen(true);
  // A lone NUL is not a full path either. That this message appears, and not the one about full
  // paths, shows which check comes first.
  EXPECT_EQ(fehler("analysieren", {{"pfad", nul}}),
            "invalid args `pfad` for command `analysieren`: Paths and names must not contain a "
            "NUL character.");
}

TEST_F(Kommandos, TheNameAdditionMayHoldNoSlashAndNoNul) {
  werkzeug_setzen(system_werkzeug());
  Info info = pruefung::quelle(320, 240, 25, 3);
  info.pfad = (o / "v.mkv").string();
  info.name = "v.mkv";
  const Json info_json = Json::parse(json_text(info));
  const auto mit_zusatz = [&](const std::string& zusatz) {
    Json e = test::neue_einstellungen_json();
    e["zusatz"] = zusatz;
    return Json{{"info", info_json}, {"e", e}};
  };
  for (const std::string& zusatz :
       std::vector<std::string>{"/../../x", "a/b", "..", std::string("a\0b", 3)}) {
    const Json args = mit_zusatz(zusatz);
    // The stem v, a blank, the addition and the ending .mp4 give v ...mp4, still beside the
    // source.
    if (zusatz == "..") {
      // No separator, so no way out of the folder: an odd but harmless name.
      EXPECT_EQ(antwort("planen", args)["zielpfad"], (o / "v ...mp4").string());
      continue;
    }
    EXPECT_EQ(fehler("planen", args),
              "invalid args `e` for command `planen`: Der Namenszusatz darf weder „/“ noch ein "
              "NUL-Zeichen enthalten.")
        << zusatz;
  }
  EXPECT_FALSE(fs::exists(o / "x"));
  englisch_setzen(true);
  EXPECT_EQ(fehler("planen", mit_zusatz("a/b")),
            "invalid args `e` for command `planen`: The name addition must not contain “/” or a "
            "NUL character.");
}

// On Linux a backslash is an ordinary character. Code that treated it as a separator would call
// this file b.mkv and look for the folder of the target in the wrong place.
TEST_F(Kommandos, ABackslashIsPartOfTheFileName) {
  werkzeug_setzen(system_werkzeug());
  const fs::path quelle = o / "a\\b.mkv";
  fs::copy_file(fixtur(Fixtur::zwei_ton), quelle);
  const Json info = antwort("analysieren", {{"pfad", quelle.string()}});
  EXPECT_EQ(info["name"], "a\\b.mkv");
  EXPECT_EQ(info["breite"], 320);
  const Json plan = antwort("planen", {{"info", info}, {"e", test::neue_einstellungen_json()}});
  EXPECT_EQ(plan["zielpfad"], (o / "a\\b (Zarvik AV1).mp4").string());
}

TEST_F(Kommandos, PlanenRefusesQualityValuesAndSpansThatMakeNoEncode) {
  werkzeug_setzen(system_werkzeug());
  // The source lasts 60 seconds, which the spans in the table refer to: an end at 90 lies beyond
  // it and is still planned.
  Info info = pruefung::quelle(1920, 1080, 25, 60);
  info.pfad = (o / "quelle.mkv").string();
  const Json info_json = Json::parse(json_text(info));
  // Kept in a variable because the table stores bare pointers into it; it has to live as long as
  // the table.
  const std::string spanne_leer =
      "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die Länge "
      "des Videos ist unbekannt.";
  struct Fall {
    const char* codec;
    Json wert;  // the fixed quality value; 1e39 is infinite as a 32-bit float
    std::optional<double> start, ende;
    const char* fehler;  // none: planned
  };
  // Both ends of a range are allowed: 0 and 63 for AV1, 51 for H.264. 63.5 is refused, so the
  // value is not rounded before the check. For spans, start 20 with end 20 is already empty, and
  // without a start an end of 0 or below is empty as well.
  const Fall faelle[] = {
      {"av1", 63, {}, {}, nullptr},
      {"av1", 0, {}, {}, nullptr},
      {"av1", 63.5, {}, {}, "Der Qualitätswert muss zwischen 0 und 63 liegen."},
      {"h264", 51, {}, {}, nullptr},
      {"hevc", 52, {}, {}, "Der Qualitätswert muss zwischen 0 und 51 liegen."},
      {"h264", -1, {}, {}, "Der Qualitätswert muss zwischen 0 und 51 liegen."},
      {"av1", 1e39, {}, {}, "Der Qualitätswert muss zwischen 0 und 63 liegen."},
      {"av1", -1e39, {}, {}, "Der Qualitätswert muss zwischen 0 und 63 liegen."},
      {"av1", 30, 30.0, 20.0, spanne_leer.c_str()},  // the end before the start
      {"av1", 30, 20.0, 20.0, spanne_leer.c_str()},
      {"av1", 30, {}, 0.0, spanne_leer.c_str()},
      {"av1", 30, {}, -5.0, spanne_leer.c_str()},
      {"av1", 30, 20.0, 30.0, nullptr},
      {"av1", 30, {}, 90.0, nullptr},  // cut to the source's end
  };
  for (const Fall& f : faelle) {
    Json e = test::neue_einstellungen_json();
    e["codec"] = f.codec;
    e["qualitaet"] = {{"art", "fest"}, {"wert", f.wert}};
    if (f.start) e["start"] = *f.start;
    if (f.ende) e["ende"] = *f.ende;
    const Json args = {{"info", info_json}, {"e", e}};
    // The -1 stands for a bound that is not set, and just in this label; the request itself leaves
    // the field as the default settings have it.
    const std::string was = std::string(f.codec) + " " + f.wert.dump() + " " +
                            std::to_string(f.start.value_or(-1)) + " " +
                            std::to_string(f.ende.value_or(-1));
    if (f.fehler)
      EXPECT_EQ(fehler("planen", args), f.fehler) << was;
    else
      antwort("planen", args);
  }
  // A copied picture uses no quality value.
  Json kopiert = test::neue_einstellungen_json();
  // The table above sees the same 1e39 refused, so a plan here means that the check is skipped for
  // a copied picture.
  kopiert["qualitaet"] = {{"art", "fest"}, {"wert", 1e39}};
  kopiert["bildKopieren"] = true;
  antwort("planen", {{"info", info_json}, {"e", kopiert}});
  englisch_setzen(true);
  Json e = test::neue_einstellungen_json();
  e["codec"] = "hevc";
  e["qualitaet"] = {{"art", "fest"}, {"wert", 99}};
  EXPECT_EQ(fehler("planen", {{"info", info_json}, {"e", e}}),
            "The quality value must be between 0 and 51.");
}

// The limit lies at 0.05 seconds and is exclusive: 0.05 is refused, 0.051 accepted. A width of 0
// means no picture, however long the file is, while a width of 1 is enough.
TEST(ClipAusInfo, NeedsAPictureAndMoreThanAFewFrames) {
  struct Fall {
    std::uint32_t breite;
    double dauer;
    bool angenommen;
  };
  const Fall faelle[] = {
      {320, 0.05, false}, {320, 0.06, true}, {0, 10.0, false}, {320, 0.0, false}, {1, 0.051, true}};
  for (const Fall& f : faelle) {
    Info info = pruefung::quelle(f.breite, 240, 25, f.dauer);
    const auto clip = clip_aus_info(info);
    EXPECT_EQ(clip.ok(), f.angenommen) << f.breite << " " << f.dauer;
    if (!clip.ok()) {
      EXPECT_EQ(clip.fehler(), "Das ist kein Video mit Bild.");
    }
  }
  Info info = pruefung::quelle(1280, 720, 25, 5.0);
  info.hdr = true;
  info.ton = {pruefung::tonspur(0, "aac", 2, 128)};
  const auto clip = clip_aus_info(info);
  ASSERT_TRUE(clip.ok());
  // One sound track is enough to set the sound flag, and the HDR flag is carried over. The path is
  // the one that pruefung::quelle() gives its record.
  EXPECT_EQ(clip.wert(), (Clip{"/videos/quelle.mkv", 1280, 720, 5.0, true, true}));
}

TEST(PlanQualitaet, DefaultsOfCodecAndDeviceOrTheFixedValue) {
  struct Fall {
    Codec codec;
    Geraet geraet;
    float q;
  };
  const Fall faelle[] = {{Codec::av1, Geraet::gpu, 30},  {Codec::av1, Geraet::cpu, 32},
                         {Codec::hevc, Geraet::gpu, 26}, {Codec::hevc, Geraet::cpu, 24},
                         {Codec::h264, Geraet::gpu, 24}, {Codec::h264, Geraet::cpu, 22}};
  for (const Fall& f : faelle) {
    Einstellungen e = pruefung::einstellungen(f.codec, f.geraet);
    // In target mode the wanted score must have no influence: 99 for AV1 on the processor still
    // yields 32, the default of that pair.
    e.qualitaet = Ziel{99.0f};
    EXPECT_EQ(plan_qualitaet(e), f.q);
    e.qualitaet = Fest{27.5f};
    // The fixed value comes back unrounded. Rounding belongs to the command line, where 27.5 turns
    // into 28.
    EXPECT_EQ(plan_qualitaet(e), 27.5f);
  }
}

TEST(BefehlText, QuotesOnlyArgumentsWithABlank) {
  EXPECT_EQ(befehl_text({"-i", "/v/mein urlaub.mov", "-vf", "scale=1280:-2,fps=30"}),
            "ffmpeg -i \"/v/mein urlaub.mov\" -vf scale=1280:-2,fps=30");
  // A space is what calls for quotes. The tab does not, so x and y stay bare, the quote inside the
  // first argument is copied unchanged, and the empty argument shows up just as the space that
  // separates it.
  EXPECT_EQ(befehl_text({"a\"b c", "x\ty", ""}), "ffmpeg \"a\"b c\" x\ty ");
  EXPECT_EQ(befehl_text({}), "ffmpeg");
}

TEST_F(Kommandos, PlanenShowsTheEncodeOfTheJob) {
  Werkzeug w = system_werkzeug();
  werkzeug_setzen(w);
  // Chosen so that both limits below take effect: 1080 lines are more than 720, and 50 frames per
  // second are more than 30.
  Info info = pruefung::quelle(1920, 1080, 50, 60);
  info.pfad = (o / "mein urlaub.mov").string();
  info.name = "mein urlaub.mov";
  info.ton = {pruefung::tonspur(0, "aac", 2, 128, "Kamera")};
  // A processor HEVC job with a fixed quality, limited in height and rate, as the page sends it.
  Json e_seite = test::neue_einstellungen_json();
  e_seite["codec"] = "hevc";
  e_seite["qualitaet"] = {{"art", "fest"}, {"wert", 27.5}};
  e_seite["hoeheMax"] = 720;
  e_seite["fpsMax"] = 30;
  const Json args = {{"info", Json::parse(json_text(info))}, {"e", e_seite}};
  const Json plan = antwort("planen", args);
  const fs::path ziel = o / "mein urlaub (Zarvik HEVC).mp4";
  EXPECT_EQ(plan["zielpfad"], ziel.string());
  // The height limit fixes the size: 1920 * 720 / 1080 = 1280. In the command the width is given
  // as -2, with which ffmpeg works out the matching even number by itself.
  EXPECT_EQ(plan["hoehe"], 720);
  EXPECT_EQ(plan["breite"], 1280);
  EXPECT_EQ(plan["fps"], 30.0);
  EXPECT_EQ(plan["zehnBit"], true);
  // The source's AAC track is copied into mp4 under its own title.
  EXPECT_EQ(plan["ton"], Json::parse(R"j({"spuren":[["Kamera · AAC (übernommen)",128]],)j"
                                     R"j("args":["-map","0:a:0","-c:a:0","copy"],)j"
                                     R"j("filterComplex":null,"einzeln":null})j"));
  // The encode's own list: x265 at the most thorough preset, the fixed value rounded to even,
  // five seconds between keyframes at 30 fps, 10 bit, scaled and slowed to the limits.
  EXPECT_EQ(plan["befehl"],
            "ffmpeg -hide_banner -nostdin -y -nostats -progress pipe:1 -i \"" + info.pfad +
                "\" -map 0:0 -vf scale=-2:720:flags=lanczos,fps=30 -c:v libx265 -preset veryslow "
                "-crf 28 -x265-params log-level=error:keyint=150:rc-lookahead=32:aq-mode=3:"
                "aq-strength=1.0 -pix_fmt yuv420p10le -profile:v main10 -tag:v hvc1 -map 0:a:0 "
                "-c:a:0 copy -map_metadata 0 -map_chapters 0 -max_muxing_queue_size 4096 -movflags "
                "+faststart -f mp4 \"" +
                ziel.string() + "\"");

  // A trimmed span of no length has no command line.
  Json leer = args;
  // The end now lies before the start, and the start also lies behind the end of the 60-second
  // source.
  leer["e"]["start"] = 70;
  leer["e"]["ende"] = 10;
  EXPECT_TRUE(fehler("planen", leer).starts_with("Der gewählte Abschnitt hat keine Länge"));
}

TEST_F(Kommandos, PlanenShowsTheDefaultQualityInTargetModeAndTheFixedValueRoundedToEven) {
  Werkzeug w = system_werkzeug();
  // Set by hand, so the gpu rows get NVENC options on a machine without such a card; what is
  // looked at is the text of the command.
  w.kann.av1Nvenc = w.kann.hevcNvenc = w.kann.h264Nvenc = w.kann.nvenc10bit = true;
  werkzeug_setzen(w);
  Info info = pruefung::quelle(1920, 1080, 25, 60);
  info.pfad = (o / "quelle.mkv").string();
  const Json info_json = Json::parse(json_text(info));
  struct Fall {
    const char* codec;
    const char* geraet;
    Json qualitaet;
    const char* erwartet;
  };
  // The targets vary between 90 and 99, but the number follows codec and device. The last two rows
  // pin the rounding: 27.5 goes to 28 and 26.5 to 26, where ordinary rounding up would give 27.
  // The blanks around the expected text keep 30 from matching 300 or 30.5.
  const Fall faelle[] = {
      {"av1", "gpu", {{"art", "ziel"}, {"vmaf", 95}}, " -cq 30 "},
      {"av1", "cpu", {{"art", "ziel"}, {"vmaf", 95}}, " -crf 32 "},
      {"hevc", "gpu", {{"art", "ziel"}, {"vmaf", 90}}, " -cq 26 "},
      {"hevc", "cpu", {{"art", "ziel"}, {"vmaf", 99}}, " -crf 24 "},
      {"h264", "gpu", {{"art", "ziel"}, {"vmaf", 95}}, " -cq 24 "},
      {"h264", "cpu", {{"art", "ziel"}, {"vmaf", 95}}, " -crf 22 "},
      {"hevc", "cpu", {{"art", "fest"}, {"wert", 27.5}}, " -crf 28 "},
      {"hevc", "cpu", {{"art", "fest"}, {"wert", 26.5}}, " -crf 26 "},
  };
  for (const Fall& f : faelle) {
    Json e = test::neue_einstellungen_json();
    e["codec"] = f.codec;
    e["geraet"] = f.geraet;
    e["qualitaet"] = f.qualitaet;
    const std::string befehl = antwort("planen", {{"info", info_json}, {"e", e}})["befehl"];
    EXPECT_NE(befehl.find(f.erwartet), std::string::npos)
        << f.codec << " " << f.geraet << ": " << befehl;
  }
  // A source without a known height keeps its width.
  info.hoehe = 0;
  // The record is written out again because info_json was made before the height was set to 0.
  // Without a height there is no ratio to scale by, so the width passes through.
  const Json plan = antwort(
      "planen", {{"info", Json::parse(json_text(info))}, {"e", test::neue_einstellungen_json()}});
  EXPECT_EQ(plan["hoehe"], 0);
  EXPECT_EQ(plan["breite"], 1920);
}

TEST_F(Kommandos, AbbrechenCancelsTheJobUnderItsIdOnly) {
  Zustand& z = huelle.app.zustand();
  Anmeldung eins(z.laeufe, "j1");
  Anmeldung zwei(z.laeufe, "j2");
  EXPECT_EQ(antwort("abbrechen", {{"id", "gibt-es-nicht"}}), Json());
  // An unknown id is no error: the raw answer is the text null, the same as for a job that was
  // really cancelled. The page cannot tell the two apart, for instance when a job has ended just
  // before.
  EXPECT_EQ(huelle.rufen("abbrechen", {{"id", "gibt-es-nicht"}}).rueckgabe.wert(), "null");
  EXPECT_EQ(huelle.rufen("abbrechen", {{"id", "j1"}}).rueckgabe.wert(), "null");
  EXPECT_TRUE(eins.griff().abbruch);
  EXPECT_FALSE(zwei.griff().abbruch);
  EXPECT_EQ(fehler("abbrechen", Json::object()),
            "invalid args `id` for command `abbrechen`: missing field `id`");
}

TEST_F(Kommandos, AJobEndsItsOwnRegistrationOnly) {
  Zustand& z = huelle.app.zustand();
  // Held by pointer so that it can end before the newer one. As plain locals, the two would end in
  // the reverse order of their making and the case would not arise.
  auto alt = std::make_unique<Anmeldung>(z.laeufe, "j1");
  Anmeldung neu(z.laeufe, "j1");  // a second job under the same id
  alt.reset();                    // the older job ends late
  huelle.rufen("abbrechen", {{"id", "j1"}});
  EXPECT_TRUE(neu.griff().abbruch);
  // Takes the newer job out before its destructor would. After that the count must be 0, so
  // neither job left an entry behind under the shared id.
  neu.abmelden();
  EXPECT_TRUE(z.laeufe.anzahl() == 0);
}

TEST_F(Kommandos, TheWindowsEndCancelsEveryJobAndEveryLaterOne) {
  Zustand& z = huelle.app.zustand();
  Anmeldung frueh(z.laeufe, "j1");
  // A request to close cancels nothing yet; the jobs stop when the window is really destroyed.
  fenster_ereignis(huelle.app, FensterEreignis::schliessen_angefragt);
  EXPECT_FALSE(frueh.griff().abbruch);
  fenster_ereignis(huelle.app, FensterEreignis::zerstoert);
  EXPECT_TRUE(frueh.griff().abbruch);
  // Registered after the cancel pass: cancelled at once rather than outliving the window.
  Anmeldung spaet(z.laeufe, "j2");
  EXPECT_TRUE(spaet.griff().abbruch);
}

TEST_F(Kommandos, AbbrechenAndTheWindowsEndReachEveryJobThatHoldsTheId) {
  Zustand& z = huelle.app.zustand();
  Anmeldung erst(z.laeufe, "j1");
  Anmeldung dann(z.laeufe, "j1");
  Anmeldung fremd(z.laeufe, "j2");
  huelle.rufen("abbrechen", {{"id", "j1"}});
  EXPECT_TRUE(erst.griff().abbruch);
  EXPECT_TRUE(dann.griff().abbruch);
  EXPECT_FALSE(fremd.griff().abbruch);
  fenster_ereignis(huelle.app, FensterEreignis::zerstoert);
  EXPECT_TRUE(fremd.griff().abbruch);
}

TEST_F(Kommandos, ACancelRightAfterKodierenAlwaysReachesIt) {
  pruefung::Wachhund hund(240);
  Werkzeug w = system_werkzeug();
  w.ffmpeg =
      pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 120, pruefung::kodierer_speicher_mb());
  werkzeug_setzen(w);
  const Json info = antwort("analysieren", {{"pfad", fixtur(Fixtur::lang).string()}});
  const fs::path ziel = o / "aus";
  // Ten rounds, since the cancel may meet the job at a different stage of its start each time. The
  // ids differ from round to round, so a late end of one job cannot touch the next.
  for (int versuch = 0; versuch < 10; ++versuch) {
    const std::string id = "j" + std::to_string(versuch);
    // The encode answers later, maybe from another thread. The promise is captured by reference
    // and therefore has to outlive the answer, which the get() at the end of the round sees to.
    std::promise<Rueckgabe> kodiert;
    Aufruf kodieren{"kodieren",
                    {{"id", id},
                     {"info", info},
                     {"e", test::einstellungen_json("h264", "mkv", ziel)},
                     {"q", 30}},
                    Antwort([&](Rueckgabe r) { kodiert.set_value(std::move(r)); })};
    ASSERT_TRUE(aufruf_verteilen(huelle.app, kommandos(), kodieren));
    // At once, on the same thread, as the window hands the page's next call on.
    Rueckgabe abgesagt = Fehler{"(no answer)"};
    // The answer is read straight after the call, with no waiting, so abbrechen has to answer
    // before aufruf_verteilen() returns. If it did not, the preset text would show up in the
    // comparison.
    Aufruf abbrechen{"abbrechen", {{"id", id}}, Antwort([&](Rueckgabe r) { abgesagt = r; })};
    ASSERT_TRUE(aufruf_verteilen(huelle.app, kommandos(), abbrechen));
    EXPECT_EQ(abgesagt.ok() ? abgesagt.wert() : abgesagt.fehler(), "null");
    const Rueckgabe r = kodiert.get_future().get();
    EXPECT_EQ(r.ok() ? r.wert() : r.fehler(), "abgebrochen") << versuch;
  }
  // Waits for the background work to run out before the checks below. An answer may arrive while a
  // job is still clearing up, and the process list, the folder and the count would then be read
  // too early.
  huelle.app.hintergrund().abwarten();
  // Each encode was stopped, whether before or after its ffmpeg started, and left nothing.
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
  EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{});
  EXPECT_TRUE(huelle.app.zustand().laeufe.anzahl() == 0);
}

TEST_F(Kommandos, AHungOneShotRunFailsAfterItsTimeLimitInBothLanguages) {
  pruefung::Wachhund hund(120);
  const fs::path bin = o / "bin";
  // With exec the shell turns into the sleep itself, so stopping the started process leaves no
  // sleeping child behind.
  for (const char* name : {"ffmpeg", "ffprobe"})
    pruefung::skript_schreiben(bin / name, "#!/bin/sh\nexec /bin/sleep 600\n");
  Umgebungswert pfad{"PATH", bin.string()};
  const std::chrono::seconds eine(1);
  // Sets the four limits to one second, which keeps the test short and is also the number the
  // expected messages quote.
  huelle.app.fristen() = {eine, eine, eine, eine};
  Werkzeug w = system_werkzeug();
  // The analyses take their tool from this record, so ffprobe is the one that hangs there. The
  // search goes by PATH and meets the hanging ffmpeg first, hence the other name in its message.
  w.ffprobe = bin / "ffprobe";
  const std::string video = fixtur(Fixtur::zwei_ton).string();
  for (const bool en : {false, true}) {
    englisch_setzen(en);
    const auto text = [en](const std::string& name) {
      return name + (en ? " did not answer within 1 s and was stopped."
                        : " hat in 1 s nicht geantwortet und wurde beendet.");
    };
    // Has to be done in each round, because the failed search at the end of a round empties the
    // cache. Without it the English round would report missing tools and no time limit.
    werkzeug_setzen(w);
    EXPECT_EQ(fehler("analysieren", {{"pfad", video}}), text("ffprobe"));
    EXPECT_EQ(fehler("clip_lesen", {{"pfad", video}}), text("ffprobe"));
    const Json u = antwort("umgebung", {{"neu", true}});
    EXPECT_TRUE(u["werkzeug"].is_null());
    EXPECT_EQ(u["fehler"], text("ffmpeg"));
  }
}

TEST_F(Kommandos, AnAnalysisAfterTheWindowsEndStartsNothing) {
  const fs::path log = o / "starts.log";
  // The wrapper leaves a line in the log when it starts. The error text alone could also come from
  // a run that was started and then stopped.
  protokollierend(o / "bin", "ffprobe", log);
  Werkzeug w = system_werkzeug();
  w.ffprobe = o / "bin" / "ffprobe";
  werkzeug_setzen(w);
  fenster_ereignis(huelle.app, FensterEreignis::zerstoert);
  EXPECT_EQ(fehler("analysieren", {{"pfad", fixtur(Fixtur::zwei_ton).string()}}), "abgebrochen");
  // No line means that the end of the window is noticed before a process is started, not after.
  EXPECT_EQ(zeilen(log), 0u);
}

TEST(Eingaben, JobIdsMustBePlainNames) {
  // Dots are fine within a name, and so are three of them alone, since just . and .. have a
  // meaning as folders. Letters outside ASCII are accepted too.
  for (const char* id : {"j1", "jkx3b2f-7", "j1-v", "a.b", "Ümlaut", "..."})
    EXPECT_TRUE(auftrag_id_pruefen(id).ok()) << id;
  // Refused are the empty id, the two folder names, both kinds of slash, the colon and control
  // characters, among them DEL. The one with a NUL needs its length, or it would be the valid id
  // a.
  for (const std::string& id :
       std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "c:", "../x", std::string("a\0b", 3),
                                std::string("a\nb"), std::string("\x7f")})
    EXPECT_FALSE(auftrag_id_pruefen(id).ok()) << id;
  EXPECT_EQ(auftrag_id_pruefen("/").fehler(), "Ungültige Auftragskennung");
}

}  // namespace
}  // namespace zarvik
