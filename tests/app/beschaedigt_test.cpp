// A source cut off behind its index, through the test host with Debian's ffmpeg: a 60 s mp4 with
// its index at the front cut to 40 % of its bytes still analyses as 60 s, and ffmpeg reads it to
// where it ends with exit code 0. kodieren, suchen and vorschau say so instead of answering from
// the rest, and leave nothing behind; a preview of the readable part still renders.

#include <gtest/gtest.h>
#include <signal.h>

#include <future>

#include "auftragsprozess.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// A relative path, so that it can be appended to the test's own data folder below.
const fs::path kennung = "de.talvorinsketmarude.zarvik";

class Beschaedigt : public test::Auftragsprozess {
 protected:
  // The paths build on `o` and `bin` of the base class, which is constructed before these members.
  const fs::path ganz = o / "ganz.mp4";
  const fs::path kaputt = o / "kaputt.mp4";
  const fs::path ziel = o / "aus";
  const fs::path arbeit = o / "daten" / kennung;
  const fs::path halt = bin / "halt";  // while it exists, each encode stops before it starts

  // Makes the whole source, cuts a copy of it and puts the ffmpeg wrapper in place, and starts the
  // host last, so a test body finds all of them ready.
  void SetUp() override {
    // The faststart flag matters here: it moves the index to the front of the mp4. With the index
    // at the end, the cut would take it away, and the copy could no longer be analysed as 60 s
    // long.
    const auto gemacht = pruefung::begrenzt_laufen({"ffmpeg",
                                                    "-hide_banner",
                                                    "-loglevel",
                                                    "error",
                                                    "-y",
                                                    "-f",
                                                    "lavfi",
                                                    "-i",
                                                    "testsrc2=s=160x120:r=10:d=60",
                                                    "-f",
                                                    "lavfi",
                                                    "-i",
                                                    "sine=f=440:d=60",
                                                    "-c:v",
                                                    "libx264",
                                                    "-preset",
                                                    "ultrafast",
                                                    "-threads",
                                                    "1",
                                                    "-c:a",
                                                    "aac",
                                                    "-b:a",
                                                    "32k",
                                                    "-movflags",
                                                    "+faststart",
                                                    ganz.string()},
                                                   120, 2048);
    ASSERT_EQ(gemacht.code, 0) << gemacht.fehler;
    abschneiden(ganz, kaputt);
    // The added shell line compares all arguments joined together with *.teil, so it fires when
    // the last argument ends that way. If `halt` exists then, the shell stops itself and waits for
    // a SIGCONT. Runs with another last argument pass straight through.
    pruefung::begrenztes_werkzeug(bin, "ffmpeg", 300, 4096,
                                  notieren() + "[ -e '" + halt.string() +
                                      "' ] && case \"$*\" in *.teil) kill -STOP $$;; esac\n");
    ASSERT_NO_FATAL_FAILURE(host_starten());
  }

  // The first 40 % of the bytes of `von`, the index at its front included.
  static void abschneiden(const fs::path& von, const fs::path& nach) {
    // Multiplied before dividing, since 4 / 10 in integers would be 0. A file of 1001 bytes keeps
    // 400.
    const std::string alles = test::datei_lesen(von);
    test::datei_schreiben(nach, alles.substr(0, alles.size() * 4 / 10));
  }

  // Asks for `umgebung` first and then has the cut file analysed. The result is the `info` that
  // the later calls hand back to the host.
  Json analysiert_kaputt() {
    antwort("umgebung", {{"neu", false}});
    return antwort("analysieren", {{"pfad", kaputt.string()}});
  }
  Json einstellungen() const { return test::einstellungen_json("h264", "mp4", ziel); }

  // Checked after a failure: the output folder and the samples folder are empty, and prozesse_mit
  // finds no process for the test's folder.
  void nichts_uebrig() const {
    EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{});
    EXPECT_EQ(test::ordner_inhalt(arbeit / "proben"), std::vector<std::string>{});
    EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
  }
};

// "Die Ausgabe ist nur 23.5 s lang …": the figure, read back from the text.
double zahl_nach(const std::string& text, const std::string& vor) {
  // With "Die Ausgabe ist nur " as `vor`, the text "Die Ausgabe ist nur 23.5 s lang" gives 23.5,
  // because stod stops at the blank behind the number. A text without `vor` gives -1, which fails
  // the lower bounds that the tests set.
  const auto pos = text.find(vor);
  if (pos == std::string::npos) return -1.0;
  return std::stod(text.substr(pos + vor.size()));
}

TEST_F(Beschaedigt, KodierenSaysTheOutputIsShortAndLeavesNothing) {
  pruefung::Wachhund wachhund(280);
  const Json info = analysiert_kaputt();
  // The precondition of the whole test: if the analysis reported the shortened length, there would
  // be no difference for the encode to notice.
  ASSERT_NEAR(info["dauer"].get<double>(), 60.0, 0.1);  // the index still says so
  const std::string text =
      fehler("kodieren", {{"id", "j1"}, {"info", info}, {"e", einstellungen()}, {"q", 30}});
  EXPECT_TRUE(text.starts_with("Die Ausgabe ist nur ")) << text;
  EXPECT_TRUE(
      text.ends_with(" s lang statt 60.0 s: Die Quelle ist wohl beschädigt oder abgeschnitten."))
      << text;
  // 40 % of 60 s would be 24 s, but bytes are not spread evenly over the time, so the bounds leave
  // room on both sides.
  const double geschrieben = zahl_nach(text, "Die Ausgabe ist nur ");
  EXPECT_GT(geschrieben, 10.0) << text;
  EXPECT_LT(geschrieben, 40.0) << text;
  nichts_uebrig();

  // Changes the language of the running host, so the same job under a new id has to fail with the
  // English text.
  antwort("sprache", {{"englisch", true}});
  const std::string englisch =
      fehler("kodieren", {{"id", "j2"}, {"info", info}, {"e", einstellungen()}, {"q", 30}});
  EXPECT_TRUE(
      englisch.ends_with(" s long instead of 60.0 s: the source is probably damaged or cut off."))
      << englisch;
  nichts_uebrig();
}

// The source is whole when it is analysed and is cut while the encode is held, so `info` describes
// a file that no longer exists in that form. The steps depend on their order: hold, wait until the
// run has stopped, cut, let go.
TEST_F(Beschaedigt, ASourceCutWhileTheEncodeWaitsToStartFailsToo) {
  pruefung::Wachhund wachhund(280);
  antwort("umgebung", {{"neu", false}});
  const fs::path quelle = o / "quelle.mp4";
  fs::copy_file(ganz, quelle);
  const Json info = antwort("analysieren", {{"pfad", quelle.string()}});
  // Has to exist before the request goes out, or the encode could run past the wrapper's check.
  test::datei_schreiben(halt, "");
  auto kodiert =
      im_hintergrund("kodieren", {{"id", "j1"}, {"info", info}, {"e", einstellungen()}, {"q", 30}});
  // Waits for the held encode itself, recognised by its last argument, so that the cut cannot come
  // before the run was started.
  const auto lauf = angehaltener_lauf([](const test::Werkzeuglauf& l) {
    return !l.argv.empty() && l.argv.back().ends_with(".teil");
  });
  ASSERT_TRUE(lauf);
  abschneiden(ganz, quelle);
  // Removed before the signal so that a further run does not stop as well. The stopped one is
  // already past its check and needs the SIGCONT.
  fs::remove(halt);
  ::kill(lauf->pid, SIGCONT);
  // Blocks until the host has answered, which it can do once the encode runs again.
  const auto r = kodiert.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422);
  EXPECT_TRUE(r->body.starts_with("Die Ausgabe ist nur ")) << r->body;
  nichts_uebrig();
}

TEST_F(Beschaedigt, SuchenSaysHowFarTheSourceCanBeRead) {
  pruefung::Wachhund wachhund(280);
  const Json info = analysiert_kaputt();
  const std::string text = fehler("suchen", {{"id", "j1"}, {"info", info}, {"e", einstellungen()}});
  EXPECT_TRUE(text.starts_with("Die Quelle lässt sich ab ")) << text;
  EXPECT_TRUE(
      text.ends_with(" s nicht mehr lesen, angegeben sind 60.0 s: Sie ist wohl beschädigt "
                     "oder abgeschnitten."))
      << text;
  // Where the first sample that the source no longer gave began or broke off.
  const double lesbar = zahl_nach(text, "lässt sich ab ");
  // About 24 s of the 60 s are left, so the reported point has to lie near or behind that, and
  // before the stated end.
  EXPECT_GT(lesbar, 20.0) << text;
  EXPECT_LT(lesbar, 60.0) << text;
  nichts_uebrig();
}

// With about 24 s left, a preview from 40 s finds nothing to read, while one from 5 s over 10 s
// ends at 15 s and lies within the rest.
TEST_F(Beschaedigt, VorschauOfTheLostPartSaysSoAndOfTheRestRenders) {
  pruefung::Wachhund wachhund(280);
  const Json info = analysiert_kaputt();
  const auto argumente = [&](double ab) {
    return Json{{"id", "j1-v"}, {"info", info}, {"e", einstellungen()},
                {"q", 30},      {"ab", ab},     {"dauer", 10}};
  };
  EXPECT_EQ(fehler("vorschau", argumente(40)),
            "Die Quelle lässt sich ab 40.0 s nicht mehr lesen, angegeben sind 60.0 s: Sie ist wohl "
            "beschädigt oder abgeschnitten.");
  // The failed call's own pieces are gone.
  for (const std::string& datei : test::ordner_inhalt(arbeit / "vorschau"))
    EXPECT_FALSE(datei.starts_with("neu-")) << datei;

  // The same id as in the failed call, so a failure must not stand in the way of a second try.
  const Json stueck = antwort("vorschau", argumente(5));
  ASSERT_TRUE(stueck.is_object());
  EXPECT_EQ(stueck["dauer"], 10.0);
  EXPECT_GT(stueck["bytes"], 0);
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvik
