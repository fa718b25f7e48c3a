// The real window under Xvfb: the program starts, serves its embedded page, the page's calls
// reach the command handler and get their answers, and closing the window ends the program with
// exit code 0. The page is read through WebKit's automation (WebKitWebDriver attached to the
// program's inspector port); the window is closed the way a window manager closes it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "app/src/seiten.h"
#include "fensterhilfen.h"
#include "fensterlauf.h"
#include "hilfen.h"
#include "kern/antworten.h"
#include "kern/lesen.h"
#include "tests/hilfen/fixturen.h"
#include "x11_fenster.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Fensterlauf;
using test::Ordner;
using test::werkzeuge;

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
  // Navigation off the origin is refused; the page stays. An allowed one would have asked the page
  // to leave (beforeunload) as soon as the shell had decided, and the shell decides before it
  // answers a call the page makes after the navigation.
  lauf.ausfuehren(
      "window.verlassen = false; addEventListener('beforeunload', () => { verlassen = true; });"
      "location.href = 'https://example.org/'; return 0;");
  EXPECT_EQ(
      lauf.ausfuehren(
          "const fertig = arguments[arguments.length - 1];"
          "huelle.invoke('vorgaben').then(() => fertig(verlassen), (e) => fertig(String(e)));",
          true),
      false);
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

// The player's sound button shows one of three emoji. Drawn black with the page's font stack, a
// glyph that some font has comes out in colour; a missing one is a grey box or nothing.
TEST(Fenster, ThePlayersSoundGlyphsAreDrawnInColour) {
  Ordner o;
  Fensterlauf lauf(o / "daten", {"--lang", "de"});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  EXPECT_EQ(lauf.ausfuehren("return ['🔇', '🔈', '🔊'].includes("
                            "zarvik.P.el.querySelector('[data-sp=\"stumm\"]').textContent)"),
            true);
  const Json bunt = lauf.ausfuehren(R"(
      const leinwand = document.createElement("canvas");
      leinwand.width = leinwand.height = 64;
      const g = leinwand.getContext("2d");
      g.font = "40px " + getComputedStyle(document.body).fontFamily;
      g.textBaseline = "middle";
      g.fillStyle = "#000";
      return ["🔇", "🔈", "🔊"].map((zeichen) => {
        g.clearRect(0, 0, 64, 64);
        g.fillText(zeichen, 4, 32);
        const d = g.getImageData(0, 0, 64, 64).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4)
          if (d[i + 3] > 0 && Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 60) n++;
        return n;
      });)");
  ASSERT_EQ(bunt.size(), 3u) << bunt.dump();
  // A 40-pixel emoji has hundreds of coloured pixels.
  for (const Json& n : bunt) EXPECT_GE(n.get<int>(), 100) << bunt.dump();
  EXPECT_EQ(lauf.schliessen(), 0);
}

// Until the page paints, the window shows its own background. Where the page paints nothing (its
// root and body made transparent and the body hidden) the same colour shows, night blue, in every
// pixel of the window.
TEST(Fenster, WhereThePageHasNotPaintedTheWindowIsNightBlue) {
  Ordner o;
  Fensterlauf lauf(o / "daten", {"--theme", "light"});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  lauf.ausfuehren(
      "for (const el of [document.documentElement, document.body])"
      " el.style.background = 'transparent';"
      "document.body.style.visibility = 'hidden'; return 0;");
  std::map<std::uint32_t, std::size_t> farben;
  for (int versuch = 0; versuch < 100; ++versuch) {
    farben = test::fensterfarben(lauf.pid());
    if (farben.size() == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(farben.empty());
  EXPECT_EQ(farben.size(), 1u);
  EXPECT_EQ(farben.begin()->first, 0x161C28u);
  EXPECT_EQ(farben.begin()->second, 1320u * 880u);
  EXPECT_EQ(lauf.schliessen(), 0);
}

TEST(Fenster, ClosingTheWindowDuringAnEncodeLeavesNothingBehind) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  const fs::path ziel = o / "aus";
  Json e = test::einstellungen_json("hevc", "mkv", ziel);
  e["gruendlichkeit"] = 7;  // slow, so the window closes while ffmpeg encodes
  Fensterlauf lauf(o / "daten", {}, werkzeuge(o / "bin", 300));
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

TEST(Fenster, TheWindowSearchesWithItsEvents) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  Json e = test::einstellungen_json("h264", "mkv", o / "aus");
  e["qualitaet"] = {{"art", "ziel"}, {"vmaf", 95}};
  Fensterlauf lauf(o / "daten", {"--lang", "de"}, werkzeuge(o / "bin", 300));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());

  // Debian's ffmpeg has no libvmaf: the formula's value, tested once.
  const Json antwort = lauf.ausfuehren(
      "const fertig = arguments[arguments.length - 1];"
      "const schritte = [];"
      "huelle.listen('suche', (p) => schritte.push(p.id + ' ' + p.stand.schritt));"
      "huelle.invoke('umgebung', {neu: false})"
      ".then(() => huelle.invoke('analysieren', {pfad: " +
          Json(pruefung::fixtur(pruefung::Fixtur::zwei_ton).string()).dump() +
          "}))"
          ".then((info) => huelle.invoke('suchen', {id: 'j1', info, e: " +
          e.dump() +
          "}))"
          ".then((r) => fertig({q: r.q, schritte}), (t) => fertig(String(t)));",
      true);
  EXPECT_EQ(antwort, Json::parse(R"({"q":22.0,"schritte":["j1 Proben ausschneiden",
    "j1 Proben ausschneiden","j1 Teste Stufe 22 – Probe 1/1","j1 fertig"]})"));
  EXPECT_EQ(test::ordner_inhalt(o / "daten" / "de.talvorinsketmarude.zarvik" / "proben"),
            std::vector<std::string>{});
  EXPECT_EQ(lauf.schliessen(), 0);
}

// The page asks for a thumbnail and a preview: the frame shows as an image, the preview's
// progress arrives under its id and the reply names its pieces.
TEST(Fenster, ThePageGetsAStillFrameAndAPreviewWithItsProgress) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  Fensterlauf lauf(o / "daten", {}, werkzeuge(o / "bin", 120));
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

// Many calls at once, most answered with large texts, in rounds with a pause between them long
// enough for WebKit to let its own script context go: every promise gets its own answer, whole,
// and the program is still there to be closed.
TEST(Fenster, ManyLargeRepliesAtOnceEachReachTheirCall) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  Fensterlauf lauf(o / "daten", {}, werkzeuge(o / "bin", 120));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  ASSERT_EQ(
      lauf.ausfuehren("const fertig = arguments[arguments.length - 1];"
                      "huelle.invoke('umgebung', {neu: false}).then(() => fertig(0), fertig);",
                      true),
      0);

  const Json pfad = pruefung::fixtur(pruefung::Fixtur::zwei_ton).string();
  // One round: 24 still frames of different widths beside 200 small calls; each answer is
  // checked against the call it belongs to.
  const std::string runde =
      "const fertig = arguments[arguments.length - 1];"
      "const bilder = Array.from({length: 24}, (_, i) => huelle.invoke('standbild', {pfad: " +
      pfad.dump() +
      ", sek: 0.1 * i, breite: 64 + 8 * i}).then((b) => new Promise((gut) => {"
      "  const img = new Image(); img.onload = () => gut(img.naturalWidth === 64 + 8 * i);"
      "  img.onerror = () => gut(false); img.src = b; })));"
      "const kleine = Array.from({length: 200}, () => huelle.invoke('vorgaben')"
      "  .then((v) => typeof v === 'object' && v !== null));"
      "Promise.all([...bilder, ...kleine]).then((a) => fertig(a.filter((x) => !x).length),"
      "  (f) => fertig(String(f)));";
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lauf.ausfuehren(runde, true), 0) << "round " << i;
    if (i % 2 == 1) std::this_thread::sleep_for(std::chrono::seconds(12));
  }
  EXPECT_EQ(lauf.schliessen(), 0);
}

}  // namespace
}  // namespace zarvik
