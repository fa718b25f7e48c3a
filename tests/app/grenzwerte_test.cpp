// Numbers from the page at their extremes, through the command handler: every one that would
// reach an argument list or a reply is refused where it is read, in both languages, before any
// tool runs; the bounds themselves still plan.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "hilfen.h"
#include "huellen_double.h"
#include "kern/antworten.h"
#include "kern/sprache.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// The members build on one another in the order they stand: `daten` points XDG_DATA_HOME into `o`
// before `huelle` is constructed, so the app inside it starts with the test's own data folder.
// They are destroyed in reverse, so the app is gone before the variable is put back and the folder
// removed. A new member that needs the folder or the variable must come after them.
class Grenzwerte : public ::testing::Test {
 protected:
  test::Ordner o;
  test::Umgebungswert daten{"XDG_DATA_HOME", (o / "daten").string()};
  test::Huellendouble huelle;
  // Doubles as the proof that ffmpeg ran: nothing here creates it but the wrapper's `echo`, so a
  // missing file means no call.
  const fs::path log = o / "ffmpeg.log";
  Json info;

  void SetUp() override {
    Werkzeug w;
    // The wrapper appends its arguments to the log, one line a call, so a failing test can show
    // what was run.
    w.ffmpeg = pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 60, 1024,
                                             "echo \"$*\" >> '" + log.string() + "'\n");
    w.ffprobe = "/usr/bin/ffprobe";
    // The encoders are set by hand, so what planning may choose from does not hang on a probe of
    // the installed ffmpeg.
    w.kann.x264 = w.kann.x265 = w.kann.svtav1 = w.kann.zscale = true;
    huelle.app.zustand().werkzeug.mit([&](std::optional<Werkzeug>& c) { c = w; });
    Info i = pruefung::quelle(1920, 1080, 25, 60);
    // The description is made up, but its path names a real fixture file, so a refusal cannot come
    // from a missing source.
    i.pfad = pruefung::fixtur(pruefung::Fixtur::zwei_ton).string();
    Tonspur spur;
    spur.index = 1;
    spur.codec = "aac";
    spur.kanaele = 2;
    spur.kbps = 128;
    i.ton.push_back(spur);
    // Going through the program's own writer gives the same JSON form that the commands read back,
    // valid until a case changes a field.
    info = Json::parse(json_text(i));
  }
  // The language is set by a free function and so outlives the fixture. Without this reset, a test
  // that ends in English would leave the German texts expected elsewhere unmatched.
  void TearDown() override { englisch_setzen(false); }

  // Valid arguments for several commands at once, so that a refusal can be put down to the one
  // field a case then changes. Here `ab` and `dauer` are arguments of their own, apart from
  // `info.dauer`.
  Json auftrag(const std::string& id) const {
    return {{"id", id}, {"info", info}, {"e", test::einstellungen_json("h264", "mkv", o / "aus")},
            {"q", 30},  {"ab", 0},      {"dauer", 5}};
  }
};

// Compares the whole message, which names the argument, the command and the offending number. The
// limits differ by place: a bit rate in the settings may reach 1024 kbit/s, one of a source track
// 100000.
TEST_F(Grenzwerte, TheIssuesExtremesAreRefusedBeforeAnythingRuns) {
  // A valid measurement of one track, so that in the `ton_vorschlag` case nothing but `rollen` can
  // be refused.
  const Json mess = Json::parse(R"([{"nr":0,"integriert":-20,"sekunden":[-20],"aktiv":1}])");
  // Both stems stop before the number, which a case appends as the reply prints it: 1e308 becomes
  // "1e+308", and -1e7, a floating-point value, "-10000000.0".
  const std::string bildrate =
      "Eine Bildrate muss 0 (unbekannt) sein oder zwischen 0.01 und 1000 fps liegen, nicht ";
  const std::string zeit = "Eine Zeitangabe muss zwischen -1000000 und 1000000 s liegen, nicht ";
  struct Fall {
    std::string kommando;
    std::function<void(Json&)> aendern;
    std::string fehler;
  };
  // 1e-300 is above 0 but below 0.01, so it must not pass as "unknown". 4294967295 is the largest
  // 32-bit unsigned number: it still fits such a type, so a range check has to catch it.
  const Fall faelle[] = {
      {"planen", [](Json& a) { a["e"]["fpsMax"] = 1e-300; },
       "invalid args `e` for command `planen`: " + bildrate + "1e-300."},
      {"kodieren", [](Json& a) { a["e"]["fpsMax"] = 1e-300; },
       "invalid args `e` for command `kodieren`: " + bildrate + "1e-300."},
      {"kodieren", [](Json& a) { a["info"]["fps"] = 1e308; },
       "invalid args `info` for command `kodieren`: " + bildrate + "1e+308."},
      {"kodieren", [](Json& a) { a["e"]["ton"]["kbps"] = 4294967295u; },
       "invalid args `e` for command `kodieren`: Eine Bitrate muss zwischen 0 und 1024 kbit/s "
       "liegen, nicht 4294967295."},
      {"kodieren", [](Json& a) { a["info"]["dauer"] = 1e308; },
       "invalid args `info` for command `kodieren`: " + zeit + "1e+308."},
      {"suchen", [](Json& a) { a["info"]["dauer"] = 1e308; },
       "invalid args `info` for command `suchen`: " + zeit + "1e+308."},
      {"vorschau", [](Json& a) { a["info"]["dauer"] = 1e308; },
       "invalid args `info` for command `vorschau`: " + zeit + "1e+308."},
      {"kodieren", [](Json& a) { a["e"]["start"] = 1e308; },
       "invalid args `e` for command `kodieren`: " + zeit + "1e+308."},
      {"vorschau", [](Json& a) { a["e"]["ende"] = -1e7; },
       "invalid args `e` for command `vorschau`: " + zeit + "-10000000.0."},
      {"suchen",
       [](Json& a) {
         // The intro is complete and plausible but for its length, which shows that the time limit
         // also holds for values nested inside `e`.
         a["e"]["intro"] = {{"pfad", "/i.mp4"}, {"breite", 64}, {"hoehe", 64},
                            {"dauer", 1e300},   {"ton", false}, {"hdr", false}};
       },
       "invalid args `e` for command `suchen`: " + zeit + "1e+300."},
      {"ton_messen", [](Json& a) { a["info"]["ton"][0]["kanaele"] = 4294967295u; },
       "invalid args `info` for command `ton_messen`: Eine Tonspur hat zwischen 0 und 64 Kanäle, "
       "nicht 4294967295."},
      {"kodieren", [](Json& a) { a["info"]["ton"][0]["kbps"] = 4294967295u; },
       "invalid args `info` for command `kodieren`: Eine Bitrate muss zwischen 0 und 100000 "
       "kbit/s liegen, nicht 4294967295."},
      {"vorschau", [](Json& a) { a["info"]["hoehe"] = 4294967295u; },
       "invalid args `info` for command `vorschau`: Eine Bildgröße muss zwischen 0 und 65535 "
       "Pixeln liegen, nicht 4294967295."},
      {"kodieren",
       [](Json& a) {
         // The outer braces make an array of one entry, the inner ones the object in it.
         a["e"]["ton"]["pegel"] = {{{"nr", 0}, {"db", 1e308}, {"rolle", ""}}};
       },
       "invalid args `e` for command `kodieren`: Ein Pegel muss zwischen -200 und 200 dB liegen, "
       "nicht 1e+308."},
      {"ton_vorschlag",
       [&](Json& a) {
         // Replaces the job's arguments altogether, since this command takes a different set.
         a = {{"mess", mess},
              {"rollen", {{{"nr", 0}, {"db", 1e308}, {"rolle", "mikro"}}}},
              {"gewaehlt", {0}}};
       },
       "invalid args `rollen` for command `ton_vorschlag`: Ein Pegel muss zwischen -200 und 200 dB "
       "liegen, nicht 1e+308."},
      {"standbild",
       [&](Json& a) {
         // `sek` is a plain argument rather than a field of an object, so the message names it
         // directly.
         a = {{"pfad", info["pfad"]}, {"sek", 1e308}};
       },
       "invalid args `sek` for command `standbild`: " + zeit + "1e+308."},
  };
  for (const Fall& f : faelle) {
    // Built anew for each case, so that one case's extreme cannot spill into the next.
    Json argumente = auftrag(f.kommando == "vorschau" ? "j1-v" : "j1");
    f.aendern(argumente);
    EXPECT_EQ(huelle.fehler(f.kommando, argumente), f.fehler) << f.kommando;
  }
  // Switched after the loop, because the table's texts are German.
  englisch_setzen(true);
  Json argumente = auftrag("j1");
  // A whole number is printed without a decimal part, hence "-25" in the text.
  argumente["info"]["fps"] = -25;
  EXPECT_EQ(huelle.fehler("kodieren", argumente),
            "invalid args `info` for command `kodieren`: A frame rate must be 0 (unknown) or "
            "between 0.01 and 1000 fps, not -25.");
  // Checked once for all the calls above; if it fails, the log's lines tell which ffmpeg call got
  // through.
  EXPECT_FALSE(fs::exists(log)) << test::datei_lesen(log);
  // The refused calls have left no entry among the runs either.
  EXPECT_EQ(huelle.app.zustand().laeufe.anzahl(), 0u);
}

// Values exactly on a limit, or next to it, must get through, and the expected fragment shows that
// they reach the command line unchanged or as worked out from them.
TEST_F(Grenzwerte, TheBoundsThemselvesStillPlan) {
  struct Fall {
    std::string was;
    std::function<void(Json&)> aendern;
    std::string im_befehl;  // a part of the command line it gives
  };
  // The key frame distance follows the rate: 1000 fps gives 5000 frames, which is five seconds. By
  // the same measure, the 150 for an unknown rate answers to 30 fps.
  const Fall faelle[] = {
      {"the lowest frame rate cap", [](Json& a) { a["e"]["fpsMax"] = 0.01; }, "fps=0.01"},
      {"an unknown frame rate", [](Json& a) { a["info"]["fps"] = 0; }, "-g 150"},
      {"the highest frame rate", [](Json& a) { a["info"]["fps"] = 1000; }, "-g 5000"},
      {"the longest source, trimmed at its end",
       [](Json& a) {
         // The source is lengthened together with the trim, so that the ten seconds from 999990 to
         // 1000000 lie inside it.
         a["info"]["dauer"] = 1e6;
         a["e"]["start"] = 999990;
         a["e"]["ende"] = 1e6;
       },
       "-ss 999990.000"},
      {"the highest AAC rate",
       [](Json& a) {
         // The settings start with `modus` "original", so the mode has to change as well for an
         // AAC rate to appear.
         a["e"]["ton"]["modus"] = "aac";
         a["e"]["ton"]["kbps"] = 1024;
       },
       "-b:a:0 1024k"},
      {"the largest picture",
       [](Json& a) {
         // The cap lies one below the source height of 65535, so there is something to scale down;
         // 65534 is also even. The -2 lets ffmpeg pick an even width that keeps the proportions.
         a["e"]["hoeheMax"] = 65534;
         a["info"]["hoehe"] = 65535;
       },
       "scale=-2:65534"},
  };
  for (const Fall& f : faelle) {
    Json argumente = auftrag("j1");
    f.aendern(argumente);
    const Json plan =
        huelle.antwort("planen", {{"info", argumente["info"]}, {"e", argumente["e"]}});
    // The empty default turns a plan without `befehl` into a failed expectation that names the
    // case, where a plain lookup would not.
    EXPECT_NE(plan.value("befehl", std::string()).find(f.im_befehl), std::string::npos)
        << f.was << ": " << plan.value("befehl", std::string());
  }
}

}  // namespace
}  // namespace zarvik
