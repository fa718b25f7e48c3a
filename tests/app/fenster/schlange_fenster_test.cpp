// The queue in the real window under Xvfb, with Debian's ffmpeg: videos added by the open dialog
// (its answer prepared, as no dialog can be answered reliably on a bare X server) and by a drop,
// the hints and their fix, an estimate with its curve, one encode with its saving, a batch and
// stopping it, in German and English; and the close guard: it asks only while an encode runs,
// the question does not hold the page up, Cancel keeps the encode and OK ends it and the program
// without a partial file.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fensterhilfen.h"
#include "fensterlauf.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Fensterlauf;
using test::js;
using test::kopie;
using test::Ordner;
using test::texte;
using test::toasts_mitschreiben;
using test::werkzeuge;

// A video with a moving picture and `spuren` sine tracks, long enough to be caught running.
fs::path video_machen(const fs::path& pfad, int sekunden, const std::string& groesse, int spuren) {
  fs::create_directories(pfad.parent_path());
  const std::string dauer = std::to_string(sekunden);
  std::vector<std::string> argv{"ffmpeg",
                                "-v",
                                "error",
                                "-f",
                                "lavfi",
                                "-i",
                                "testsrc2=size=" + groesse + ":rate=25:d=" + dauer};
  for (int i = 0; i < spuren; ++i) {
    argv.insert(argv.end(),
                {"-f", "lavfi", "-i", "sine=f=" + std::to_string(440 * (i + 1)) + ":d=" + dauer});
  }
  for (int i = 0; i <= spuren; ++i) argv.insert(argv.end(), {"-map", std::to_string(i)});
  argv.insert(argv.end(),
              {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac", pfad.string()});
  const pruefung::Ausgang a = pruefung::begrenzt_laufen(argv, 120);
  EXPECT_EQ(a.code, 0) << a.fehler;
  return pfad;
}

// Every job at a fixed value with x264 at its fastest into `aus`, `langsam` with x265 at its
// slowest, so that it is still running when the test acts; resolves once all are planned anew.
std::string schnell(const fs::path& aus, const std::string& langsam = "") {
  return "const fertig = arguments[arguments.length - 1];"
         "for (const j of zarvik.S.jobs) Object.assign(j.e, {codec: 'h264', geraet: 'cpu', "
         "gruendlichkeit: 1, qualitaet: {art: 'fest', wert: 30}, ordner: " +
         js(aus.string()) +
         "});"
         "for (const j of zarvik.S.jobs.filter((j) => j.name === " +
         js(langsam) +
         ")) Object.assign(j.e, {codec: 'hevc', gruendlichkeit: 7});"
         "Promise.all(zarvik.S.jobs.map(zarvik.planen)).then(() => (zarvik.zeichne(), fertig(0)));";
}

Json fragen(const Json& protokoll) {
  Json f = Json::array();
  if (protokoll.is_array())
    for (const Json& d : protokoll)
      if (d["dialog"] == "frage") f.push_back(d);
  return f;
}

// Asks to close the window, with Cancel prepared for a question: whether the page asked. Without
// a question the program goes on to its end.
bool fragt_beim_schliessen(Fensterlauf& lauf) {
  const std::size_t vorher = fragen(lauf.dienst("dialog.protokoll")).size();
  EXPECT_EQ(lauf.dienst("dialog.vorgeben", {{"dialog", "frage"}, {"ok", false}}), nullptr);
  if (!test::fenster_schliessen(lauf.pid())) return false;
  for (int i = 0; i < 100; ++i) {
    const Json protokoll = lauf.dienst("dialog.protokoll");
    if (!protokoll.is_array()) return false;  // the program is ending
    if (fragen(protokoll).size() > vorher) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool warten_auf_fenster(const Fensterlauf& lauf, std::size_t anzahl) {
  for (int i = 0; i < 300; ++i) {
    if (test::fenster_anzahl(lauf.pid()) == anzahl) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct Sprachfall {
  const char* lang;
  const char* waehlen;       // the open dialog's title
  const char* alle_dateien;  // its second filter
  const char* kein_video;
  const char* spuren;      // the hint for two tracks, with its fix
  const char* vmaf;        // the hint without VMAF
  const char* geschaetzt;  // the queue line after an estimate (a pattern)
  const char* messung;     // the curve's heading in the expert view
  const char* kurve;       // the start of its sentence
  const char* kodieren;
  const char* vorher;
  const char* nachher;
  const char* fertig;  // the toast
  const char* zeigen;
  const char* alle_drei;
  const char* abgebrochen;
  const char* angehalten;
};

void hauptweg(const Sprachfall& f) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  const fs::path v = o / "videos";
  const fs::path a = kopie(pruefung::Fixtur::zwei_ton, v / "a.mkv");
  const fs::path b = kopie(pruefung::Fixtur::clip_breit, v / "b.mp4");
  const fs::path lang = video_machen(v / "lang.mkv", 60, "640x360", 1);
  const fs::path gross = kopie(pruefung::Fixtur::clip_stumm, v / "CLIP.MP4");
  const fs::path notiz = kopie(pruefung::Fixtur::kein_video, v / "notiz.txt");
  const fs::path aus = o / "aus";
  Fensterlauf lauf(o / "daten", {"--lang", f.lang}, werkzeuge(o / "bin"));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.umg && zarvik.S.umg.werkzeug"));
  lauf.ausfuehren(toasts_mitschreiben);

  // The open dialog: two videos, then Cancel.
  EXPECT_EQ(
      lauf.dienst("dialog.vorgeben", {{"dialog", "oeffnen"}, {"pfade", {a.string(), b.string()}}}),
      nullptr);
  ASSERT_EQ(lauf.klicken("#hinzu"), "");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs.length === 2"));
  EXPECT_EQ(lauf.dienst("dialog.vorgeben", {{"dialog", "oeffnen"}}), nullptr);
  ASSERT_EQ(lauf.klicken("#hinzu"), "");
  const Json protokoll = lauf.dienst("dialog.protokoll");
  ASSERT_EQ(protokoll.size(), 2u) << protokoll;
  EXPECT_EQ(protokoll[0]["dialog"], "oeffnen");
  EXPECT_EQ(protokoll[0]["titel"], f.waehlen);
  EXPECT_EQ(protokoll[0]["mehrere"], true);
  EXPECT_EQ(protokoll[0]["filter"],
            Json::array({{{"name", "Videos"},
                          {"endungen", lauf.ausfuehren("return zarvik.VIDEO_ENDUNGEN")}},
                         {{"name", f.alle_dateien}, {"endungen", {"*"}}}}));
  EXPECT_EQ(protokoll[1]["vorgegeben"], true);

  // A drop takes the videos by their ending in any case; a text file alone is refused.
  EXPECT_EQ(lauf.ablegen({lang, gross, notiz}), nullptr);
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs.length === 4"));
  EXPECT_EQ(lauf.ausfuehren("return zarvik.S.jobs.map((j) => j.name)"),
            Json::array({"a.mkv", "b.mp4", "lang.mkv", "CLIP.MP4"}));
  EXPECT_EQ(lauf.ablegen({notiz}), nullptr);
  ASSERT_TRUE(lauf.warten_bis("toasts.includes(" + js(f.kein_video) +
                              ") && document.getElementById('meldung').classList.contains('rot')"));
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs.every((j) => j.status === 'bereit' && j.plan)"));
  const Json ids = lauf.ausfuehren("return zarvik.S.jobs.map((j) => j.id)");

  // The hints of the two-track video, and the fix of one.
  ASSERT_EQ(lauf.klicken("#liste [data-job=\"" + ids[0].get<std::string>() + "\"] .job-name"), "");
  EXPECT_EQ(lauf.ausfuehren(texte("#haupt .hinweis")), Json::array({f.spuren, f.vmaf}));
  ASSERT_EQ(lauf.klicken("#haupt .hinweis [data-tun=\"mischen\"]"), "");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].e.ton.mischen === true"));
  EXPECT_EQ(lauf.ausfuehren(texte("#haupt .hinweis")), Json::array({f.vmaf}));

  EXPECT_EQ(lauf.ausfuehren(schnell(aus, "lang.mkv"), true), 0);
  EXPECT_EQ(lauf.ausfuehren(texte("#haupt .hinweis")), Json::array());

  // The estimate, its queue line and its curve in the expert panel.
  ASSERT_EQ(lauf.klicken("#leiste [data-tun=\"probe\"]"), "");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].ergebnis && zarvik.S.jobs[0].status === 'bereit'"));
  EXPECT_EQ(lauf.ausfuehren("return new RegExp(" + js(f.geschaetzt) +
                            ").test(document.querySelector('.job-status').textContent)"),
            true)
      << lauf.ausfuehren(texte(".job-status"));
  ASSERT_EQ(lauf.klicken("[data-modus=\"profi\"]"), "");
  EXPECT_EQ(lauf.ausfuehren(texte("#haupt .profi .messung h3")), Json::array({f.messung}));
  EXPECT_EQ(lauf.ausfuehren("const m = document.querySelector('#haupt .messung');"
                            "return !!m.querySelector('svg.kurve') || m.textContent.includes(" +
                            js(f.kurve) + ")"),
            true);
  ASSERT_EQ(lauf.klicken("[data-modus=\"einfach\"]"), "");

  // One encode, its saving in the bottom bar and in the queue.
  EXPECT_EQ(lauf.ausfuehren(texte("#leiste .haupt")), Json::array({f.kodieren}));
  EXPECT_EQ(lauf.ausfuehren(texte("#leiste .zeile > span:first-child")).at(0), f.vorher);
  ASSERT_EQ(lauf.klicken("#leiste [data-tun=\"kodieren\"]"), "");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].status === 'fertig'"));
  const Json fertig = lauf.ausfuehren("const toast = " + js(std::string(f.fertig) + "a.mkv → ") +
                                      R"(;
      const text = (s) => document.querySelector(s).textContent;
      const ersparnis = text("#leiste .ersparnis");
      return {
        zeile: /^✓ [\d.,]+ [KM]B \([−+]\d+ %\)$/.test(text(".job-status")),
        ersparnis: /^[−+]\d+ %$/.test(ersparnis) && text("#haupt .ergebnis .gross") === ersparnis,
        nachher: text("#leiste .zeile:nth-child(2) > span"),
        knoepfe: text("#leiste .leiste-knoepfe"),
        toast: toasts.some((t) => t.startsWith(toast)) };)");
  EXPECT_EQ(fertig, Json({{"zeile", true},
                          {"ersparnis", true},
                          {"nachher", f.nachher},
                          {"knoepfe", f.zeigen},
                          {"toast", true}}))
      << lauf.ausfuehren("return [document.querySelector('.job-status').textContent, toasts]");
  EXPECT_EQ(test::ordner_inhalt(aus).size(), 1u);

  // The batch over the other three, stopped during the slow one: the last one stays ready.
  EXPECT_EQ(lauf.ausfuehren(texte("#alle")), Json::array({f.alle_drei}));
  ASSERT_EQ(lauf.klicken("#alle"), "");
  ASSERT_TRUE(
      lauf.warten_bis("zarvik.S.jobs[2].status === 'kodiert' && zarvik.S.jobs[2].fort && "
                      "zarvik.S.jobs[2].fort.anteil > 0"));
  EXPECT_EQ(lauf.ausfuehren("return [zarvik.S.aktiv, zarvik.S.jobs[1].status]"),
            Json::array({ids[2], "fertig"}));
  ASSERT_EQ(lauf.klicken("#leiste [data-tun=\"abbrechen\"]"), "");
  ASSERT_TRUE(lauf.warten_bis("!zarvik.S.laeuft && toasts.includes(" + js(f.angehalten) + ")"));
  EXPECT_EQ(lauf.ausfuehren("return zarvik.S.jobs.map((j) => j.status)"),
            Json::array({"fertig", "fertig", "abgebrochen", "bereit"}));
  EXPECT_EQ(lauf.ausfuehren(texte(".job-status")).at(2), f.abgebrochen);
  const std::vector<std::string> geschrieben = test::ordner_inhalt(aus);
  EXPECT_EQ(geschrieben.size(), 2u);
  for (const std::string& name : geschrieben) EXPECT_FALSE(name.ends_with(".teil")) << name;

  // Nothing runs: the window closes without a question.
  EXPECT_EQ(fragen(lauf.dienst("dialog.protokoll")), Json::array());
  EXPECT_FALSE(fragt_beim_schliessen(lauf));
  EXPECT_EQ(lauf.warten(), 0);
}

TEST(FensterSchlange, TheMainRoadInGerman) {
  hauptweg(Sprachfall{
      "de", "Videos auswählen", "Alle Dateien", "Das sieht nicht nach einem Video aus.",
      "Das Video hat 2 Tonspuren. Bunny spielt nur die erste ab.Zu einer Spur mischen",
      "Deine ffmpeg-Version kann kein VMAF. Die Qualität wird nur geschätzt, nicht gemessen.",
      "^(geschätzt [\\d,]+ [KMG]B \\([−+]\\d+ %\\)|[\\d,]+ [KMG]B \\(\\+\\d+ %\\) · lohnt nicht – "
      "Bild wird übernommen)$",
      "Messung", "Gemessen an ", "Kodieren", "Vorher", "Nachher", "Fertig: ", "Im Ordner zeigen",
      "Alle 3 kodieren", "abgebrochen", "Warteschlange angehalten."});
}

TEST(FensterSchlange, TheMainRoadInEnglish) {
  hauptweg(Sprachfall{
      "en", "Choose videos", "All files", "That doesn’t look like a video.",
      "The video has 2 audio tracks. Bunny only plays the first one.Mix into one track",
      "Your ffmpeg version has no VMAF. Quality is only estimated, not measured.",
      "^(estimated [\\d.]+ [KMG]B \\([−+]\\d+ %\\)|[\\d.]+ [KMG]B \\(\\+\\d+ %\\) · not worth it – "
      "picture is copied)$",
      "Measurement", "Measured on ", "Encode", "Before", "After", "Done: ", "Show in folder",
      "Encode all 3", "cancelled", "Queue stopped."});
}

TEST(FensterSchlange, WhileEncodingClosingAsksCancelKeepsItRunningAndOkEndsWithoutAPartialFile) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  const fs::path lang = video_machen(o / "videos" / "lang.mkv", 60, "640x360", 1);
  const fs::path aus = o / "aus";
  Fensterlauf lauf(o / "daten", {"--lang", "de"}, werkzeuge(o / "bin"));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.umg && zarvik.S.umg.werkzeug"));
  EXPECT_EQ(lauf.ablegen({lang}), nullptr);
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs.length === 1 && zarvik.S.jobs[0].plan"));
  EXPECT_EQ(lauf.ausfuehren(schnell(aus, "lang.mkv"), true), 0);
  ASSERT_EQ(lauf.klicken("#leiste [data-tun=\"kodieren\"]"), "");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].fort && zarvik.S.jobs[0].fort.anteil > 0"));

  // The real question over the window: the page goes on showing the progress while it is open,
  // and closing it is Cancel.
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid()));
  ASSERT_TRUE(warten_auf_fenster(lauf, 2));
  const Json anteil = lauf.ausfuehren("return zarvik.S.jobs[0].fort.anteil");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].fort.anteil > " + anteil.dump()));
  ASSERT_TRUE(test::oberstes_schliessen(lauf.pid()));
  ASSERT_TRUE(warten_auf_fenster(lauf, 1));
  const Json gefragt = fragen(lauf.dienst("dialog.protokoll"));
  ASSERT_EQ(gefragt.size(), 1u);
  EXPECT_EQ(gefragt[0]["text"],
            "Es wird gerade kodiert. Beim Schließen bricht das ab und die halbe Datei wird "
            "gelöscht. Trotzdem schließen?");
  EXPECT_EQ(gefragt[0]["vorgegeben"], false);
  EXPECT_EQ(lauf.ausfuehren("return [zarvik.S.jobs[0].status, zarvik.S.laeuft]"),
            Json::array({"kodiert", true}));

  // Cancel once more, now answered by the test: the encode goes on.
  ASSERT_TRUE(fragt_beim_schliessen(lauf));
  const Json danach = lauf.ausfuehren("return zarvik.S.jobs[0].fort.anteil");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].fort.anteil > " + danach.dump()));
  EXPECT_EQ(lauf.ausfuehren("return zarvik.S.jobs[0].status"), "kodiert");
  EXPECT_EQ(test::ordner_inhalt(aus), std::vector<std::string>{"lang (Zarvik HEVC).mp4.teil"});

  // OK: the encode is cancelled, its partial file deleted, and the program ends.
  EXPECT_EQ(lauf.dienst("dialog.vorgeben", {{"dialog", "frage"}, {"ok", true}}), nullptr);
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid()));
  EXPECT_EQ(lauf.warten(), 0);
  EXPECT_EQ(test::ordner_inhalt(aus), std::vector<std::string>{});
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
}

TEST(FensterSchlange, WhileOnlyAPreviewAndALoudnessMeasurementRunClosingDoesNotAsk) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  const fs::path zwei = video_machen(o / "videos" / "zwei.mkv", 240, "160x120", 2);
  Fensterlauf lauf(o / "daten", {"--lang", "de"}, werkzeuge(o / "bin"));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.umg && zarvik.S.umg.werkzeug"));
  EXPECT_EQ(lauf.ablegen({zwei}), nullptr);
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs.length === 1 && zarvik.S.jobs[0].info"));
  // What runs when the page hears the request, noted by a handler after the page's own, which
  // holds the window open so the test can read it.
  lauf.ausfuehren(R"(
      const j = zarvik.S.jobs[0];
      window.vorschau = "laeuft";
      zarvik.rufe("vorschau", { id: j.id + "-v", info: j.info, e: { ...j.e, codec: "hevc", gruendlichkeit: 7 },
                         q: 40, ab: 0, dauer: 100 })
        .then(() => (vorschau = "fertig"), (f) => (vorschau = String(f)));
      window.bilderOffen = 0;
      for (const f of [0.2, 0.4, 0.6, 0.8]) {
        bilderOffen++;
        zarvik.rufe("standbild", { pfad: j.pfad, sek: j.info.dauer * f }).finally(() => bilderOffen--);
      }
      window.beimZu = [];
      window.loslassen = huelle.fenster.beimSchliessen((anfrage) => {
        beimZu.push({ ton: j.tonMessung, vorschau, laeuft: zarvik.S.laeuft });
        anfrage.abhalten();
      });
      return 0;)");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.jobs[0].tonMessung === 'laeuft'"));
  EXPECT_EQ(lauf.dienst("dialog.vorgeben", {{"dialog", "frage"}, {"ok", false}}), nullptr);
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid()));
  ASSERT_TRUE(lauf.warten_bis("beimZu.length === 1"));
  EXPECT_EQ(lauf.ausfuehren("return beimZu[0]"),
            Json::parse(R"({"ton":"laeuft","vorschau":"laeuft","laeuft":false})"));
  EXPECT_EQ(fragen(lauf.dienst("dialog.protokoll")), Json::array());

  // Without the test's handler the window closes, the running work is cancelled, and the
  // program ends.
  lauf.ausfuehren("loslassen(); return 0;");
  ASSERT_TRUE(test::fenster_schliessen(lauf.pid()));
  EXPECT_EQ(lauf.warten(), 0);
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvik
