// The preview player in the real window under Xvfb: a stretch rendered through the page plays in
// both videos through WebKitGTK's media player, the two stay in step and seek together, the
// player's seeking keys land where they say, F and Escape take the window to full screen and back,
// and nothing outside the preview folder loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "fensterhilfen.h"
#include "fensterlauf.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Fensterlauf;
using test::js;
using test::Ordner;

// A key pressed on the page as the document gets it.
std::string taste(const std::string& name) {
  return "document.body.dispatchEvent(new KeyboardEvent('keydown', {key: " + js(name) +
         ", bubbles: true, cancelable: true})); return zarvik.P.gross;";
}

// Pauses the upper video at `ab` seconds with nothing focused, once its seek there is done: true.
std::string angehalten_bei(double ab) {
  return "const fertig = arguments[arguments.length - 1];"
         "document.activeElement?.blur(); const neu = zarvik.P.neu; neu.pause();"
         "neu.addEventListener('seeked', () => fertig(true), {once: true});"
         "neu.currentTime = " +
         Json(ab).dump() + ";";
}

// Loads the address of `pfad` into a fresh video: "geladen" or "fehler".
std::string als_video_oeffnen(const std::string& pfad) {
  return "const fertig = arguments[arguments.length - 1];"
         "const v = document.createElement('video');"
         "v.addEventListener('loadeddata', () => fertig('geladen'));"
         "v.addEventListener('error', () => fertig('fehler'));"
         "v.src = huelle.dateiAdresse(" +
         js(pfad) + ");";
}

