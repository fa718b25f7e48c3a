// The shell's services in the real window under Xvfb, driven through WebKit's automation: local
// previews play and seek, the close request, the native dialogs, full screen and maximising, the
// icons, drops, links and revealing files with the desktop's programs, and the web view's
// language.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dateimanager.h"
#include "fensterlauf.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Dateimanager;
using test::Fensterlauf;
using test::js;
using test::Ordner;
using test::Sitzungsbus;

// WebDriver hands an asynchronous script its completion callback as the last argument. Scripts
// that begin with this line are run with `true` as the second argument of ausfuehren and finish
// when they call fertig.
constexpr const char* fertig = "const fertig = arguments[arguments.length - 1];";

// Waits until the program shows a top-level window with that title.
bool warten_auf_fenster(const Fensterlauf& lauf, const std::string& titel) {
  // 300 tries 100 ms apart: about 30 s before it gives up.
  for (int i = 0; i < 300; ++i) {
    if (lauf.fenster(titel)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Loads the file into a new <video>, plays it without a gesture and with its sound, waits until
// it has played a little, seeks to 0.5 s: {dauer, nach} or {fehler}; after 60 s {haengt} names
// the step it waits in and the element's state. The video loops, so that WebKit keeps it in
// memory: a video it buffers on disk at times never leaves buffering when so small a file has
// arrived whole just as it starts to play (about one load in eight here), and what this shows is
// the file service, not that.
std::string abspielen_und_springen(const fs::path& pfad) {
  return std::string(fertig) + R"(
    const v = document.createElement("video");
    v.loop = true;
    let schritt = "laden";
    setTimeout(() => fertig({ haengt: schritt, bereit: v.readyState, netz: v.networkState,
                              zeit: v.currentTime, pause: v.paused }), 60000);
    v.addEventListener("error", () => fertig({ fehler: v.error ? v.error.code : -1 }));
    v.addEventListener("loadedmetadata", async () => {
      try {
        schritt = "play";
        await v.play();
        schritt = "spielt";
        await new Promise((weiter) => {
          const zeit = () => { if (v.currentTime > 0.05) { v.removeEventListener("timeupdate", zeit); weiter(); } };
          v.addEventListener("timeupdate", zeit);
        });
        v.pause();
        schritt = "springt";
        v.currentTime = 0.5;
        await new Promise((weiter) => v.addEventListener("seeked", weiter, { once: true }));
        fertig({ dauer: v.duration, nach: v.currentTime });
      } catch (fehler) {
        fertig({ fehler: String(fehler) });
      }
    }, { once: true });
    v.src = huelle.dateiAdresse()" +
         js(pfad.string()) + R"();
    document.body.appendChild(v);)";
}

TEST(FensterDienste, APreviewPlaysAndSeeksAndNothingOutsideItsFolderLoads) {
  Ordner o;
  Fensterlauf lauf(o / "daten", {});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  const fs::path arbeit = o / "daten/de.talvorinsketmarude.zarvik";
  const fs::path clip = pruefung::fixtur(pruefung::Fixtur::clip_breit);  // 1 s with sound
  // Copied only after the page is ready, because the program empties `vorschau` and `proben` when
  // it starts. Both files have the same content, so a different outcome below points to the
  // folder.
  for (const char* ziel : {"vorschau/j1/neu-1.mp4", "proben/j1/neu-1.mp4"}) {
    fs::create_directories((arbeit / ziel).parent_path());
    fs::copy_file(clip, arbeit / ziel);
  }

  // x.mp4 is never created; only the form of the address is of interest. The port is not known
  // here, so the check stops at its colon.
  const Json adresse =
      lauf.ausfuehren("return huelle.dateiAdresse(" + js((arbeit / "x.mp4").string()) + ")");
  ASSERT_TRUE(adresse.is_string());
  EXPECT_TRUE(adresse.get<std::string>().starts_with("http://127.0.0.1:")) << adresse;
  EXPECT_NE(adresse.get<std::string>().find("/datei?schluessel="), std::string::npos) << adresse;

  const Json gespielt =
      lauf.ausfuehren(abspielen_und_springen(arbeit / "vorschau/j1/neu-1.mp4"), true);
  // A failed or stuck run has no `nach`; stopping here prints its `fehler` or `haengt` and keeps
  // the lines below from reading missing fields.
  ASSERT_TRUE(gespielt.contains("nach")) << gespielt;
  EXPECT_NEAR(gespielt["dauer"].get<double>(), 1.0, 0.1) << gespielt;
  EXPECT_NEAR(gespielt["nach"].get<double>(), 0.5, 0.05) << gespielt;

  const Json draussen =
      lauf.ausfuehren(abspielen_und_springen(arbeit / "proben/j1/neu-1.mp4"), true);
  // A timeout would give `haengt` and fail too: the load has to be refused, not merely left
  // unanswered.
  EXPECT_TRUE(draussen.contains("fehler")) << draussen;
  EXPECT_EQ(lauf.schliessen(), 0);
}

TEST(FensterDienste, ThePageHoldsTheCloseRequestWhileItAsksThenDestroysTheWindow) {
  Ordner o;
  Fensterlauf lauf(o / "daten", {});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  // The page's close guard: it asks, and holds the close back unless the answer is OK.
  EXPECT_EQ(lauf.ausfuehren(std::string(fertig) + R"(
      window.anfragen = 0;
      window.antworten = [];
      huelle.fenster.beimSchliessen(async (anfrage) => {
        anfragen++;
        const ok = await huelle.dialog.frage("Trotzdem schließen?", { titel: "Schließen?" });
        antworten.push(ok);
        if (!ok) anfrage.abhalten();
      });
      huelle.invoke("vorgaben").then(() => fertig("bereit"));)",
                            true),
            "bereit");
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid()));
  ASSERT_TRUE(warten_auf_fenster(lauf, "Schließen?"));
  // A second request while the page still asks changes nothing.
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid()));
  // A new size after it: once the page has it, the program has handled the request before.
  ASSERT_TRUE(test::groesse_setzen(lauf.pid(), 1111, 777));
  ASSERT_TRUE(lauf.warten_bis("innerWidth === 1111"));
  EXPECT_EQ(lauf.ausfuehren("return anfragen"), 1);
  // Closing the question is Cancel: the window stays.
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid(), "Schließen?"));
  ASSERT_TRUE(lauf.warten_bis("antworten.length === 1"));
  EXPECT_EQ(lauf.ausfuehren("return antworten"), Json::array({false}));
  EXPECT_TRUE(lauf.fenster());

  // The page destroys the window itself, and the program ends.
  lauf.ausfuehren("huelle.fenster.zerstoeren(); return 0;");
  EXPECT_EQ(lauf.warten(), 0);
}

TEST(FensterDienste, TheNativeDialogsAnswerWhenClosedAndMalformedCallsAreRefused) {
  Ordner o;
  Fensterlauf lauf(o / "daten", {});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  lauf.ausfuehren(R"(
      window.ergebnisse = {};
      huelle.dialog.oeffnen({ titel: "Videos auswählen", mehrere: true,
                              filter: [{ name: "Videos", endungen: ["mp4", "mkv"] },
                                       { name: "Alle Dateien", endungen: ["*"] }] })
        .then((a) => { ergebnisse.oeffnen = a; }, (f) => { ergebnisse.oeffnen = "Fehler " + f; });
      return 0;)");
  ASSERT_TRUE(warten_auf_fenster(lauf, "Videos auswählen"));
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid(), "Videos auswählen"));
  ASSERT_TRUE(lauf.warten_bis("'oeffnen' in ergebnisse"));
  EXPECT_EQ(lauf.ausfuehren("return ergebnisse.oeffnen"), nullptr);

  lauf.ausfuehren(R"(
      huelle.dialog.mitteilung("Fertig.", { titel: "Hinweis", art: "info" })
        .then((a) => { ergebnisse.meldung = a; }, (f) => { ergebnisse.meldung = "Fehler " + f; });
      return 0;)");
  ASSERT_TRUE(warten_auf_fenster(lauf, "Hinweis"));
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid(), "Hinweis"));
  ASSERT_TRUE(lauf.warten_bis("'meldung' in ergebnisse"));
  EXPECT_EQ(lauf.ausfuehren("return ergebnisse.meldung"), nullptr);

  // Malformed calls and unknown operations are refused with the shell's text.
  EXPECT_EQ(lauf.ausfuehren(std::string(fertig) +
                                "huelle.dialog.frage().then(fertig, (f) => fertig('Fehler ' + f));",
                            true),
            "Fehler invalid args `text` for command `dialog.frage`: missing field `text`");
  EXPECT_EQ(lauf.ausfuehren(std::string(fertig) + R"(
      window.webkit.messageHandlers.huelle.postMessage(JSON.stringify(["fenster.schliessen", "{}"]))
        .then(fertig, (f) => fertig(f.message));)",
                            true),
            "unknown shell operation `fenster.schliessen`");
  EXPECT_EQ(lauf.schliessen(), 0);
}

// Full screen and maximising need a window manager that does them: jwm on the test's X server.
TEST(FensterDienste, FullScreenAndMaximisedFollowThePage) {
  if (!fs::exists("/usr/bin/jwm")) GTEST_SKIP() << "jwm is missing (scripts/einrichten.sh)";
  Ordner o;
  test::datei_schreiben(o / "jwmrc", "<?xml version=\"1.0\"?><JWM></JWM>\n");
  test::Kind fensterverwaltung("/usr/bin/jwm", {"-f", (o / "jwmrc").string()});
  Fensterlauf lauf(o / "daten", {});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  // Runs one window call and returns the page's size after it. The reply may come before the
  // resize, so the size is read only after waiting for the condition. A refusal also ends in
  // fertig and then fails the comparison with null. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  const auto groesse_nach = [&](const std::string& aufruf, const std::string& bedingung) {
    EXPECT_EQ(lauf.ausfuehren(std::string(fertig) + aufruf + ".then(fertig, fertig);", true),
              nullptr)
        << aufruf;
    EXPECT_TRUE(lauf.warten_bis(bedingung)) << aufruf << ": " << bedingung;
    return lauf.ausfuehren("return [innerWidth, innerHeight]");
  };
  EXPECT_EQ(groesse_nach("huelle.fenster.vollbild(true)", "innerWidth === 1920"),
            Json::array({1920, 1080}));
  EXPECT_EQ(groesse_nach("huelle.fenster.vollbild(false)", "innerWidth === 1320"),
            Json::array({1320, 880}));
  // The maximised size depends on what the window manager leaves for its own parts, so it is only
  // compared with the former 1320 × 880.
  const Json maximiert = groesse_nach("huelle.fenster.maximierenUmschalten()", "innerWidth > 1320");
  EXPECT_GT(maximiert[1].get<int>(), 880) << maximiert;
  EXPECT_EQ(groesse_nach("huelle.fenster.maximierenUmschalten()", "innerWidth === 1320"),
            Json::array({1320, 880}));
  lauf.ausfuehren("huelle.fenster.zerstoeren(); return 0;");
  EXPECT_EQ(lauf.warten(), 0);
}

TEST(FensterDienste, TheIconsFitTheScale) {
  // The expected sizes double with GDK_SCALE: 32 and 16 pixels at scale 1 become 64 and 32 at
  // scale 2.
  for (const auto& [skala, erwartet] :
       {std::pair<std::string, std::vector<std::pair<int, int>>>{"1", {{32, 32}, {16, 16}}},
        {"2", {{64, 64}, {32, 32}}}}) {
    Ordner o;
    Fensterlauf lauf(o / "daten", {}, {{"GDK_SCALE", skala}});
    ASSERT_TRUE(lauf.verbinden());
    ASSERT_TRUE(lauf.seite_bereit());
    EXPECT_EQ(test::symbolgroessen(lauf.pid()), erwartet) << "scale " << skala;
    EXPECT_EQ(lauf.schliessen(), 0);
  }
}

TEST(FensterDienste, DroppedFilesReachThePageAsPathsAndThePageStays) {
  Ordner o;
  Fensterlauf lauf(o / "daten", {});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  // The drop that a file manager makes, played through the seam that only tests switch on.
  EXPECT_EQ(lauf.ausfuehren(std::string(fertig) + R"(
      window.ablage = [];
      huelle.fenster.beimAblegen((e) => ablage.push(e));
      const uris = ["file:///v/a%20b.mp4", "https://example.org/c.mp4", "file:///v/D.MKV"];
      window.webkit.messageHandlers.huelle
        .postMessage(JSON.stringify(["ablage.einspielen", JSON.stringify({ uris })]))
        .then(fertig, (f) => fertig(f.message));)",
                            true),
            "null");
  // Enter, over and drop give one event each, and paths come only with the drop. Of the three
  // URIs, `a%20b.mp4` comes back decoded as `a b.mp4`, the https one is left out because it names
  // no local file, and `D.MKV` keeps its capitals.
  ASSERT_TRUE(lauf.warten_bis("ablage.length === 3"));
  EXPECT_EQ(lauf.ausfuehren("return ablage"),
            Json::parse(R"([{"art":"enter","pfade":[]},{"art":"over","pfade":[]},
                            {"art":"drop","pfade":["/v/a b.mp4","/v/D.MKV"]}])"));
  EXPECT_EQ(lauf.ausfuehren("return location.href"), "zarvik://app/index.html");
  EXPECT_EQ(lauf.schliessen(), 0);
}

// A desktop program that notes its arguments, the default for `mime` types.
void standardprogramm(const Ordner& o, const std::string& name, const std::string& mime,
                      const fs::path& protokoll) {
  const fs::path skript = o / (name + ".sh");
  pruefung::skript_schreiben(
      skript, "#!/bin/sh\n" + test::argumente_notieren("'" + protokoll.string() + "'"));
  test::datei_schreiben(o / ("daten/applications/" + name + ".desktop"),
                        "[Desktop Entry]\nType=Application\nName=" + name +
                            "\nExec=" + skript.string() + " %u\nMimeType=" + mime + ";\n");
  // Appended, so several programs can be registered one after another; the caller has to write the
  // `[Default Applications]` heading first. For the folder program the line reads
  // `inode/directory=zarvik-testordner.desktop`.
  std::ofstream(o / "konfiguration/mimeapps.list", std::ios::app)
      << mime << "=" << name << ".desktop\n";
}

TEST(FensterDienste, LinksAndFilesOpenWithTheDesktopsPrograms) {
  Ordner o;
  test::datei_schreiben(o / "konfiguration/mimeapps.list", "[Default Applications]\n");
  standardprogramm(o, "zarvik-testbrowser", "x-scheme-handler/https", o / "browser.txt");
  standardprogramm(o, "zarvik-testordner", "inode/directory", o / "ordner.txt");
  Sitzungsbus bus(o.pfad());
  ASSERT_FALSE(bus.adresse().empty());
  // Held by pointer so that the test can take the file manager off the bus midway while the bus
  // itself stays up.
  auto dateimanager = std::make_unique<Dateimanager>(bus.adresse());
  ASSERT_TRUE(dateimanager->da());
  // The space and the brackets in the name test the escaping: the space becomes `%20` in the URI,
  // the brackets stay.
  const fs::path video = o / "videos/fertig (Zarvik AV1).mp4";
  test::datei_schreiben(video, "x");

  // The folder with mimeapps.list becomes the program's configuration home, and its session bus is
  // the test's own, so both lookups end at what was set up above.
  Fensterlauf lauf(o / "daten", {},
                   {{"XDG_CONFIG_HOME", (o / "konfiguration").string()},
                    {"XDG_DATA_DIRS", "/usr/share"},
                    {"DBUS_SESSION_BUS_ADDRESS", bus.adresse()}});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  lauf.ausfuehren(std::string(fertig) + "huelle.invoke('sprache', {englisch: false}).then(fertig);",
                  true);
  // Success gives null and a refusal gives its text behind `Fehler: `, so one comparison tells the
  // two apart.
  const auto rufen = [&](const std::string& aufruf) {
    return lauf.ausfuehren(
        std::string(fertig) + aufruf + ".then(fertig, (f) => fertig('Fehler: ' + f));", true);
  };

  // Links: the scheme in any case; other schemes never reach a program.
  EXPECT_EQ(rufen("huelle.oeffner.verweisOeffnen('HTTPS://example.org/pfad?x=1')"), nullptr);
  // The opened program is a separate process and may write after the call has returned.
  ASSERT_TRUE(test::warten_auf_datei(o / "browser.txt"));
  EXPECT_EQ(test::datei_lesen(o / "browser.txt"), "HTTPS://example.org/pfad?x=1\n");
  EXPECT_EQ(rufen("huelle.oeffner.verweisOeffnen('file:///etc/passwd')"),
            "Fehler: Nur Links mit mailto, tel, http oder https lassen sich öffnen.");
  // mailto is an accepted scheme, but the test registered no program for it; the reason after the
  // colon is left open.
  const Json ohne_programm = rufen("huelle.oeffner.verweisOeffnen('mailto:ich@example.org')");
  EXPECT_TRUE(ohne_programm.get<std::string>().starts_with("Fehler: Link nicht geöffnet: "))
      << ohne_programm;

  // Revealing: the file manager shows the file; without one the folder opens.
  EXPECT_EQ(rufen("huelle.oeffner.imOrdnerZeigen(" + js(video.string()) + ")"), nullptr);
  // gerufen notes the URIs before it replies, so no wait is needed once the call has its answer
  // from the file manager.
  EXPECT_EQ(
      dateimanager->gezeigt(),
      std::vector<std::string>{"file://" + (o / "videos/fertig%20(Zarvik%20AV1).mp4").string()});
  // Destroying it releases its bus name, so the next call has to fall back to the program for
  // `inode/directory`.
  dateimanager.reset();
  EXPECT_EQ(rufen("huelle.oeffner.imOrdnerZeigen(" + js(video.string()) + ")"), nullptr);
  ASSERT_TRUE(test::warten_auf_datei(o / "ordner.txt"));
  EXPECT_EQ(test::datei_lesen(o / "ordner.txt"), (o / "videos").string() + "\n");
  EXPECT_EQ(rufen("huelle.oeffner.imOrdnerZeigen('videos/a.mp4')"),
            "Fehler: Ordner nicht geöffnet: Kein vollständiger Pfad");
  EXPECT_EQ(rufen("huelle.oeffner.imOrdnerZeigen(" + js((o / "fehlt.mp4").string()) + ")"),
            "Fehler: Ordner nicht geöffnet: No such file or directory");
  EXPECT_EQ(lauf.schliessen(), 0);
}

TEST(FensterDienste, TheWebViewSpeaksTheLanguageOfTheLocale) {
  for (const auto& [sprache, erwartet] :
       {std::pair<std::string, std::string>{"de_DE.UTF-8", "de-DE"}, {"en_GB.UTF-8", "en-GB"}}) {
    Ordner o;
    // LANGUAGE, LC_ALL and LC_MESSAGES would take precedence over LANG, so they are set empty to
    // let LANG decide.
    Fensterlauf lauf(o / "daten", {},
                     {{"LANG", sprache}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}});
    ASSERT_TRUE(lauf.verbinden());
    ASSERT_TRUE(lauf.seite_bereit());
    // The locale `de_DE.UTF-8` appears in the page as the language tag `de-DE`; the document keeps
    // only its first two letters, `de`.
    EXPECT_EQ(lauf.ausfuehren("return navigator.language"), erwartet) << sprache;
    // The page took its language from it.
    EXPECT_EQ(lauf.ausfuehren("return document.documentElement.lang"), erwartet.substr(0, 2))
        << sprache;
    EXPECT_EQ(lauf.schliessen(), 0);
  }
}

}  // namespace
}  // namespace zarvik
