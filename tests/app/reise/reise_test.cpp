// A user's whole day in the real window under Xvfb, with Debian's ffmpeg under limits: the first
// start without tools, adding videos by the open dialog and by a drop, the settings cards carried
// over to all and undone, an estimate, a preview compared, the audio balanced, the expert panel,
// a batch with one encode cancelled and done again, the outputs checked with ffprobe, revealing a
// file, an intro remembered, a restart in the other language and theme, and closing while an
// encode runs. The page is driven by clicks, keys, drags and typing where a user uses them; the
// native dialogs get answers prepared through the automation seam. Screenshots of the main
// moments go to reise/<language>/ in the build folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "dateimanager.h"
#include "fensterhilfen.h"
#include "fensterlauf.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using test::Fensterlauf;
using test::js;
using test::kopie;
using test::texte;
using test::toasts_mitschreiben;

// Every job's scenario, level, codec, thoroughness and audio, one text each.
constexpr const char* einstellungen_aller =
    "return zarvik.S.jobs.map((j) => [j.e.szenario, j.stufe, j.e.codec, j.e.gruendlichkeit, "
    "j.e.ton.modus + j.e.ton.kbps].join(' '))";

// WebDriver's code points of keys.
constexpr const char* taste_pos1 = "\uE011";
constexpr const char* taste_enter = "\uE007";
constexpr const char* taste_runter = "\uE015";
constexpr const char* taste_escape = "\uE00C";

// The streams and the length of a file, as ffprobe reads them.
Json untersuchen(const fs::path& datei) {
  const pruefung::Ausgang a = pruefung::begrenzt_laufen(
      {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,width,height:format=duration",
       "-of", "json", datei.string()},
      60, 1024);
  EXPECT_EQ(a.code, 0) << a.fehler;
  return a.code == 0 ? Json::parse(a.aus) : Json::object();
}

// A saving as the page writes it: "−12 %" smaller (U+2212), "+5 %" larger.
std::string ersparnis_text(std::uintmax_t nachher, std::uintmax_t vorher) {
  // Rounded as the page's Math.round: halves upwards.
  const auto s = static_cast<long>(
      std::floor(100.5 - 100.0 * static_cast<double>(nachher) / static_cast<double>(vorher)));
  return (s >= 0 ? "−" + std::to_string(s) : "+" + std::to_string(-s)) + " %";
}

struct Sprachfall {
  const char* lang;
  const char* anders;      // the language after the restart
  const char* einrichten;  // the setup panel's heading
  const char* nur_cpu;     // the status button without a graphics card
  const char* ja;
  const char* nein;
  const char* kodiert;       // a running encode's queue line (a pattern)
  const char* ton_gut;       // the audio report's verdict
  const char* titel_anders;  // the empty view's heading in the other language
  const char* frage_anders;  // the close question in the other language
};

// The walk, one step a function, in the order of a day; each step leaves the window as the next
// one expects it.
class Reise {
 public:
  explicit Reise(const Sprachfall& f) : f_(f), bus_(bus_ordner_.pfad()) {
    fotos_ = pruefung::bau_ordner() / "reise" / f.lang;
    fs::remove_all(fotos_);
    drei_ = kopie(Fixtur::drei_ton, v_ / "drei.mkv");
    markup_ = kopie(Fixtur::lang, v_ / "<i>Tom's \"Film\" & <b>Co.mkv");
    hdr_ = kopie(Fixtur::hdr, v_ / "hdr.mkv");
    urlaub_ = kopie(Fixtur::clip_breit, v_ / "urlaub.mp4");
    intro_ = kopie(Fixtur::clip_stumm, o_ / "clips/abspann.mp4");
    EXPECT_FALSE(bus_.adresse().empty());
    dateimanager_ = std::make_unique<test::Dateimanager>(bus_.adresse());
    EXPECT_TRUE(dateimanager_->da());
  }

  // 1. No ffmpeg anywhere: the setup panel; the tools put into the work folder by hand and
  // "Nochmal suchen" finds them; the status button says what the computer can do.
  void einrichten() {
    starten({"--lang", f_.lang});
    EXPECT_EQ(lauf_->ausfuehren("return document.querySelector('#haupt h1').textContent"),
              f_.einrichten);
    EXPECT_EQ(lauf_->ausfuehren("return document.getElementById('status').className"),
              "geraet-status ist-fehlt");
    foto("01-einrichten");
    werkzeuge_hinlegen();
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"neupruefen\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.umg && zarvik.S.umg.werkzeug"));
    EXPECT_EQ(lauf_->ausfuehren("return zarvik.S.umg.werkzeug.ffmpeg"), (bin_ / "ffmpeg").string());
    EXPECT_EQ(lauf_->ausfuehren("return document.getElementById('status').textContent"),
              f_.nur_cpu);
    ASSERT_EQ(lauf_->klicken("#status"), "");
    const std::string vmaf = std::string("VMAF ") + (mit_vmaf_ ? f_.ja : f_.nein);
    EXPECT_TRUE(lauf_->warten_bis("toasts.some((t) => t.startsWith('ffmpeg ') && t.includes(" +
                                  js(vmaf) + "))"))
        << lauf_->ausfuehren("return toasts");
    foto("01-gefunden");
  }

  // 2. Three videos by the open dialog, one by a drop: the one with three tracks, one with a
  // name full of markup and quotes, an HDR one and a short clip. Each is read, gets its still
  // frames and its plan; the one with three tracks is measured.
  void hinzufuegen() {
    EXPECT_EQ(lauf_->dienst("dialog.vorgeben",
                            {{"dialog", "oeffnen"},
                             {"pfade", {drei_.string(), markup_.string(), hdr_.string()}}}),
              nullptr);
    ASSERT_EQ(lauf_->klicken("#hinzu"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs.length === 3"));
    EXPECT_EQ(lauf_->ablegen({urlaub_}), nullptr);
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs.length === 4"));
    EXPECT_EQ(lauf_->ausfuehren("return zarvik.S.jobs.map((j) => j.name)"),
              Json::array({"drei.mkv", markup_.filename().string(), "hdr.mkv", "urlaub.mp4"}));
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs.every((j) => j.status === 'bereit' && j.plan && "
                          "j.bilder.filter(Boolean).length "
                          "=== 3) && zarvik.S.jobs[0].mess"));
    EXPECT_EQ(lauf_->ausfuehren("return zarvik.S.jobs.map((j) => !!j.mess)"),
              Json::array({true, false, false, false}));
    EXPECT_EQ(lauf_->ausfuehren(einstellungen_aller),
              Json::array(
                  {"normal ausgewogen av1 7 original256", "normal ausgewogen av1 7 original256",
                   "normal ausgewogen av1 7 original256", "normal ausgewogen av1 7 original256"}));

    // The markup in the name stays text, in the queue and in the view.
    waehlen(1);
    EXPECT_EQ(lauf_->ausfuehren("return [document.querySelector('#haupt h1').textContent,"
                                "document.querySelectorAll('#liste .job-name')[1].textContent]"),
              Json::array({markup_.filename().string(), markup_.filename().string()}));
    EXPECT_EQ(lauf_->ausfuehren("return document.querySelectorAll('#liste i, #haupt h1 *, "
                                "#haupt .ziel i').length"),
              0);
    EXPECT_EQ(lauf_->ausfuehren("return [...document.querySelectorAll('#haupt .streifen img')]"
                                ".filter((b) => b.complete && b.naturalWidth > 0).length"),
              3);
    foto("02-warteschlange");
  }

  // 3. One job's scenario, level and format by their cards, a quick encoder and speech audio;
  // remembered as the defaults, carried over to all, undone and carried over again. Then one
  // job's own change.
  void fuer_alle() {
    waehlen(0);
    ASSERT_EQ(lauf_->klicken("#haupt [data-setze=\"szenario\"][data-wert='\"ruhig\"']"), "");
    ASSERT_EQ(lauf_->klicken("#haupt [data-stufe=\"sparsam\"]"), "");
    ASSERT_EQ(lauf_->klicken("#haupt [data-setze=\"codec\"][data-wert='\"h264\"']"), "");
    ASSERT_NO_FATAL_FAILURE(auswaehlen("#haupt select[data-ton-modus]", "aac160"));
    ASSERT_EQ(lauf_->klicken("[data-modus=\"profi\"]"), "");
    ASSERT_EQ(lauf_->tippen("#haupt input[data-regler=\"gruendlichkeit\"]", taste_pos1), "");
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs[0].e.gruendlichkeit === 1 && zarvik.S.jobs[0].plan"));
    EXPECT_EQ(lauf_->ausfuehren(
                  "const an = (s) => document.querySelector('#haupt ' + s);"
                  "return [an('.karte.ist-an').dataset.wert, an('.stufe.ist-an').dataset.stufe,"
                  "an('[data-setze=\"codec\"][aria-checked=\"true\"]').dataset.wert]"),
              Json::array({"\"ruhig\"", "sparsam", "\"h264\""}));
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"merken\"]"), "");
    EXPECT_EQ(
        lauf_->ausfuehren("return JSON.parse(localStorage.getItem('zarvik-v1')).vorgaben.stufe"),
        "sparsam");
    ASSERT_EQ(lauf_->klicken("[data-modus=\"einfach\"]"), "");

    const Json neu = Json::array({"ruhig sparsam h264 1 aac160", "ruhig sparsam h264 1 aac160",
                                  "ruhig sparsam h264 1 aac160", "ruhig sparsam h264 1 aac160"});
    const Json alt =
        Json::array({"ruhig sparsam h264 1 aac160", "normal ausgewogen av1 7 original256",
                     "normal ausgewogen av1 7 original256", "normal ausgewogen av1 7 original256"});
    EXPECT_EQ(lauf_->ausfuehren(einstellungen_aller), alt);
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"fueralle\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs.every((j) => j.e.codec === 'h264')"));
    EXPECT_EQ(lauf_->ausfuehren(einstellungen_aller), neu);
    foto("03-fuer-alle");
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"fueralle-zurueck\"]"), "");
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs.filter((j) => j.e.codec === 'h264').length === 1"));
    EXPECT_EQ(lauf_->ausfuehren(einstellungen_aller), alt);
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"fueralle\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs.every((j) => j.e.codec === 'h264')"));
    EXPECT_EQ(lauf_->ausfuehren(einstellungen_aller), neu);
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs.every((j) => j.plan && (j.info.ton.length === 0 || "
                          "JSON.stringify(j.plan.ton.args).includes('aac')))"))
        << lauf_->ausfuehren("return zarvik.S.jobs.map((j) => j.plan.ton.args)");

    // The HDR video into a normal picture, by its hint's button.
    waehlen(2);
    ASSERT_EQ(lauf_->klicken("#haupt .hinweis [data-tun=\"sdr\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[2].e.hdrZuSdr === true"));
    EXPECT_EQ(lauf_->ausfuehren("return zarvik.S.jobs.map((j) => j.e.hdrZuSdr)"),
              Json::array({false, false, true, false}));
  }

  // 4. An estimate with the level's VMAF target (measured with the stand-in where there is one,
  // else by the formula): the queue line, the bottom bar and the curve show it.
  void schaetzen() {
    waehlen(3);
    ASSERT_EQ(lauf_->klicken("#leiste [data-tun=\"probe\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[3].status === 'sucht'"));
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs[3].status === 'bereit' && zarvik.S.jobs[3].ergebnis"))
        << lauf_->ausfuehren("return [zarvik.S.jobs[3].status, zarvik.S.jobs[3].fehler]");
    const Json r = lauf_->ausfuehren("return zarvik.S.jobs[3].ergebnis");
    if (mit_vmaf_) {
      EXPECT_EQ(r["ziel"], 93.0) << r;
      EXPECT_GT(r["vmaf"].get<double>(), 0) << r;
      EXPECT_EQ(
          lauf_->ausfuehren(
              "return document.querySelector('#leiste .detail').textContent.includes('VMAF')"),
          true);
    }
    EXPECT_EQ(lauf_->ausfuehren("const text = (s) => document.querySelector(s).textContent;"
                                "return [text('#leiste .zeile:nth-child(2) b') !== '?',"
                                "text('#leiste .ersparnis') !== '–',"
                                "text('#liste .job:nth-child(4) .job-status') === "
                                "zarvik.schaetzung(zarvik.S.jobs[3])]"),
              Json::array({true, true, true}));
    ASSERT_EQ(lauf_->klicken("[data-modus=\"profi\"]"), "");
    EXPECT_EQ(lauf_->ausfuehren("return [...document.querySelectorAll('#haupt .messung h3, "
                                "#haupt .messung svg.kurve')].map((e) => e.localName)"),
              mit_vmaf_ ? Json::array({"h3", "svg"}) : Json::array({"h3"}));
    foto("04-schaetzung");
    ASSERT_EQ(lauf_->klicken("[data-modus=\"einfach\"]"), "");
  }

  // 5. A preview of a stretch of the video with three tracks: rendered, compared by switching
  // sides and with the split, which follows the mouse, enlarged to the window and left again.
  void vorschau() {
    waehlen(0);
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"vorschau\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[0].vs.ergebnis && !zarvik.S.jobs[0].vs.laeuft"))
        << lauf_->ausfuehren("return zarvik.S.jobs[0].vs");
    EXPECT_EQ(lauf_->ausfuehren("return document.querySelector('#haupt .vs-fehler') === null"),
              true);
    ASSERT_TRUE(
        lauf_->warten_bis("!zarvik.P.neu.paused && zarvik.P.neu.currentTime > 0.3 && "
                          "zarvik.P.orig.currentTime > 0.3"));
    const std::string sichtbar =
        "return [zarvik.P.zeige, zarvik.P.modus, zarvik.P.neu.style.visibility, "
        "zarvik.P.linie.hidden]";
    ASSERT_EQ(lauf_->klicken("#haupt [data-sp=\"zeige\"][data-wert=\"orig\"]"), "");
    EXPECT_EQ(lauf_->ausfuehren(sichtbar), Json::array({"orig", "schalten", "hidden", true}));
    ASSERT_EQ(lauf_->klicken("#haupt [data-sp=\"zeige\"][data-wert=\"neu\"]"), "");
    EXPECT_EQ(lauf_->ausfuehren(sichtbar), Json::array({"neu", "schalten", "visible", true}));
    ASSERT_EQ(lauf_->klicken("#haupt [data-sp=\"modus\"][data-wert=\"schieber\"]"), "");
    EXPECT_EQ(lauf_->ausfuehren(sichtbar), Json::array({"neu", "schieber", "visible", false}));
    ASSERT_EQ(lauf_->ziehen("#haupt .sp-buehne", 0.5, 0.25), "");
    EXPECT_EQ(lauf_->ausfuehren("return zarvik.P.schieber > 20 && zarvik.P.schieber < 30 && "
                                "zarvik.P.neu.style.clipPath.startsWith('inset(0px 0px 0px 2')"),
              true)
        << lauf_->ausfuehren("return [zarvik.P.schieber, zarvik.P.neu.style.clipPath]");
    foto("05-vergleich");
    // Quieter by one step of the keyboard, in the player the mouse was just in.
    ASSERT_EQ(lauf_->taste(taste_runter), "");
    EXPECT_TRUE(lauf_->warten_bis("Math.abs(zarvik.P.laut - 0.7) < 1e-9"))
        << lauf_->ausfuehren("return zarvik.P.laut");
    ASSERT_EQ(lauf_->klicken("#haupt [data-sp=\"fenster\"]"), "");
    EXPECT_TRUE(
        lauf_->warten_bis("zarvik.P.gross === 'fenster' && document.body.classList.contains("
                          "'spieler-gross') && zarvik.P.buehne.getBoundingClientRect().width > "
                          "innerWidth * 0.8"));
    foto("05-gross");
    ASSERT_EQ(lauf_->taste(taste_escape), "");
    EXPECT_TRUE(
        lauf_->warten_bis("zarvik.P.gross === null && !document.body.classList.contains("
                          "'spieler-gross')"));
    ASSERT_EQ(lauf_->klicken("#haupt [data-sp=\"modus\"][data-wert=\"schalten\"]"), "");
    // Paused before going on, as a user done with comparing: the web view's media player under a
    // loaded Xvfb is the least steady part, and the rest of the day needs no playing video.
    ASSERT_EQ(lauf_->klicken("#haupt [data-sp=\"spielen\"]"), "");
    EXPECT_TRUE(lauf_->warten_bis("zarvik.P.neu.paused && zarvik.P.orig.paused"));
  }

  // 6. The job with three tracks: its first track is the microphone, "voice in front" balances
  // them, and the report reads good.
  void stimme_vorn() {
    waehlen(0);
    ASSERT_NO_FATAL_FAILURE(auswaehlen("#haupt select[data-rolle=\"0\"]", "mikro"));
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs[0].e.ton.pegel.some((p) => p.nr === 0 && p.rolle === "
                          "'mikro')"));
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"stimmevorn\"]"), "");
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs[0].e.ton.mischen && zarvik.S.jobs[0].bericht && "
                          "document.querySelector('#haupt .tonbericht.ist-gut')"))
        << lauf_->ausfuehren("return document.querySelector('#haupt .tonbericht').outerHTML");
    EXPECT_EQ(
        lauf_->ausfuehren("return document.querySelector('#haupt .tonbericht b').textContent"),
        f_.ton_gut);
    EXPECT_EQ(lauf_->ausfuehren("return zarvik.S.jobs[0].e.ton.pegel.some((p) => p.db !== 0)"),
              true);
    foto("06-stimme-vorn");
  }

  // 7. The expert panel of the video named "Tom": a trim, a name addition and the output
  // folder, typed and chosen as a user does; the command line shown is the one the core plans.
  void profi() {
    waehlen(1);
    ASSERT_EQ(lauf_->klicken("[data-modus=\"profi\"]"), "");
    // Each field typed into and confirmed with Enter, which takes the text.
    ASSERT_NO_FATAL_FAILURE(eintragen("#haupt input[data-zeit=\"start\"]", "0:02"));
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[1].e.start === 2"));
    ASSERT_NO_FATAL_FAILURE(eintragen("#haupt input[data-zeit=\"ende\"]", "0:14"));
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[1].e.ende === 14"));
    ASSERT_NO_FATAL_FAILURE(eintragen("#haupt input[data-zusatz]", "Abend"));
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[1].e.zusatz === 'Abend'"));
    EXPECT_EQ(lauf_->dienst("dialog.vorgeben", {{"dialog", "ordner"}, {"pfade", {aus_.string()}}}),
              nullptr);
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"ordner\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[1].plan.zielpfad.startsWith(" +
                                  js(aus_.string() + "/") + ")"));
    ASSERT_EQ(lauf_->klicken("#haupt .befehl-block summary"), "");
    const Json gezeigt =
        lauf_->ausfuehren("return document.querySelector('#haupt pre.befehl').textContent");
    const Json geplant = lauf_->ausfuehren(
        "const fertig = arguments[arguments.length - 1]; const j = zarvik.S.jobs[1];"
        "zarvik.rufe('planen', {info: j.info, e: j.e}).then((p) => fertig(p.befehl), String);",
        true);
    EXPECT_EQ(gezeigt, geplant);
    const std::string befehl = gezeigt.get<std::string>();
    EXPECT_NE(befehl.find(aus_.string()), std::string::npos) << befehl;
    EXPECT_NE(befehl.find("Abend"), std::string::npos) << befehl;
    foto("07-profi");
    ASSERT_EQ(lauf_->klicken("[data-modus=\"einfach\"]"), "");
  }

  // 8. "Alle kodieren": the second job is caught running (its reading slowed to real time),
  // shows its progress and is cancelled; it is encoded again, then the rest. Every output has
  // the planned streams and length, nothing partial is left, and the savings shown are the
  // files' own.
  void alle_kodieren() {
    test::datei_schreiben(bremse_, "");
    ASSERT_EQ(lauf_->klicken("#alle"), "");
    ASSERT_TRUE(
        lauf_->warten_bis("zarvik.S.jobs[1].status === 'kodiert' && zarvik.S.jobs[1].fort && "
                          "zarvik.S.jobs[1].fort.anteil > 0"));
    waehlen(1);
    EXPECT_EQ(lauf_->ausfuehren("return new RegExp(" + js(f_.kodiert) +
                                ").test(document.querySelector('#liste .job:nth-child(2) "
                                ".job-status').textContent)"),
              true)
        << lauf_->ausfuehren(texte(".job-status"));
    EXPECT_EQ(
        lauf_->ausfuehren("return [!!document.querySelector('#liste .job:nth-child(2) .balken'),"
                          "/\\d+ %/.test(document.querySelector('#leiste .detail').textContent)]"),
        Json::array({true, true}));
    foto("08-kodiert");
    fs::remove(bremse_);
    ASSERT_EQ(lauf_->klicken("#leiste [data-tun=\"abbrechen\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("!zarvik.S.laeuft && zarvik.S.jobs[1].status === 'abgebrochen'"));
    EXPECT_EQ(lauf_->ausfuehren("return zarvik.S.jobs.map((j) => j.status)"),
              Json::array({"fertig", "abgebrochen", "bereit", "bereit"}));
    EXPECT_EQ(ausgaben(), std::vector<std::string>{"drei (Zarvik H.264).mp4"});

    ASSERT_EQ(lauf_->klicken("#leiste [data-tun=\"kodieren\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("!zarvik.S.laeuft && zarvik.S.jobs[1].status === 'fertig'"))
        << lauf_->ausfuehren("return [zarvik.S.jobs[1].status, zarvik.S.jobs[1].fehler]");
    ASSERT_EQ(lauf_->klicken("#alle"), "");
    ASSERT_TRUE(
        lauf_->warten_bis("!zarvik.S.laeuft && zarvik.S.jobs.every((j) => j.status === 'fertig')"))
        << lauf_->ausfuehren("return zarvik.S.jobs.map((j) => [j.status, j.fehler])");
    foto("08-fertig");

    const Json jobs = lauf_->ausfuehren(
        "return zarvik.S.jobs.map((j) => ({pfad: j.pfad, fertig: j.fertig, plan: j.plan, dauer: "
        "(j.e.ende ?? j.info.dauer) - (j.e.start ?? 0)}))");
    const Json zeilen = lauf_->ausfuehren(texte(".job-status"));
    ASSERT_EQ(jobs.size(), 4u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const Json& j = jobs[i];
      const fs::path datei = j["fertig"]["pfad"].get<std::string>();
      SCOPED_TRACE(datei.string());
      EXPECT_EQ(datei, fs::path(j["plan"]["zielpfad"].get<std::string>()));
      ASSERT_TRUE(fs::is_regular_file(datei));
      EXPECT_EQ(j["fertig"]["bytes"], fs::file_size(datei));
      const Json probe = untersuchen(datei);
      Json arten = Json::array();
      for (const Json& s : probe["streams"]) {
        arten.push_back(s["codec_type"]);
        if (s["codec_type"] == "video") {
          EXPECT_EQ(Json::array({s["width"], s["height"]}),
                    Json::array({j["plan"]["breite"], j["plan"]["hoehe"]}));
        }
      }
      Json geplant = Json::array({"video"});
      for (std::size_t t = 0; t < j["plan"]["ton"]["spuren"].size(); ++t)
        geplant.push_back("audio");
      EXPECT_EQ(arten, geplant);
      EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()),
                  j["dauer"].get<double>(), 0.25);
      const std::string s =
          ersparnis_text(fs::file_size(datei), fs::file_size(j["pfad"].get<std::string>()));
      EXPECT_TRUE(zeilen[i].get<std::string>().ends_with("(" + s + ")")) << zeilen[i];
    }
    // The mixed job has one track; nothing partial is left anywhere.
    EXPECT_EQ(jobs[0]["plan"]["ton"]["spuren"].size(), 1u);
    EXPECT_EQ(ausgaben().size(), 4u);
    dateien_ = alle_dateien();
    for (const std::string& name : dateien_) EXPECT_FALSE(name.ends_with(".teil")) << name;
  }

  // 9. A finished file shown in the file manager, an intro chosen; a restart in the other
  // language and the dark theme: the view, the volume, the remembered defaults and the clip and
  // the tools are back.
  void neu_starten() {
    waehlen(0);
    const std::string datei = lauf_->ausfuehren("return zarvik.S.jobs[0].fertig.pfad");
    ASSERT_EQ(lauf_->klicken("#leiste [data-tun=\"zeigen\"]"), "");
    for (int i = 0; i < 100 && dateimanager_->gezeigt().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(dateimanager_->gezeigt(), std::vector<std::string>{test::datei_uri(datei)});
    // An intro chosen once: remembered, though switched off again for this video.
    EXPECT_EQ(
        lauf_->dienst("dialog.vorgeben", {{"dialog", "oeffnen"}, {"pfade", {intro_.string()}}}),
        nullptr);
    ASSERT_EQ(lauf_->klicken("#haupt [data-tun=\"clip-intro\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[0].e.intro && zarvik.S.jobs[0].plan"));
    ASSERT_EQ(lauf_->klicken("#haupt input[data-clip=\"intro\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[0].e.intro === null"));
    ASSERT_EQ(lauf_->klicken("[data-modus=\"profi\"]"), "");
    EXPECT_EQ(lauf_->schliessen(), 0);
    EXPECT_EQ(test::prozesse_mit(o_.pfad()), std::vector<std::string>{});

    starten({"--lang", f_.anders, "--theme", "dark"});
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.umg && zarvik.S.umg.werkzeug"));
    EXPECT_EQ(lauf_->ausfuehren("return [document.documentElement.dataset.theme, zarvik.SPRACHE,"
                                "document.querySelector('#haupt h1').textContent,"
                                "document.querySelector('[data-modus=\"profi\"]')"
                                ".getAttribute('aria-checked')]"),
              Json::array({"dark", f_.anders, f_.titel_anders, "true"}));
    EXPECT_EQ(lauf_->ausfuehren("return [Math.abs(zarvik.P.laut - 0.7) < 1e-9, "
                                "zarvik.P.el.querySelector('[data-sp-laut]').value]"),
              Json::array({true, "0.7"}));
    EXPECT_EQ(lauf_->ablegen({markup_}), nullptr);
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs.length === 1 && zarvik.S.jobs[0].plan"));
    EXPECT_EQ(lauf_->ausfuehren(einstellungen_aller), Json::array({"ruhig sparsam h264 1 aac160"}));
    foto("09-neustart");
  }

  // 10. One more encode, and the window closed meanwhile: the question; Cancel keeps it
  // running; OK ends it and the program, with no ffmpeg left and no partial file.
  void schliessen_beim_kodieren() {
    test::datei_schreiben(bremse_, "");
    ASSERT_EQ(lauf_->klicken("#leiste [data-tun=\"kodieren\"]"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[0].fort && zarvik.S.jobs[0].fort.anteil > 0"));
    EXPECT_EQ(lauf_->dienst("dialog.vorgeben", {{"dialog", "frage"}, {"ok", false}}), nullptr);
    ASSERT_TRUE(test::fenster_schliessen(lauf_->pid()));
    ASSERT_TRUE(warten_auf_frage(1));
    const Json anteil = lauf_->ausfuehren("return zarvik.S.jobs[0].fort.anteil");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.jobs[0].fort.anteil > " + anteil.dump()));
    EXPECT_EQ(lauf_->ausfuehren("return [zarvik.S.jobs[0].status, zarvik.S.laeuft]"),
              Json::array({"kodiert", true}));
    foto("10-weiter");

    EXPECT_EQ(lauf_->dienst("dialog.vorgeben", {{"dialog", "frage"}, {"ok", true}}), nullptr);
    ASSERT_TRUE(test::fenster_schliessen(lauf_->pid()));
    EXPECT_EQ(lauf_->warten(), 0);
    fs::remove(bremse_);
    EXPECT_EQ(alle_dateien(), dateien_);
    EXPECT_EQ(test::prozesse_mit(o_.pfad()), std::vector<std::string>{});
  }

 private:
  void starten(const std::vector<std::string>& argumente) {
    lauf_.reset();
    lauf_ = std::make_unique<Fensterlauf>(
        o_ / "daten", argumente,
        std::map<std::string, std::string>{{"PATH", (o_ / "leer").string()},
                                           {"DBUS_SESSION_BUS_ADDRESS", bus_.adresse()}});
    ASSERT_TRUE(lauf_->verbinden());
    ASSERT_TRUE(lauf_->seite_bereit());
    lauf_->ausfuehren(toasts_mitschreiben);
  }

  // The tools under limits where the program looks first, with their own PATH for the helpers
  // the VMAF stand-in runs (the program's own has no ffmpeg). While the brake file exists, the
  // encode of the video named "Tom" reads its source at playback speed, so it can be caught
  // running.
  void werkzeuge_hinlegen() {
    const std::string bremse = "export PATH=/usr/bin:/bin\n[ -e '" + bremse_.string() +
                               "' ] && case \"$*\" in *Tom*.teil*) set -- -re \"$@\";; esac\n";
    if (mit_vmaf_)
      pruefung::vmaf_werkzeug(bin_, 300, pruefung::kodierer_speicher_mb(), bremse);
    else
      pruefung::begrenztes_werkzeug(bin_, "ffmpeg", 300, pruefung::kodierer_speicher_mb(), bremse);
    pruefung::begrenztes_werkzeug(bin_, "ffprobe", 60, 1024);
  }

  void eintragen(const std::string& feld, const std::string& text) {
    ASSERT_EQ(lauf_->tippen(feld, text + taste_enter), "");
  }

  // Picks an option of a drop-down list. Its list is a native popup the driver cannot click, so
  // the choice is made as the popup makes it: the value, then the change event.
  void auswaehlen(const std::string& selektor, const std::string& wert) {
    EXPECT_EQ(lauf_->ausfuehren("const s = document.querySelector(" + js(selektor) +
                                "); if (!s || s.disabled) return false; s.value = " + js(wert) +
                                "; s.dispatchEvent(new Event('change', {bubbles: true}));"
                                "return s.value === " +
                                js(wert)),
              true)
        << selektor;
  }

  // Selects the job by a click on its name in the queue.
  void waehlen(int nr) {
    const std::string id = lauf_->ausfuehren("return zarvik.S.jobs[" + std::to_string(nr) + "].id");
    ASSERT_EQ(lauf_->klicken("#liste [data-job=\"" + id + "\"] .job-name"), "");
    ASSERT_TRUE(lauf_->warten_bis("zarvik.S.aktiv === " + js(id)));
  }

  bool warten_auf_frage(std::size_t anzahl) {
    for (int i = 0; i < 100; ++i) {
      std::size_t n = 0;
      const Json protokoll = lauf_->dienst("dialog.protokoll");
      for (const Json& d : protokoll)
        if (d["dialog"] == "frage") {
          EXPECT_EQ(d["text"], f_.frage_anders);
          ++n;
        }
      if (n >= anzahl) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The names in the two folders a file may be written to, the output folder's with "aus/".
  std::vector<std::string> alle_dateien() const {
    std::vector<std::string> namen = test::ordner_inhalt(v_);
    for (const std::string& name : test::ordner_inhalt(aus_)) namen.push_back("aus/" + name);
    return namen;
  }

  // The encoded files so far.
  std::vector<std::string> ausgaben() const {
    std::vector<std::string> namen;
    for (const std::string& name : alle_dateien())
      if (name.find("(Zarvik") != std::string::npos || name.starts_with("aus/"))
        namen.push_back(name);
    return namen;
  }

  void foto(const std::string& name) {
    EXPECT_TRUE(lauf_->bildschirmfoto(fotos_ / (name + ".png"))) << name;
  }

  const Sprachfall& f_;
  test::Ordner o_;
  const fs::path v_ = o_ / "videos";
  const fs::path aus_ = o_ / "aus";
  const fs::path bin_ = o_ / "daten/de.talvorinsketmarude.zarvik/ffmpeg/bin";
  const fs::path bremse_ = o_ / "bremse";
  const bool mit_vmaf_ = pruefung::vmaf_ersatz_fehlt().empty();
  fs::path fotos_;
  fs::path drei_, markup_, hdr_, urlaub_, intro_;
  test::Ordner bus_ordner_;  // apart, so that the bus is not among the program's processes
  test::Sitzungsbus bus_;
  std::unique_ptr<test::Dateimanager> dateimanager_;
  std::unique_ptr<Fensterlauf> lauf_;
  std::vector<std::string> dateien_;
};

void tag(const Sprachfall& f) {
  pruefung::Wachhund wachhund(840);
  Reise r(f);
  ASSERT_NO_FATAL_FAILURE(r.einrichten());
  ASSERT_NO_FATAL_FAILURE(r.hinzufuegen());
  ASSERT_NO_FATAL_FAILURE(r.fuer_alle());
  ASSERT_NO_FATAL_FAILURE(r.schaetzen());
  ASSERT_NO_FATAL_FAILURE(r.vorschau());
  ASSERT_NO_FATAL_FAILURE(r.stimme_vorn());
  ASSERT_NO_FATAL_FAILURE(r.profi());
  ASSERT_NO_FATAL_FAILURE(r.alle_kodieren());
  ASSERT_NO_FATAL_FAILURE(r.neu_starten());
  ASSERT_NO_FATAL_FAILURE(r.schliessen_beim_kodieren());
}

TEST(Reise, AUsersDayInGerman) {
  tag(Sprachfall{"de", "en", "Einmal einrichten", "Nur Prozessor (keine NVENC-Karte)", "ja", "nein",
                 "^kodiert \\d+ %$", "✓ Stimme gut verständlich",
                 "Make videos smaller without anyone noticing.",
                 "Encoding is in progress. Closing cancels it and deletes the partial file. "
                 "Close anyway?"});
}

TEST(Reise, AUsersDayInEnglish) {
  tag(Sprachfall{"en", "de", "One-time setup", "Processor only (no NVENC card)", "yes", "no",
                 "^encoding \\d+ %$", "✓ Voice clearly audible",
                 "Videos kleiner machen, ohne dass man es sieht.",
                 "Es wird gerade kodiert. Beim Schließen bricht das ab und die halbe Datei wird "
                 "gelöscht. Trotzdem schließen?"});
}

}  // namespace
}  // namespace zarvik
