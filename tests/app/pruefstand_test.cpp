// The test host over real HTTP: the port line, the key, the call routes, the event stream, the page
// with its global object and the end after the window-destroy request.

#include "app/pruefstand/pruefstand.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <thread>

#include "app/src/ereignisse.h"
#include "app/src/seiten.h"
#include "hilfen.h"
#include "pruefstandprozess.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Ordner;

using test::Pruefstandprozess;

// The key opens a call from the query or from a Bearer header. The three requests after the table
// go to the page, the event stream and the destroy route, so the check is shown to cover more than
// the call routes.
TEST_F(Pruefstandprozess, EveryRequestNeedsTheKey) {
  starten();
  auto c = client();
  struct Fall {
    std::string pfad;
    httplib::Headers kopf;
    int status;
  };
  // The refused rows include a key short of its first character, one with an extra 0, one without
  // the Bearer prefix and one that comes only as a cookie. The last two rows send the same body to
  // the same route with the whole key, so the 403s can only come from the key.
  const Fall faelle[] = {
      {"/rufe/vorgaben", {}, 403},
      {"/rufe/vorgaben?schluessel=" + std::string(64, '0'), {}, 403},
      {"/rufe/vorgaben?schluessel=" + schluessel.substr(1), {}, 403},
      {"/rufe/vorgaben", {{"Authorization", "Bearer " + schluessel + "0"}}, 403},
      {"/rufe/vorgaben", {{"Authorization", schluessel}}, 403},
      {"/rufe/vorgaben",
       {{"Cookie", "schluessel-" + std::to_string(port) + "=" + schluessel}},
       403},
      {"/rufe/vorgaben?schluessel=" + schluessel, {}, 200},
      {"/rufe/vorgaben", {{"Authorization", "Bearer " + schluessel}}, 200},
  };
  for (const Fall& f : faelle) {
    auto r = c.Post(f.pfad.c_str(), f.kopf, "{}", "application/json");
    // Without an answer the result is empty and r->status would dereference null, so this has to
    // stop the test.
    ASSERT_TRUE(r) << f.pfad;
    EXPECT_EQ(r->status, f.status) << f.pfad;
  }
  EXPECT_EQ(c.Get("/")->status, 403);
  EXPECT_EQ(c.Get("/ereignisse")->status, 403);
  EXPECT_EQ(c.Post("/fenster/zerstoert", "", "text/plain")->status, 403);
}

TEST_F(Pruefstandprozess, CallsAnswer200Or422Or404) {
  // The values go in as capitals and come back from vorgaben as "dark" and "en", so the table
  // covers that folding too.
  starten({"--theme", "DARK", "--lang", "EN"});
  struct Fall {
    std::string name;
    std::string koerper;
    int status;
    std::string antwort;
  };
  // The order of the rows matters, because one host answers them all and sprache changes its
  // state: the same abspielen call is refused in English before {"englisch":false} and in German
  // after it. An empty body gets the same answer as {}. Names must match exactly, in case and
  // length; %20 is decoded first, which is why that refusal quotes a trailing blank.
  const Fall faelle[] = {
      {"vorgaben", "{}", 200, R"({"theme":"dark","lang":"en"})"},
      {"vorgaben", "", 200, R"({"theme":"dark","lang":"en"})"},
      {"sprache", R"({"englisch":"ja"})", 422,
       "invalid args `englisch` for command `sprache`: invalid type: string \"ja\", expected a "
       "boolean"},
      // The flag stayed English from --lang: the refusal of the next call shows it.
      {"abspielen", R"({"pfad":"neu.mp4","vlc":false})", 422,
       "Only preview files from the work folder can be played."},
      {"sprache", R"({"englisch":false})", 200, "null"},
      {"abspielen", R"({"pfad":"neu.mp4","vlc":false})", 422,
       "Abspielen geht nur mit Vorschaudateien aus dem Arbeitsordner."},
      {"Sprache", "{}", 404, "unknown command `Sprache`"},
      {"sprache%20", "{}", 404, "unknown command `sprache `"},
      {"plane", "{}", 404, "unknown command `plane`"},
      {"ton_vorschlagx", "{}", 404, "unknown command `ton_vorschlagx`"},
      {"sprache", "{kaputt", 400, "the body is not JSON"},
  };
  for (const Fall& f : faelle) {
    auto r = rufen(f.name, f.koerper);
    ASSERT_TRUE(r) << f.name;
    EXPECT_EQ(r->status, f.status) << f.name << " " << f.koerper;
    EXPECT_EQ(r->body, f.antwort) << f.name << " " << f.koerper;
    // Only a 200 carries JSON. The 400, 404 and 422 bodies are plain sentences, so a caller must
    // look at the status before parsing.
    EXPECT_EQ(r->get_header_value("Content-Type"),
              f.status == 200 ? "application/json" : "text/plain; charset=utf-8");
  }
}

// Follows a browser's path: the key in the address yields the page and a cookie, and the cookie
// alone then fetches the scripts that the page names.
TEST_F(Pruefstandprozess, ThePageComesWithItsGlobalObjectAndItsContentRules) {
  starten();
  auto c = client();
  auto seite = c.Get(("/?schluessel=" + schluessel).c_str());
  ASSERT_TRUE(seite);
  EXPECT_EQ(seite->status, 200);
  EXPECT_EQ(seite->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // Directly behind <head> and without async or defer, the script runs before any later script of
  // the page, which can therefore rely on window.huelle.
  EXPECT_NE(seite->body.find("<head><script src=\"/huelle.js\"></script>"), std::string::npos);
  // The semicolon belongs to the search: a further source after 'self' would make it fail.
  EXPECT_NE(seite->get_header_value("Content-Security-Policy").find("script-src 'self';"),
            std::string::npos);
  const std::string keks = seite->get_header_value("Set-Cookie");
  // Cutting at the first semicolon drops the cookie's attributes and leaves NAME=VALUE. The port
  // is part of the name because browsers do not keep cookies apart by port, so two hosts on one
  // machine would otherwise overwrite each other's.
  EXPECT_EQ(keks.substr(0, keks.find(';')),
            "schluessel-" + std::to_string(port) + "=" + schluessel);

  // The browser's own requests for the page files carry the cookie only.
  const httplib::Headers mit_keks{{"Cookie", keks.substr(0, keks.find(';'))}};
  auto skript = c.Get("/app.js", mit_keks);
  ASSERT_TRUE(skript);
  EXPECT_EQ(skript->status, 200);
  EXPECT_EQ(skript->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // seite_holen runs in the test's own process, so the bytes sent over HTTP are compared with the
  // page file as the program holds it.
  EXPECT_EQ(skript->body, seite_holen("/app.js").inhalt);
  auto objekt = c.Get("/huelle.js", mit_keks);
  ASSERT_TRUE(objekt);
  EXPECT_NE(objekt->body.find("\"/rufe/\" + encodeURIComponent(name)"), std::string::npos);
  EXPECT_NE(objekt->body.find("Object.defineProperty(window, \"huelle\""), std::string::npos);
  // The cookie passes the key check here, so a missing page file shows as 404 and not as 403. The
  // event stream still refuses it and wants the key itself.
  EXPECT_EQ(c.Get("/nicht-da.js", mit_keks)->status, 404);
  EXPECT_EQ(c.Get("/ereignisse", mit_keks)->status, 403);
}

TEST_F(Pruefstandprozess, TheWindowDestroyRequestEndsTheHost) {
  starten();
  auto r = client().Post(("/fenster/zerstoert?schluessel=" + schluessel).c_str(), "", "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 204);
  EXPECT_EQ(host->warten(), 0);
}

TEST_F(Pruefstandprozess, StartsLikeTheWindowProgram) {
  const fs::path arbeit = o / "daten/de.talvorinsketmarude.zarvik";
  test::datei_schreiben(o / "daten/de.talvorinsketmarude.encoder/ffmpeg/bin/ffmpeg", "alt");
  starten();
  // No call has been made yet, so the move out of the encoder folder must belong to the start
  // itself.
  EXPECT_TRUE(fs::exists(arbeit / "ffmpeg/bin/ffmpeg"));
  EXPECT_FALSE(fs::exists(o / "daten/de.talvorinsketmarude.encoder"));
}

TEST_F(Pruefstandprozess, TemporaryFoldersAreGoneBeforeTheFirstCall) {
  const fs::path arbeit = o / "daten/de.talvorinsketmarude.zarvik";
  // The ffmpeg file lies beside the three temporary folders: a start that cleared the whole work
  // folder would pass the first three checks and fail the last.
  for (const char* teil : {"proben/j1/x", "vorschau/x", "ton/x", "ffmpeg/bin/ffmpeg"})
    test::datei_schreiben(arbeit / teil, "x");
  starten();
  EXPECT_FALSE(fs::exists(arbeit / "proben"));
  EXPECT_FALSE(fs::exists(arbeit / "vorschau"));
  EXPECT_FALSE(fs::exists(arbeit / "ton"));
  EXPECT_TRUE(fs::exists(arbeit / "ffmpeg/bin/ffmpeg"));
}

TEST_F(Pruefstandprozess, AbspielenHandsAPreviewToTheDefaultPlayer) {
  // A default player for video/mp4, as the desktop's settings name one.
  const fs::path spieler = o / "spieler.sh";
  const fs::path protokoll = o / "spieler.txt";
  pruefung::skript_schreiben(
      spieler, "#!/bin/sh\n" + test::argumente_notieren("'" + protokoll.string() + "'"));
  test::datei_schreiben(o / "daten/applications/zarvik-testspieler.desktop",
                        "[Desktop Entry]\nType=Application\nName=Testspieler\nExec=" +
                            spieler.string() + " %f\nMimeType=video/mp4;\n");
  test::datei_schreiben(o / "konfiguration/mimeapps.list",
                        "[Default Applications]\nvideo/mp4=zarvik-testspieler.desktop\n");
  starten({}, {{"XDG_CONFIG_HOME", (o / "konfiguration").string()},
               {"XDG_DATA_DIRS", "/usr/share"},
               {"ProgramFiles", ""},
               {"ProgramFiles(x86)", ""},
               {"ProgramW6432", ""}});
  const fs::path stueck = o / "daten/de.talvorinsketmarude.zarvik/vorschau/neu-1.mp4";
  // Written only after starten, because the start removes the vorschau folder with everything in
  // it.
  test::datei_schreiben(stueck, "x");
  if (fs::exists("/usr/bin/vlc")) GTEST_SKIP() << "this machine has VLC";
  // The call asks for VLC, and the answer "standard" tells that the default player was taken
  // instead. With VLC installed that case cannot arise, hence the skip above.
  auto r = rufen("abspielen", Json{{"pfad", stueck.string()}, {"vlc", true}}.dump());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->body, "\"standard\"");
  // The answer does not wait for the player to finish, so its notes may appear later than the
  // reply.
  ASSERT_TRUE(test::warten_auf_datei(protokoll));
  EXPECT_EQ(test::datei_lesen(protokoll), fs::canonical(stueck).string() + "\n");
}

TEST_F(Pruefstandprozess, FindsTheToolsAndAnalysesAFile) {
  const fs::path video = pruefung::fixtur(pruefung::Fixtur::zwei_ton);
  const std::string args = Json{{"pfad", video.string()}}.dump();
  // Without ffmpeg on PATH nothing is found, and the analysis has no tools.
  starten({}, {{"PATH", (o / "leer").string()}});
  // Missing tools are no failed call for umgebung: it answers 200 and gives the reason in
  // `fehler`, while analysieren refuses with 422.
  auto r = rufen("umgebung", R"({"neu":false})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(Json::parse(r->body)["fehler"], "ffmpeg nicht gefunden");
  r = rufen("analysieren", args);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422);
  EXPECT_EQ(r->body, "ffmpeg fehlt noch.");
  // The next starten reuses the fixture's host, port and key, so the first process is ended and
  // waited for before that.
  ASSERT_EQ(zerstoeren(), 204);
  EXPECT_EQ(host->warten(), 0);

  // Debian's tools first on PATH, under the limits of every real run in the tests.
  const fs::path bin = o / "bin";
  pruefung::begrenztes_werkzeug(bin, "ffmpeg", 120, pruefung::kodierer_speicher_mb());
  pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024);
  starten({}, {{"PATH", bin.string() + ":/usr/bin:/bin"}});
  r = rufen("umgebung", R"({"neu":false})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // An ffprobe in /usr/bin would be further back on PATH; the full path proves that the first
  // match was taken.
  EXPECT_EQ(Json::parse(r->body)["werkzeug"]["ffprobe"], (bin / "ffprobe").string());
  r = rufen("analysieren", args);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body)["videoIndex"], 0);
  r = rufen("clip_lesen", args);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body)["ton"], true);
  r = rufen("clip_lesen", "{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422);
  EXPECT_EQ(r->body, "invalid args `pfad` for command `clip_lesen`: missing field `pfad`");
}

// Runs in two phases: with no `haengt` file the tools are found as usual, then the file is created
// and three calls hang until the destroy request breaks them off.
TEST_F(Pruefstandprozess, TheWindowsEndKillsHungOneShotRunsAndTheHostEnds) {
  pruefung::Wachhund hund(200);
  const fs::path bin = o / "bin";
  const fs::path haengt = o / "haengt";
  const fs::path laeufe = o / "laeufe";
  fs::create_directories(laeufe);
  // While `haengt` exists, the analysis and the encoder listing sleep until they are killed, as
  // on a dead network mount or with a wedged driver; each notes its process id first.
  const std::string haengen =
      "[ -e '" + haengt.string() + "' ] && { touch '" + laeufe.string() + "/'$$; exec sleep 600; }";
  // `$$` is the shell's process id, and exec puts sleep in the shell's place under the same id, so
  // each file name in `laeufe` is the id of a hanging process. Without the `haengt` file the test
  // in brackets fails and the script carries on.
  pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024, haengen + "\n");
  // The pattern matches only when -encoders is the last argument; other ffmpeg runs do not hang.
  pruefung::begrenztes_werkzeug(bin, "ffmpeg", 60, pruefung::kodierer_speicher_mb(),
                                "case \"$*\" in *-encoders) " + haengen + " ;; esac\n");
  starten({}, {{"PATH", bin.string() + ":/usr/bin:/bin"}});
  // Must come before `haengt` exists: the analyses below need tools that have already been found.
  auto r = rufen("umgebung", R"({"neu":false})", 120);
  ASSERT_TRUE(r);
  ASSERT_TRUE(Json::parse(r->body)["werkzeug"].is_object()) << r->body;

  test::datei_schreiben(haengt, "");
  const std::string video = Json{{"pfad", pruefung::fixtur(pruefung::Fixtur::zwei_ton)}}.dump();
  // rufen blocks until its answer is there, so each call gets a thread of its own. The inner
  // lambda copies name and koerper because the outer parameters are gone once it returns.
  const auto im_hintergrund = [this](std::string name, std::string koerper) {
    return std::async(std::launch::async,
                      [this, name, koerper] { return rufen(name, koerper, 120); });
  };
  auto umgebung = im_hintergrund("umgebung", R"({"neu":true})");
  auto analyse = im_hintergrund("analysieren", video);
  auto clip = im_hintergrund("clip_lesen", video);
  // Three notes mean one encoder listing and two analyses are hanging. An earlier destroy request
  // could reach the host before one of them had started its process.
  while (test::ordner_inhalt(laeufe).size() < 3)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  EXPECT_EQ(zerstoeren(), 204);
  // Pointers, because futures cannot be copied.
  for (auto* antwort : {&analyse, &clip}) {
    const auto a = antwort->get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 422);
    EXPECT_EQ(a->body, "abgebrochen");
  }
  const auto u = umgebung.get();
  ASSERT_TRUE(u);
  EXPECT_EQ(Json::parse(u->body)["fehler"], "abgebrochen");
  EXPECT_EQ(host->warten(), 0);
  // Checked after the host's end. An ended process that nobody has reaped still has its /proc
  // entry, so that would fail here too.
  for (const std::string& pid : test::ordner_inhalt(laeufe))
    EXPECT_FALSE(fs::exists("/proc/" + pid)) << "a probe outlived the host";
}

// In-process, so the test can emit events the way a running job does.
TEST(Pruefstand, TheEventStreamDeliversEveryEventInOrder) {
  Ordner o;
  // Set before the Pruefstand is constructed, so that it starts with the test's own data folder.
  test::Umgebungswert datenordner("XDG_DATA_HOME", o.pfad().string());
  Pruefstand pruefstand({"zarvik-pruefstand"});
  const auto port = pruefstand.binden(0);
  ASSERT_TRUE(port.ok()) << port.fehler();
  const std::string adresse = pruefstand.adresse();
  // Takes everything behind the first '=', which holds only while the key is the sole parameter of
  // the address.
  const std::string schluessel = adresse.substr(adresse.find('=') + 1);
  // bedienen serves until anhalten is called, so it needs its own thread.
  std::thread lauf([&] { pruefstand.bedienen(); });

  std::mutex m;
  std::condition_variable cv;
  std::string empfangen;
  bool verbunden = false;
  std::thread leser([&] {
    httplib::Client c("127.0.0.1", port.wert());
    c.set_read_timeout(60, 0);
    c.Get(("/ereignisse?schluessel=" + schluessel).c_str(), [&](const char* daten, std::size_t n) {
      std::lock_guard sperre(m);
      empfangen.append(daten, n);
      verbunden = true;
      cv.notify_all();
      // Returning false makes httplib end the request, which lets the reader finish. The search
      // covers all text so far, since one event may arrive split over two pieces.
      return empfangen.find("\"id\":\"ende\"") == std::string::npos;
    });
  });
  {
    // An event sent before the stream is connected would only be counted in its first message and
    // never arrive as a block, so sending waits for the first bytes.
    std::unique_lock sperre(m);
    ASSERT_TRUE(cv.wait_for(sperre, std::chrono::seconds(60), [&] { return verbunden; }));
  }
  for (int i = 0; i < 50; ++i) {
    Fortschritt f;
    f.bytes = static_cast<std::uint64_t>(i);
    ASSERT_TRUE(fortschritt_senden(pruefstand.anwendung(), "fortschritt", "j1", f).ok());
  }
  ASSERT_TRUE(ereignis_senden(pruefstand.anwendung(), "laden", "{\"id\":\"ende\"}").ok());
  // The reader is joined before the host stops; the other way round the stream could be cut before
  // the last event.
  leser.join();
  pruefstand.anhalten();
  lauf.join();

  // The counts so far as the stream's first message, then blocks "id: COUNT\nevent: NAME\ndata:
  // PAYLOAD\n\n" with each name's own count; the stream's comment lines (":") come between.
  struct Block {
    std::string id, name, daten;
  };
  std::vector<Block> bloecke;
  std::vector<std::string> nachrichten;
  // A view without the lock is enough from here on: the only writer has been joined.
  std::string_view rest = empfangen;
  while (!rest.empty()) {
    const auto ende = rest.find("\n\n");
    ASSERT_NE(ende, std::string_view::npos) << empfangen;
    std::string_view block = rest.substr(0, ende);
    rest.remove_prefix(ende + 2);
    if (block == ":") continue;
    if (block.starts_with("data: ")) {
      nachrichten.emplace_back(block.substr(6));
      continue;
    }
    ASSERT_TRUE(block.starts_with("id: ")) << block;
    const auto umbruch = block.find('\n');
    const std::string id(block.substr(4, umbruch - 4));
    block.remove_prefix(umbruch + 1);
    const auto zweiter = block.find('\n');
    ASSERT_TRUE(block.starts_with("event: ") && block.substr(zweiter + 1).starts_with("data: "))
        << block;
    // For "event: laden\ndata: P" the line break is at 12: the name is the 5 characters from 7,
    // and the payload starts at 12 + 7 = 19, behind the break and "data: ".
    bloecke.push_back(
        {id, std::string(block.substr(7, zweiter - 7)), std::string(block.substr(zweiter + 7))});
  }
  // Nothing was sent before the stream connected, so its opening counts are empty.
  EXPECT_EQ(nachrichten, std::vector<std::string>{"{}"});
  ASSERT_EQ(bloecke.size(), 51u) << empfangen;
  for (int i = 0; i < 50; ++i) {
    const Block& b = bloecke[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.name, "fortschritt");
    EXPECT_EQ(b.id, std::to_string(i + 1));
    EXPECT_EQ(Json::parse(b.daten)["f"]["bytes"], i);
  }
  EXPECT_EQ(bloecke[50].name, "laden");
  // The 51st event has id 1, because each name counts for itself.
  EXPECT_EQ(bloecke[50].id, "1");
}

TEST(EreignisBlock, EveryPayloadLineGetsItsOwnDataLine) {
  EXPECT_EQ(ereignis_block("laden", "{\"a\":1}", 3), "id: 3\nevent: laden\ndata: {\"a\":1}\n\n");
  // A bare line break would end the data line and leave "b" as a field of its own. Readers of an
  // event stream join several data lines with a line break again.
  EXPECT_EQ(ereignis_block("x", "a\nb", 1), "id: 1\nevent: x\ndata: a\ndata: b\n\n");
}

// A stream that connects later starts with the counts so far, and an answer names the counts at
// its time: the page can tell which events came before it.
TEST(Ereignisstrom, AStreamBeginsWithTheCountsAndAnAnswerNamesThem) {
  Ereignisstrom strom;
  strom.senden("suche", "1");
  strom.senden("suche", "2");
  strom.senden("laden", "3");
  auto abo = strom.abonnieren();
  strom.senden("suche", "4");
  EXPECT_EQ(strom.zaehlerstand(), R"({"laden":1,"suche":3})");
  // The opening message keeps the counts from the moment of abonnieren, with suche at 2, although
  // suche stands at 3 by now. The event that follows has id 3, so there is neither a gap nor a
  // repeat.
  EXPECT_EQ(strom.warten(*abo),
            "data: {\"laden\":1,\"suche\":2}\n\nid: 3\nevent: suche\ndata: 4\n\n");
  strom.abbestellen(abo);
}

TEST(PortLesen, APortNumberOrZero) {
  EXPECT_EQ(port_lesen({"p"}).wert(), 0);
  EXPECT_EQ(port_lesen({"p", "--port", "8080"}).wert(), 8080);
  EXPECT_EQ(port_lesen({"p", "--port", "0"}).wert(), 0);
  // 65536 is one above the highest port, and "80a" shows that digits followed by anything else are
  // refused instead of being read as 80.
  for (const char* falsch : {"-1", "65536", "80a", ""})
    EXPECT_FALSE(port_lesen({"p", "--port", falsch}).ok()) << falsch;
  // A --port without a value is an error and does not fall back to 0.
  EXPECT_FALSE(port_lesen({"p", "--port"}).ok());
}

TEST(LadequelleLesen, OnlyTheTestHostPointsTheDownloadElsewhere) {
  const std::vector<std::string> argumente = {"p", "--ffmpeg-ca", "/x/ca.pem", "--ffmpeg-adresse",
                                              "https://127.0.0.1:1/a/b.tar.xz"};
  const auto quelle = ladequelle_lesen(argumente);
  ASSERT_TRUE(quelle.ok()) << quelle.fehler();
  EXPECT_EQ(quelle.wert().adresse, "https://127.0.0.1:1/a/b.tar.xz");
  EXPECT_EQ(quelle.wert().ca, fs::path("/x/ca.pem"));
  // Without the two options the built-in address applies and no certificate file is set; the
  // window program is compared with this result below.
  const auto fest = ladequelle_lesen({"p"});
  ASSERT_TRUE(fest.ok());
  EXPECT_EQ(fest.wert().adresse,
            "https://github.com/BtbN/FFmpeg-Builds/releases/download/latest/"
            "ffmpeg-master-latest-linux64-gpl.tar.xz");
  EXPECT_EQ(fest.wert().ca, std::nullopt);
  EXPECT_EQ(ladequelle_lesen({"p", "--ffmpeg-ca"}).fehler(), "missing value after --ffmpeg-ca");
  EXPECT_FALSE(ladequelle_lesen({"p", "--ffmpeg-adresse"}).ok());
  // The window program's application takes the same arguments and ignores them.
  const Anwendung fenster(argumente, [](const std::string&, const std::string&) {});
  EXPECT_EQ(fenster.ladequelle().adresse, fest.wert().adresse);
  EXPECT_EQ(fenster.ladequelle().ca, std::nullopt);
}

}  // namespace
}  // namespace zarvik
