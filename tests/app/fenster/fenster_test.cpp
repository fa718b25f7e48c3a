// The real window under Xvfb: the program starts, serves its embedded page, the page's calls
// reach the command handler and get their answers, and closing the window ends the program with
// exit code 0. The page is read through WebKit's automation (WebKitWebDriver attached to the
// program's inspector port); the window is closed the way a window manager closes it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "app/src/seiten.h"
#include "hilfen.h"
#include "kern/lesen.h"
#include "kern/schreiben.h"
#include "tests/hilfen/fixturen.h"
#include "x11_fenster.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Ordner;

// The window program with automation allowed, and a WebDriver session on its one view.
class Fensterlauf {
 public:
  Fensterlauf(const fs::path& daten, const std::vector<std::string>& argumente,
              std::map<std::string, std::string> umgebung = {})
      : inspektor_(test::freier_port()),
        treiberport_(test::freier_port()),
        zarvik_(test::programm("zarvik"), argumente,
                mit_eigenen(std::move(umgebung), daten, inspektor_)),
        treiber_("/usr/bin/WebKitWebDriver", {"--port=" + std::to_string(treiberport_),
                                              "--target=127.0.0.1:" + std::to_string(inspektor_)}) {
  }

  // The session, once the program's inspector answers. The waits are generous: under a loaded
  // machine and the sanitizers the web view may take long to start.
  bool verbinden() {
    const Json anfrage = {
        {"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", Json::object()}}}}}};
    for (int versuch = 0; versuch < 600; ++versuch) {
      if (auto r = treiber().Post("/session", anfrage.dump(), "application/json");
          r && r->status == 200) {
        sitzung_ = Json::parse(r->body)["value"]["sessionId"];
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // Runs a script in the page and returns its value.
  Json ausfuehren(const std::string& skript, bool asynchron = false) {
    const Json anfrage = {{"script", skript}, {"args", Json::array()}};
    const std::string pfad =
        "/session/" + sitzung_ + (asynchron ? "/execute/async" : "/execute/sync");
    auto r = treiber().Post(pfad.c_str(), anfrage.dump(), "application/json");
    if (!r) return Json("(no answer from the driver)");
    return Json::parse(r->body)["value"];
  }

  // Waits until the page has had both answers of its start.
  bool seite_bereit() {
    for (int versuch = 0; versuch < 600; ++versuch) {
      if (ausfuehren("return document.body && document.body.dataset.bruecke") == "bereit")
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  std::optional<test::Fensterdaten> fenster() const { return test::fenster_daten(zarvik_.pid()); }

  // Closes the window as a window manager does and returns the program's exit code.
  int schliessen() {
    if (!test::fenster_schliessen(zarvik_.pid())) return -2;
    return zarvik_.warten();
  }

 private:
  httplib::Client treiber() const {
    httplib::Client c("127.0.0.1", treiberport_);
    c.set_read_timeout(60, 0);
    return c;
  }

  static std::map<std::string, std::string> mit_eigenen(std::map<std::string, std::string> umgebung,
                                                        const fs::path& daten, int inspektor) {
    umgebung["XDG_DATA_HOME"] = daten.string();
    umgebung["ZARVIK_AUTOMATISIERUNG"] = "1";
    umgebung["WEBKIT_INSPECTOR_SERVER"] = "127.0.0.1:" + std::to_string(inspektor);
    return umgebung;
  }

  int inspektor_;
  int treiberport_;
  test::Kind zarvik_;
  test::Kind treiber_;
  std::string sitzung_;
};

TEST(Fenster, ThePageReachesTheCoreAndClosingEndsTheProgram) {
  Ordner o;
  const fs::path arbeit = o / "daten/de.talvorinsketmarude.zarvik";
  for (const char* teil : {"proben/j1/x", "vorschau/x", "ton/x", "ffmpeg/bin/ffmpeg"})
    test::datei_schreiben(arbeit / teil, "x");
  Fensterlauf lauf(o / "daten", {"--theme", "DARK", "--lang", "EN"});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());

  // The page's own start took the start options.
  EXPECT_EQ(lauf.ausfuehren("return document.documentElement.dataset.theme"), "dark");
  EXPECT_EQ(lauf.ausfuehren("return document.documentElement.lang"), "en");
  EXPECT_EQ(lauf.ausfuehren("return location.href"), "zarvik://app/index.html");
  EXPECT_EQ(lauf.ausfuehren("return [innerWidth, innerHeight]"), Json::array({1320, 880}));
  // Centred on the 1920 × 1080 screen of the test's X server, never smaller than 1000 × 660.
  const auto fenster = lauf.fenster();
  ASSERT_TRUE(fenster);
  EXPECT_EQ(fenster->breite, 1320);
  EXPECT_EQ(fenster->hoehe, 880);
  EXPECT_EQ(fenster->x, (1920 - 1320) / 2);
  EXPECT_EQ(fenster->y, (1080 - 880) / 2);
  EXPECT_EQ(fenster->min_breite, 1000);
  EXPECT_EQ(fenster->min_hoehe, 660);

  // Errors reach the page as plain texts.
  EXPECT_EQ(
      lauf.ausfuehren(
          "const fertig = arguments[arguments.length - 1];"
          "huelle.invoke('sprache', {englisch: 'ja'}).then(fertig, (t) => fertig([typeof t, t]));",
          true),
      Json::array({"string",
                   "invalid args `englisch` for command `sprache`: invalid type: string "
                   "\"ja\", expected a boolean"}));
  EXPECT_EQ(lauf.ausfuehren("const fertig = arguments[arguments.length - 1];"
                            "huelle.invoke('Sprache').then(fertig, fertig);",
                            true),
            "unknown command `Sprache`");
  // A message that is no call still gets its one refusal, so the page's promise never hangs.
  EXPECT_EQ(lauf.ausfuehren(
                "const fertig = arguments[arguments.length - 1];"
                "Promise.all(['kaputt', 5, '[\"sprache\"]', '[\"sprache\",\"{kaputt\"]'].map((m) =>"
                " window.webkit.messageHandlers.zarvik.postMessage(m).then(() => 'beantwortet',"
                " (f) => f instanceof Error ? f.message : String(f)))).then(fertig);",
                true),
            Json::array({"malformed call", "malformed call", "malformed call", "malformed call"}));
  // An error made after the page switched the core to German comes in German.
  EXPECT_EQ(
      lauf.ausfuehren("const fertig = arguments[arguments.length - 1];"
                      "huelle.invoke('sprache', {englisch: false})"
                      ".then(() => huelle.invoke('abspielen', {pfad: '/etc/passwd', vlc: false}))"
                      ".then(fertig, fertig);",
                      true),
      "Abspielen geht nur mit Vorschaudateien aus dem Arbeitsordner.");

  // Events: the shell's script reaches the listeners in order; unlisten ends a subscription.
  lauf.ausfuehren(
      "window.gehoert = []; const h = (p) => gehoert.push(p.f.bytes);"
      "window.aus = huelle.listen('fortschritt', h);"
      "huelle.listen('laden', (p) => gehoert.push(p.schritt)); return 0;");
  const Fortschritt f1{0.25, 1.0, 100, 1.0, 30.0, 3.0};
  const Fortschritt f2{0.5, 2.0, 200, 1.0, 30.0, 2.0};
  lauf.ausfuehren(
      ereignis_skript("fortschritt", json_text(Fortschrittsmeldung{"j1", f1})) +
      ereignis_skript("laden", R"({"bytes":0,"gesamt":0,"schritt":"lädt"})") +
      ereignis_skript("fortschritt", json_text(Fortschrittsmeldung{"j1", f2})) + "aus();" +
      ereignis_skript("fortschritt", json_text(Fortschrittsmeldung{"j1", f2})) + "return 0;");
  EXPECT_EQ(lauf.ausfuehren("return gehoert"), Json::array({100, "lädt", 200}));

  // Unknown paths are 404; inline script is refused by the content rules.
  EXPECT_EQ(lauf.ausfuehren(
                "const fertig = arguments[arguments.length - 1];"
                "fetch('/nicht-da.js').then((r) => fertig(r.status), (e) => fertig(String(e)));",
                true),
            404);
  EXPECT_EQ(lauf.ausfuehren("const s = document.createElement('script');"
                            "s.textContent = 'window.eingeschleust = 1';"
                            "document.head.appendChild(s); return typeof window.eingeschleust;"),
            "undefined");
  // Navigation off the origin is refused; the page stays.
  lauf.ausfuehren("location.href = 'https://example.org/'; return 0;");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(lauf.ausfuehren("return location.href"), "zarvik://app/index.html");
  EXPECT_EQ(lauf.ausfuehren("return document.body.dataset.bruecke"), "bereit");

  // The temporary folders were emptied at the start; the download and the web data stay.
  EXPECT_FALSE(fs::exists(arbeit / "proben"));
  EXPECT_FALSE(fs::exists(arbeit / "vorschau"));
  EXPECT_FALSE(fs::exists(arbeit / "ton"));
  EXPECT_TRUE(fs::exists(arbeit / "ffmpeg/bin/ffmpeg"));
  EXPECT_TRUE(fs::is_directory(arbeit / "web/daten"));

  EXPECT_EQ(lauf.schliessen(), 0);
}

TEST(Fenster, LocalStorageSurvivesARestart) {
  Ordner o;
  {
    Fensterlauf lauf(o / "daten", {});
    ASSERT_TRUE(lauf.verbinden());
    ASSERT_TRUE(lauf.seite_bereit());
    // Without options the page keeps the system's theme; the view switch is stored.
    EXPECT_EQ(lauf.ausfuehren("return document.documentElement.dataset.theme ?? null"), nullptr);
    lauf.ausfuehren("document.querySelector('[data-modus=\"profi\"]').click(); return 0;");
    EXPECT_EQ(lauf.schliessen(), 0);
  }
  Fensterlauf lauf(o / "daten", {});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  EXPECT_EQ(lauf.ausfuehren("return localStorage.getItem('zarvik-v1')"), R"({"modus":"profi"})");
  EXPECT_EQ(
      lauf.ausfuehren("return document.querySelector('[aria-checked=\"true\"]').dataset.modus"),
      "profi");
  EXPECT_EQ(lauf.schliessen(), 0);
}

// The frame in both languages and themes, drawn with its own fonts.
TEST(Fenster, TheFrameRendersInBothLanguagesAndThemesWithItsFonts) {
  struct Fall {
    std::vector<std::string> argumente;
    const char* lang;
    const char* hinzu;
    const char* grund;
    const char* titel;
  };
  const Fall faelle[] = {
      {{"--lang", "de", "--theme", "light"},
       "de",
       "Videos hinzufügen",
       "rgb(243, 237, 226)",
       "Videos kleiner machen, ohne dass man es sieht."},
      {{"--lang", "en", "--theme", "dark"},
       "en",
       "Add videos",
       "rgb(13, 17, 24)",
       "Make videos smaller without anyone noticing."},
  };
  for (const Fall& f : faelle) {
    Ordner o;
    Fensterlauf lauf(o / "daten", f.argumente);
    ASSERT_TRUE(lauf.verbinden());
    ASSERT_TRUE(lauf.seite_bereit());
    EXPECT_EQ(lauf.ausfuehren("return document.documentElement.lang"), f.lang);
    EXPECT_EQ(lauf.ausfuehren("return document.getElementById('hinzu').textContent"), f.hinzu);
    EXPECT_EQ(lauf.ausfuehren("return getComputedStyle(document.body).backgroundColor"), f.grund);
    EXPECT_EQ(lauf.ausfuehren("return document.querySelector('#haupt h1').textContent"), f.titel);
    // Debian's ffmpeg is there and no NVIDIA card: the status says processor only.
    EXPECT_EQ(lauf.ausfuehren("return document.getElementById('status').className"),
              "geraet-status ist-cpu");
    // The four font files load and decode: text, headings, the pixel face, Latin Extended.
    EXPECT_EQ(
        lauf.ausfuehren("const fertig = arguments[arguments.length - 1];"
                        "Promise.all([document.fonts.load('400 16px Inter', 'a'),"
                        " document.fonts.load('400 16px Inter', '\\u0105'),"
                        " document.fonts.load('600 16px Jost', 'a'),"
                        " document.fonts.load('600 16px \"Pixelify Sans\"', 'a')])"
                        ".then((l) => fertig(l.map((faces) => faces.map((x) => x.status).join())),"
                        " (e) => fertig(String(e)));",
                        true),
        Json::array({"loaded", "loaded", "loaded", "loaded"}));
    EXPECT_EQ(
        lauf.ausfuehren("return getComputedStyle(document.querySelector('.marke')).fontFamily"),
        "Jost, \"Segoe UI Variable Display\", \"Segoe UI\", sans-serif");
    EXPECT_EQ(lauf.schliessen(), 0);
  }
}

TEST(Fenster, ClosingTheWindowDuringAnEncodeLeavesNothingBehind) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  const fs::path bin = o / "bin";
  pruefung::begrenztes_werkzeug(bin, "ffmpeg", 300, 16384);
  pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024);
  const fs::path ziel = o / "aus";
  Json e = test::einstellungen_json("hevc", "mkv", ziel);
  e["gruendlichkeit"] = 7;  // slow, so the window closes while ffmpeg encodes
  Fensterlauf lauf(o / "daten", {}, {{"PATH", bin.string() + ":/usr/bin:/bin"}});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());

  EXPECT_EQ(lauf.ausfuehren("const fertig = arguments[arguments.length - 1];"
                            "window.anteile = [];"
                            "huelle.listen('fortschritt', (p) => anteile.push(p.f.anteil));"
                            "huelle.invoke('umgebung', {neu: false})"
                            ".then(() => huelle.invoke('analysieren', {pfad: " +
                                Json(pruefung::fixtur(pruefung::Fixtur::lang).string()).dump() +
                                "}))"
                                ".then((info) => { huelle.invoke('kodieren', {id: 'j1', info, e: " +
                                e.dump() + ", q: 30}); fertig('gestartet'); }, fertig);",
                            true),
            "gestartet");
  bool mittendrin = false;
  for (int versuch = 0; versuch < 300 && !mittendrin; ++versuch) {
    mittendrin = lauf.ausfuehren("return anteile.some((a) => a > 0 && a < 1)") == true;
    if (!mittendrin) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(mittendrin) << "no progress while ffmpeg runs";
  EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{"lang (Zarvik HEVC).mkv.teil"});

  EXPECT_EQ(lauf.schliessen(), 0);
  EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{});
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
}

// The page asks for a thumbnail and a preview: the frame shows as an image, the preview's
// progress arrives under its id and the reply names its pieces.
TEST(Fenster, ThePageGetsAStillFrameAndAPreviewWithItsProgress) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  const fs::path bin = o / "bin";
  pruefung::begrenztes_werkzeug(bin, "ffmpeg", 120, 16384);
  pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024);
  Fensterlauf lauf(o / "daten", {}, {{"PATH", bin.string() + ":/usr/bin:/bin"}});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());

  const Json pfad = pruefung::fixtur(pruefung::Fixtur::zwei_ton).string();
  const Json e = test::einstellungen_json("hevc", "mkv", o / "aus");
  const Json ergebnis = lauf.ausfuehren(
      "const fertig = arguments[arguments.length - 1];"
      "const anteile = [];"
      "huelle.listen('vorschau', (p) => anteile.push([p.id, p.f.anteil]));"
      "huelle.invoke('umgebung', {neu: false})"
      ".then(() => huelle.invoke('analysieren', {pfad: " +
          pfad.dump() +
          "}))"
          ".then((info) => Promise.all(["
          "  huelle.invoke('standbild', {pfad: " +
          pfad.dump() +
          ", sek: 1, breite: 192}),"
          "  huelle.invoke('vorschau', {id: 'j1-v', info, e: " +
          e.dump() +
          ", q: 40, ab: 0.5, dauer: 1.5})]))"
          ".then(([bild, v]) => {"
          "  const img = new Image();"
          "  img.onload = () => fertig({breite: img.naturalWidth, neu: v.neuAnzeige, anteile});"
          "  img.onerror = () => fertig('the frame does not load');"
          "  img.src = bild;"
          "}, fertig);",
      true);
  ASSERT_TRUE(ergebnis.is_object()) << ergebnis.dump();
  EXPECT_EQ(ergebnis["breite"], 192);
  EXPECT_TRUE(ergebnis["neu"].get<std::string>().ends_with("-anzeige.mp4")) << ergebnis.dump();
  ASSERT_FALSE(ergebnis["anteile"].empty());
  for (const Json& meldung : ergebnis["anteile"]) EXPECT_EQ(meldung[0], "j1-v");
  EXPECT_EQ(ergebnis["anteile"].back()[1], 1.0);
  EXPECT_EQ(lauf.schliessen(), 0);
}

}  // namespace
}  // namespace zarvik
