// The commands vorschau and standbild: the piece's limits, the still frame's width, a preview
// through the command handler with its events, cancelling and refusals, and still frames that
// answer while an encode runs on the test host.

#include "app/kommandos/vorschau.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

#include "app/src/zustand.h"
#include "auftragsprozess.h"
#include "hilfen.h"
#include "huellen_double.h"
#include "kern/sprache.h"
#include "tests/hilfen/bilder.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;

// Each row gives the video's length, the wanted start and the wanted duration, then the expected
// start and duration. For 100 s with a start at 99.8, the start moves back to 100 - 1 = 99 and 1 s
// is left. For 0.8 s with a start at 0.5, going back a full second would pass zero, so the piece
// is 0 to 0.8. The floor of 0.5 s wins even over the video's own 0.3 s.
TEST(StueckBegrenzen, ThePieceStaysInsideTheVideo) {
  struct Fall {
    double laenge, ab, dauer;
    double erwartet_ab, erwartet_dauer;
  };
  const Fall faelle[] = {
      {100, 99.8, 10, 99, 1},                          // at least a second before the end
      {0, 10, 10, 0, 0.5},                             // duration unknown
      {100, -5, 10, 0, 10},                            // no negative start
      {100, 10, 0.2, 10, 1},                           // at least a second asked
      {1000, 10, 300, 10, 120},                        // at most two minutes
      {30, 25, 10, 25, 5},                             // what is left after the start
      {0.8, 0, 10, 0, 0.8},                            // a video shorter than a second
      {0.8, 0.5, 10, 0, 0.8},   {0.3, 0, 10, 0, 0.5},  // never below half a second
      {30, 50, 10, 29, 1},                             // a start past the end
  };
  for (const Fall& f : faelle) {
    const Stueck s = stueck_begrenzen(f.laenge, f.ab, f.dauer);
    EXPECT_EQ(s.ab, f.erwartet_ab) << f.laenge << " " << f.ab << " " << f.dauer;
    EXPECT_EQ(s.dauer, f.erwartet_dauer) << f.laenge << " " << f.ab << " " << f.dauer;
  }
}

// A stand-in for ffmpeg that logs each start and then runs the real one under limits.
fs::path protokollierendes_ffmpeg(const fs::path& ordner, const fs::path& log) {
  // The script appends one line with its arguments per start, so the line count of the log is the
  // number of ffmpeg starts. The quotes keep a log path with spaces in one piece.
  return pruefung::begrenztes_werkzeug(ordner, "ffmpeg", 120, pruefung::kodierer_speicher_mb(),
                                       "echo \"$*\" >> '" + log.string() + "'\n");
}

// The log does not exist until the first start, so a missing file counts as zero starts. Newlines
// are counted, so a line still being written does not count yet.
std::size_t zeilen(const fs::path& datei) {
  if (!fs::exists(datei)) return 0;
  const std::string inhalt = test::datei_lesen(datei);
  return static_cast<std::size_t>(std::count(inhalt.begin(), inhalt.end(), '\n'));
}

// Runs the commands inside the test process against a data folder of its own. The member order
// matters: o comes first because the paths after it are built from it, and XDG_DATA_HOME is set
// before the double is constructed.
class VorschauKommando : public ::testing::Test {
 protected:
  test::Ordner o;
  test::Umgebungswert daten{"XDG_DATA_HOME", (o / "daten").string()};
  test::Huellendouble huelle;
  const fs::path log = o / "ffmpeg.log";
  const fs::path stuecke = o / "daten" / "de.talvorinsketmarude.zarvik" / "vorschau";

  // The tool entry goes straight into the shared state, so the commands start the logging script
  // as ffmpeg. ffprobe is the real program and leaves no line in the log.
  void SetUp() override {
    Werkzeug w;
    w.ffmpeg = protokollierendes_ffmpeg(o / "bin", log);
    w.ffprobe = "/usr/bin/ffprobe";
    w.kann.x264 = w.kann.x265 = w.kann.svtav1 = w.kann.zscale = true;
    huelle.app.zustand().werkzeug.mit([&](std::optional<Werkzeug>& c) { c = w; });
  }
  // The language outlives a single test; without this, a test that switched to English would
  // change the messages the next one compares.
  void TearDown() override { englisch_setzen(false); }

  Json antwort(const std::string& name, Json parameter) {
    return huelle.antwort(name, std::move(parameter));
  }
  std::string fehler(const std::string& name, Json parameter) {
    return huelle.fehler(name, std::move(parameter));
  }
  bool nichts_angemeldet() { return huelle.app.zustand().laeufe.anzahl() == 0; }

  // The info comes from a real analysis through the command handler, so building the parameters
  // may itself start tools. A test that counts starts must take its first count after this call.
  Json parameter(Fixtur f, const std::string& codec) {
    Json e = test::einstellungen_json(codec, "mkv", o / "aus");
    return {{"id", "j1-v"}, {"info", antwort("analysieren", {{"pfad", fixtur(f).string()}})},
            {"e", e},       {"q", 40},
            {"ab", 1},      {"dauer", 1.5}};
  }

  // The `f` of every "vorschau" event so far.
  std::vector<Json> meldungen() {
    std::vector<Json> liste;
    for (const auto& [name, nutzlast] : huelle.ereignisse()) {
      if (name != "vorschau") continue;
      const Json n = Json::parse(nutzlast);
      EXPECT_EQ(n["id"], "j1-v");
      liste.push_back(n["f"]);
    }
    return liste;
  }
};

TEST_F(VorschauKommando, RendersTheLimitedPieceWithEventsAndUnregisters) {
  pruefung::Wachhund hund(240);
  Json a = parameter(Fixtur::zwei_ton, "hevc");
  // Start and duration both overshoot, so the piece has to shrink to the last second of the video.
  a["ab"] = 99.8;  // the video is 3 s long
  a["dauer"] = 10;
  const auto r = huelle.rufen("vorschau", a);
  ASSERT_TRUE(r.rueckgabe.ok()) << r.rueckgabe.fehler();
  const Json v = Json::parse(r.rueckgabe.wert());
  std::vector<std::string> schluessel;
  for (const auto& [k, wert] : v.items()) schluessel.push_back(k);
  // nlohmann keeps keys sorted; the order itself is the writer's, tested there.
  EXPECT_EQ(schluessel, (std::vector<std::string>{"ab", "bytes", "bytesGanz", "dauer", "kbps",
                                                  "neu", "neuAnzeige", "original", "vmaf"}));
  // The expected start is derived from the analysed duration rather than a fixed 3, so a container
  // that is a fraction longer or shorter does not matter.
  const double laenge = a["info"]["dauer"];
  EXPECT_EQ(v["ab"], laenge - 1);
  EXPECT_EQ(v["dauer"], 1.0);
  // The key is present with a null value, not left out, which the key list above also demands.
  EXPECT_TRUE(v["vmaf"].is_null());
  const fs::path neu = v["neu"].get<std::string>();
  EXPECT_EQ(neu.parent_path(), stuecke);
  EXPECT_TRUE(neu.filename().string().starts_with("neu-j1-"));
  EXPECT_TRUE(v["neuAnzeige"].get<std::string>().ends_with("-anzeige.mp4"));
  EXPECT_EQ(v["bytes"], fs::file_size(neu));
  // Parsing has lost the written order, so only the raw text can show that neu comes first.
  EXPECT_TRUE(r.rueckgabe.wert().starts_with("{\"neu\":"));

  const std::vector<Json> f = meldungen();
  // Stops here when no event came, because back() on an empty list is undefined.
  ASSERT_FALSE(f.empty());
  for (std::size_t i = 1; i < f.size(); ++i)
    EXPECT_LE(f[i - 1]["anteil"].get<double>(), f[i]["anteil"].get<double>());
  EXPECT_EQ(f.back()["anteil"], 1.0);
  EXPECT_TRUE(nichts_angemeldet());
}

TEST_F(VorschauKommando, AbbrechenWithThePreviewIdEndsItAndLeavesNothing) {
  pruefung::Wachhund hund(240);
  Json a = parameter(Fixtur::lang, "av1");
  // A 15 s piece of the long video keeps the encoder busy long enough for both cancel calls to
  // meet a running encode.
  a["e"]["gruendlichkeit"] = 7;
  a["dauer"] = 15;
  std::promise<Rueckgabe> fertig;
  auto ende = fertig.get_future();
  // A wait of zero seconds only looks: it reports timeout as long as the preview has not answered.
  const auto fertig_status = [&] { return ende.wait_for(std::chrono::seconds(0)); };
  Aufruf vorschau{"vorschau", a, Antwort([&](Rueckgabe r) { fertig.set_value(std::move(r)); })};
  ASSERT_TRUE(aufruf_verteilen(huelle.app, kommandos(), vorschau));
  // Waits up to 600 x 50 ms = 30 s for the first progress event, so that the cancel hits an encode
  // under way and not one still being prepared.
  for (int versuch = 0; versuch < 600 && meldungen().empty(); ++versuch)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(meldungen().empty()) << "no progress while the piece is encoded";
  // As the window hands the page's calls on, without waiting for the pool.
  const auto abbrechen = [&](const std::string& id) {
    // The error set beforehand stays if abbrechen has not answered by the time the dispatch
    // returns, and then the comparison with "null" fails. The command must therefore answer on the
    // calling thread.
    Rueckgabe antwort = Fehler{"(no answer)"};
    Aufruf aufruf{"abbrechen", {{"id", id}}, Antwort([&](Rueckgabe r) { antwort = r; })};
    EXPECT_TRUE(aufruf_verteilen(huelle.app, kommandos(), aufruf));
    return antwort.ok() ? antwort.wert() : antwort.fehler();
  };
  EXPECT_EQ(abbrechen("j1"), "null");  // the job's own id leaves its preview alone
  // The piece is still encoded: its progress goes on.
  const std::size_t bis_dahin = meldungen().size();
  // One more event than before is needed within 1200 x 50 ms = 60 s; the check after it makes sure
  // the preview has not answered meanwhile.
  for (int versuch = 0; versuch < 1200 && meldungen().size() <= bis_dahin; ++versuch)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GT(meldungen().size(), bis_dahin) << "the preview stopped after the job's own id";
  EXPECT_EQ(fertig_status(), std::future_status::timeout);
  EXPECT_EQ(abbrechen("j1-v"), "null");
  // Blocks until the cancelled preview answers. get() empties the future, so fertig_status must
  // not be called after it.
  const Rueckgabe r = ende.get();
  EXPECT_EQ(r.ok() ? r.wert() : r.fehler(), "abgebrochen");
  // The answer can arrive before the background work has wound up, so the checks for
  // registrations, files and processes wait for that first.
  huelle.app.hintergrund().abwarten();
  EXPECT_TRUE(nichts_angemeldet());
  EXPECT_EQ(test::ordner_inhalt(stuecke), std::vector<std::string>{});
  // The script lies below the test's folder, so a leftover run is found by that path in its
  // command line.
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
}

TEST_F(VorschauKommando, RefusalsComeBeforeAnythingRuns) {
  const Json gut = parameter(Fixtur::zwei_ton, "av1");
  // Counted after the parameters are built, so starts made by the analysis do not look like starts
  // by a refused preview.
  const std::size_t vorher = zeilen(log);
  struct Fall {
    const char* was;
    std::function<void(Json&)> aendern;
    std::string fehler;
  };
  const Fall faelle[] = {
      {"an id that names a folder", [](Json& a) { a["id"] = "../j1-v"; },
       "Ungültige Auftragskennung"},
      {"an id with a colon", [](Json& a) { a["id"] = "j1:v"; }, "Ungültige Auftragskennung"},
      {"a relative source", [](Json& a) { a["info"]["pfad"] = "zwei-ton.mkv"; },
       "Kein vollständiger Pfad: zwei-ton.mkv"},
      {"a span of no length",
       [](Json& a) {
         a["e"]["start"] = 2;
         a["e"]["ende"] = 1;
       },
       "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die Länge "
       "des Videos ist unbekannt."},
      {"a quality value beyond the codec's range", [](Json& a) { a["q"] = 64; },
       "Der Qualitätswert muss zwischen 0 und 63 liegen."},
      {"no length", [](Json& a) { a.erase("dauer"); },
       "invalid args `dauer` for command `vorschau`: missing field `dauer`"},
      {"a start as text", [](Json& a) { a["ab"] = "1"; },
       "invalid args `ab` for command `vorschau`: invalid type: string \"1\", expected f64"},
  };
  for (const Fall& f : faelle) {
    // Every case changes a fresh copy of the good parameters, so exactly one thing is wrong and
    // the message can only come from that.
    Json a = gut;
    f.aendern(a);
    EXPECT_EQ(fehler("vorschau", a), f.fehler) << f.was;
  }
  EXPECT_EQ(zeilen(log), vorher);
  EXPECT_TRUE(nichts_angemeldet());

  // The preview folder cannot be made below a file.
  test::datei_schreiben(o / "datei", "x");
  {
    // A regular file stands where the data folder should be, so creating anything below it fails
    // with the system's own error text, which is passed on as it is.
    test::Umgebungswert anderswo{"XDG_DATA_HOME", (o / "datei").string()};
    EXPECT_EQ(fehler("vorschau", gut), "Not a directory");
  }
  // With the entry gone, both commands must refuse. The switch to English comes last because the
  // cases above compare German texts.
  huelle.app.zustand().werkzeug.mit([](std::optional<Werkzeug>& c) { c.reset(); });
  englisch_setzen(true);
  EXPECT_EQ(fehler("vorschau", gut), "ffmpeg is still missing.");
  EXPECT_EQ(fehler("standbild", {{"pfad", fixtur(Fixtur::zwei_ton).string()}, {"sek", 1}}),
            "ffmpeg is still missing.");
  EXPECT_EQ(zeilen(log), vorher);
  EXPECT_TRUE(nichts_angemeldet());
}

TEST_F(VorschauKommando, StandbildGivesAFrameOfTheClampedWidth) {
  const std::string video = fixtur(Fixtur::zwei_ton).string();
  // A width of 10 is raised to 64, 200 is kept, and null counts as not given and yields the
  // default of 480.
  const std::pair<Json, std::uint32_t> faelle[] = {{10, 64}, {200, 200}, {nullptr, 480}};
  for (const auto& [breite, erwartet] : faelle) {
    const Json bild = antwort("standbild", {{"pfad", video}, {"sek", 1.5}, {"breite", breite}});
    ASSERT_TRUE(bild.is_string());
    // The picture is decoded from the data URL and measured, so the width is that of the real
    // image and not a number the command reports.
    const auto masse =
        pruefung::bild_pruefen(pruefung::daten_url_bytes(bild.get<std::string>()), o / "bild.jpg");
    EXPECT_EQ(masse.breite, erwartet) << breite;
  }
  EXPECT_TRUE(antwort("standbild", {{"pfad", video}, {"sek", 0}}).is_string());  // no width
  // 30 s lies far behind the end of the 3 s video, so there is no frame to give.
  EXPECT_EQ(fehler("standbild", {{"pfad", video}, {"sek", 30}}), "kein Bild");
  EXPECT_EQ(fehler("standbild", {{"pfad", "a.mkv"}, {"sek", 1}}), "Kein vollständiger Pfad: a.mkv");
  EXPECT_EQ(fehler("standbild", {{"pfad", video}}),
            "invalid args `sek` for command `standbild`: missing field `sek`");
  // The first 46 characters end with the colon after the command's name; the reason behind it is
  // left open.
  EXPECT_EQ(fehler("standbild", {{"pfad", video}, {"sek", 1}, {"breite", -1}}).substr(0, 46),
            "invalid args `breite` for command `standbild`:");
  EXPECT_TRUE(nichts_angemeldet());
}

// The encode's ffmpeg stops itself before it begins and is held until the ten frames are in: a
// frame queued behind the encode would never come.
class StandbildNebenher : public test::Auftragsprozess {
 protected:
  // The encode is recognised by its last argument ending in .teil, the same pattern the script
  // stops on. The check for an empty list comes first because back() needs an element.
  static bool ist_kodierung(const test::Werkzeuglauf& lauf) {
    return !lauf.argv.empty() && lauf.argv.back().ends_with(".teil");
  }
};

TEST_F(StandbildNebenher, TenStillFramesAnswerWhileAnEncodeRuns) {
  pruefung::Wachhund hund(240);
  pruefung::begrenztes_werkzeug(bin, "ffmpeg", 120, pruefung::kodierer_speicher_mb(),
                                notieren() + "case \"$*\" in *.teil) kill -STOP $$;; esac\n");
  ASSERT_NO_FATAL_FAILURE(host_starten());
  const std::string video = fixtur(Fixtur::zwei_ton).string();
  auto kodiert =
      im_hintergrund("kodieren", {{"id", "j1"},
                                  {"info", info_von(Fixtur::zwei_ton)},
                                  {"e", test::einstellungen_json("h264", "mp4", o / "aus")},
                                  {"q", 30}});
  // The frames are requested only once the encode is seen to be stopped; otherwise they could
  // finish before it began and prove nothing.
  const auto kodierung = angehaltener_lauf(ist_kodierung);
  ASSERT_TRUE(kodierung);

  std::vector<std::future<httplib::Result>> bilder;
  // All ten requests go out before any answer is collected, so they overlap. Their times run from
  // 0 to 9 x 0.25 = 2.25 s, inside the video.
  for (int i = 0; i < 10; ++i)
    bilder.push_back(
        im_hintergrund("standbild", {{"pfad", video}, {"sek", 0.25 * i}, {"breite", 96}}));
  for (auto& bild : bilder) {
    const auto r = bild.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_TRUE(r->body.starts_with("\"data:image/jpeg;base64,/9j/")) << r->body.substr(0, 40);
  }
  // Still held: the frames did not wait for it.
  EXPECT_EQ(angehaltener_lauf(ist_kodierung)->pid, kodierung->pid);

  ::kill(kodierung->pid, SIGCONT);
  // The encode's request can be answered only after SIGCONT lets the script go on; collecting it
  // earlier would block.
  const auto r = kodiert.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
}

}  // namespace
}  // namespace zarvik