// How far apart the two videos are: the median of seven looks over about a second and a half, so
// that one stall of a loaded machine does not count as out of step.
double abstand(Fensterlauf& lauf) {
  std::vector<double> werte;
  for (int i = 0; i < 7; ++i) {
    werte.push_back(
        lauf.ausfuehren("return Math.abs(zarvik.P.neu.currentTime - zarvik.P.orig.currentTime)")
            .get<double>());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::sort(werte.begin(), werte.end());
  return werte[3];
}

TEST(SpielerFenster, ARenderedStretchPlaysInStepSeeksAndGoesFullScreenAndBack) {
  if (!fs::exists("/usr/bin/jwm")) GTEST_SKIP() << "jwm is missing (scripts/einrichten.sh)";
  pruefung::Wachhund wachhund(280);
  Ordner o;
  // Full screen needs a window manager that does it.
  test::datei_schreiben(o / "jwmrc", "<?xml version=\"1.0\"?><JWM></JWM>\n");
  test::Kind fensterverwaltung("/usr/bin/jwm", {"-f", (o / "jwmrc").string()});
  const std::string quelle = pruefung::fixtur(pruefung::Fixtur::lang).string();  // 20 s
  Fensterlauf lauf(o / "daten", {"--lang", "de"}, test::werkzeuge(o / "bin", 120));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.umg && zarvik.S.umg.werkzeug"));

  // The queue's road: added, read and planned; HEVC, so the player shows the display copy.
  lauf.ausfuehren("zarvik.hinzufuegen([" + js(quelle) + "]); return 0;");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0] && zarvik.S.jobs[0].plan"));
  lauf.ausfuehren(
      "Object.assign(zarvik.S.jobs[0].e, {codec: 'hevc', geraet: 'cpu', gruendlichkeit: 1,"
      " qualitaet: {art: 'fest', wert: 40}});"
      "zarvik.zeichne(); document.querySelector('[data-tun=\"vorschau\"]').click(); return 0;");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].vs.ergebnis && !zarvik.S.jobs[0].vs.laeuft"));
  const Json ergebnis = lauf.ausfuehren("return zarvik.S.jobs[0].vs.ergebnis");
  EXPECT_TRUE(ergebnis["neuAnzeige"].get<std::string>().ends_with("-anzeige.mp4")) << ergebnis;
  EXPECT_EQ(lauf.ausfuehren("return document.querySelector('.vs-fehler') === null"), true);

  ASSERT_TRUE(
      lauf.warten_bis("!zarvik.P.neu.paused && !zarvik.P.orig.paused && zarvik.P.neu.currentTime > "
                      "0.3 && zarvik.P.orig.currentTime > 0.3"));
  // Both play on, two seconds further.
  ASSERT_TRUE(lauf.warten_bis("zarvik.P.neu.currentTime > 2.3 && zarvik.P.orig.currentTime > 2.3"));
  EXPECT_EQ(lauf.ausfuehren("return [zarvik.P.neu.paused, zarvik.P.orig.paused]"),
            Json::array({false, false}));
  EXPECT_LT(abstand(lauf), 0.1);

  // A seek of the upper video takes the lower one along.
  const Json gesprungen = lauf.ausfuehren(
      "const fertig = arguments[arguments.length - 1];"
      "zarvik.P.neu.addEventListener('seeked', () => fertig(zarvik.P.neu.currentTime),"
      " {once: true});"
      "zarvik.P.neu.currentTime = 6;",
      true);
  ASSERT_TRUE(gesprungen.is_number()) << gesprungen;
  EXPECT_GE(gesprungen.get<double>(), 6.0);
  EXPECT_LT(gesprungen.get<double>(), 6.5);
  // The lower one lands a little later and catches up by its rate.
  EXPECT_TRUE(
      lauf.warten_bis("!zarvik.P.orig.paused && zarvik.P.orig.currentTime > 6 &&"
                      " Math.abs(zarvik.P.neu.currentTime - zarvik.P.orig.currentTime) < 0.1"));

  // At the end both begin again and play on together: the first time shown after the end lies
  // near the start.
  const Json wieder = lauf.ausfuehren(
      "const fertig = arguments[arguments.length - 1];"
      "zarvik.P.neu.addEventListener('ended', () => {"
      "  const zeit = () => { if (zarvik.P.neu.currentTime < 1) {"
      "    zarvik.P.neu.removeEventListener('timeupdate', zeit);"
      "    fertig(zarvik.P.neu.currentTime); } };"
      "  zarvik.P.neu.addEventListener('timeupdate', zeit); }, {once: true});",
      true);
  ASSERT_TRUE(wieder.is_number()) << wieder;
  EXPECT_TRUE(
      lauf.warten_bis("!zarvik.P.neu.paused && !zarvik.P.orig.paused && "
                      "zarvik.P.neu.currentTime > 0.5 && zarvik.P.orig.currentTime > 0.5"));
  EXPECT_TRUE(
      lauf.warten_bis("Math.abs(zarvik.P.neu.currentTime - zarvik.P.orig.currentTime) < 0.1"));

  // The seeking keys, pressed as a user does with nothing focused, each on the piece paused at a
  // start of its own: each lands where its key says (a frame is 1/fps, a digit that many tenths).
  const double fps = lauf.ausfuehren("return zarvik.S.jobs[0].plan.fps").get<double>();
  const double dauer = lauf.ausfuehren("return zarvik.P.neu.duration").get<double>();
  ASSERT_GT(dauer, 9.0);
  struct Sprung {
    const char* taste;  // WebDriver's key: "\uE012" ←, "\uE014" →, "\uE011" Home
    double ab;
    double ziel;
  };
  const Sprung spruenge[] = {
      {"\uE012", 5, 4}, {"\uE014", 5, 6},      {"j", 7, 2},           {"l", 2, 7},
      {"\uE011", 5, 0}, {",", 5, 5 - 1 / fps}, {".", 5, 5 + 1 / fps}, {"7", 0.5, dauer * 0.7},
  };
  for (const Sprung& s : spruenge) {
    ASSERT_EQ(lauf.ausfuehren(angehalten_bei(s.ab), true), true) << s.taste;
    EXPECT_EQ(lauf.taste(s.taste), "") << s.taste;
    EXPECT_TRUE(
        lauf.warten_bis("zarvik.P.neu.paused && !zarvik.P.neu.seeking && "
                        "Math.abs(zarvik.P.neu.currentTime - " +
                        Json(s.ziel).dump() + ") < 0.005"))
        << s.taste << " from " << s.ab << ": "
        << lauf.ausfuehren("return zarvik.P.neu.currentTime");
  }
  lauf.ausfuehren("zarvik.P.neu.play(); return 0;");

  // F and Escape: two calls of the shell's full screen, in and out again.
  EXPECT_EQ(lauf.ausfuehren(taste("f")), "voll");
  EXPECT_TRUE(lauf.warten_bis("innerWidth === 1920 && innerHeight === 1080"));
  EXPECT_EQ(lauf.ausfuehren(taste("Escape")), nullptr);
  EXPECT_TRUE(lauf.warten_bis("innerWidth === 1320 && innerHeight === 880"));
  EXPECT_EQ(lauf.ausfuehren("return zarvik.P.el.classList.contains('gross')"), false);

  // Only the preview folder is served: not the source, not a way out of the folder.
  const fs::path vorschau = fs::path(ergebnis["neu"].get<std::string>()).parent_path();
  fs::copy_file(quelle, vorschau.parent_path() / "kopie.mkv");
  EXPECT_EQ(lauf.ausfuehren(als_video_oeffnen(ergebnis["original"].get<std::string>()), true),
            "geladen");
  EXPECT_EQ(lauf.ausfuehren(als_video_oeffnen(quelle), true), "fehler");
  EXPECT_EQ(lauf.ausfuehren(als_video_oeffnen((vorschau / ".." / "kopie.mkv").string()), true),
            "fehler");
  // Under a window manager the window goes the page's way.
  lauf.ausfuehren("huelle.fenster.zerstoeren(); return 0;");
  EXPECT_EQ(lauf.warten(), 0);
}

}  // namespace
}  // namespace zarvik
