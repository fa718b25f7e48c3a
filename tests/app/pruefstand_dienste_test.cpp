// The test host's side of the shell services over real HTTP: local files through the scope with
// byte ranges, the shell operations answered from queued answers and recorded, and the drop and
// close events that tests play.

#include <gtest/gtest.h>
#include <httplib.h>

#include "bereichsfaelle.h"
#include "ereignisleser.h"
#include "hilfen.h"
#include "pruefstandprozess.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Ereignisleser;
using test::Pruefstandprozess;

// Every byte written as percent escape, so the test says exactly what the host decodes.
std::string prozentkodiert(const std::string& text) {
  static constexpr char ziffern[] = "0123456789ABCDEF";
  std::string aus;
  // Unsigned matters: where char is signed, a byte such as 0xC3 would be negative and the shift
  // below would give a negative index. As unsigned it gives 12 and 3, hence `%C3`.
  for (const unsigned char c : text) {
    // Letters, digits, slash, hyphen and underscore stay as they are. The dot does not, so
    // `neu-1.mp4` becomes `neu-1%2Emp4` and `..` becomes `%2E%2E`.
    const bool frei = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '-' || c == '_';
    if (frei) {
      aus += static_cast<char>(c);
    } else {
      aus += '%';
      aus += ziffern[c >> 4];
      aus += ziffern[c & 0x0F];
    }
  }
  return aus;
}

// Starts the host and lays out files inside and outside the served folder. The paths are valid
// only after SetUp, and each test asks through `holen` or builds the request itself when the key
// has to travel another way.
class Dateien : public Pruefstandprozess {
 protected:
  fs::path arbeit;
  fs::path vorschau;
  std::string inhalt;  // of vorschau/neu-1.mp4: 1000 bytes, each its own

  void SetUp() override {
    starten();
    arbeit = o / "daten/de.talvorinsketmarude.zarvik";
    vorschau = arbeit / "vorschau";
    // The byte at offset i is 'a' + i % 26, so offset 27 holds 'b'. A range shifted by fewer than
    // 26 bytes therefore returns different content and is noticed.
    for (int i = 0; i < 1000; ++i) inhalt.push_back(static_cast<char>('a' + i % 26));
    // Made after the start, which empties the temporary folders.
    test::datei_schreiben(vorschau / "neu-1.mp4", inhalt);
    test::datei_schreiben(vorschau / "j1/tief/original-1.mkv", "mkv");
    test::datei_schreiben(arbeit / "proben/j1/probe-0.mkv", "probe");
    test::datei_schreiben(o / "vorschau2/neu.mp4", "daneben");
    test::datei_schreiben(o / "geheim.txt", "geheim");
    // The two links are a pair: one lies inside and points out, the other lies outside and points
    // in. The first must get 404 and the second 200, so the resolved target decides, not the place
    // of the link.
    fs::create_symlink(o / "geheim.txt", vorschau / "link-nach-aussen.mp4");
    fs::create_symlink(vorschau / "neu-1.mp4", o / "link-nach-innen.mp4");
  }

  // The headers are taken by value, so the key can be added without touching the caller's set.
  // `abfrage` goes into the URL unchanged and must already be encoded.
  httplib::Result holen(const std::string& abfrage, httplib::Headers kopf = {}) const {
    kopf.emplace("Authorization", "Bearer " + schluessel);
    return client().Get(("/datei" + abfrage).c_str(), kopf);
  }
};

TEST_F(Dateien, OnlyFilesBelowVorschauAreServed) {
  struct Fall {
    std::string abfrage;
    int status;
    std::string inhalt = {};
    std::string mime = {};
  };
  const std::string v = vorschau.string();
  // Dots are allowed as long as the result stays inside: `/j1/../neu-1.mp4` gets 200. `%252e%252e`
  // decoded once is a literal name that does not exist, and decoded twice it would climb out; both
  // must end in 404. With `%00.txt`, a path cut at the NUL would name an existing file. Refused
  // and missing paths get the same status, so the reply does not tell them apart.
  const Fall faelle[] = {
      {"?pfad=" + prozentkodiert(v + "/neu-1.mp4"), 200, inhalt, "video/mp4"},
      {"?pfad=" + prozentkodiert(v + "/j1/tief/original-1.mkv"), 200, "mkv", "video/x-matroska"},
      {"?pfad=" + prozentkodiert((o / "link-nach-innen.mp4").string()), 200, inhalt, "video/mp4"},
      {"?pfad=" + prozentkodiert(v + "/j1/../neu-1.mp4"), 200, inhalt, "video/mp4"},
      {"?pfad=" + prozentkodiert(v + "/../proben/j1/probe-0.mkv"), 404},
      // The dots themselves percent-encoded, and once more.
      {"?pfad=" + v + "/%2e%2e/proben/j1/probe-0.mkv", 404},
      {"?pfad=" + v + "/%252e%252e/proben/j1/probe-0.mkv", 404},
      {"?pfad=" + prozentkodiert((arbeit / "proben/j1/probe-0.mkv").string()), 404},
      {"?pfad=" + prozentkodiert((o / "vorschau2/neu.mp4").string()), 404},
      {"?pfad=" + prozentkodiert(v + "/link-nach-aussen.mp4"), 404},
      {"?pfad=" + prozentkodiert(v), 404},
      {"?pfad=" + prozentkodiert(v + "/j1"), 404},
      {"?pfad=" + prozentkodiert(v + "/fehlt.mp4"), 404},
      {"?pfad=" + prozentkodiert(v + "/neu-1.mp4") + "%00.txt", 404},
      {"?pfad=vorschau/neu-1.mp4", 404},
      {"?pfad=", 404},
      {"", 404},
  };
  for (const Fall& f : faelle) {
    auto r = holen(f.abfrage);
    // The result is empty when no response came, and the lines below dereference it.
    ASSERT_TRUE(r) << f.abfrage;
    EXPECT_EQ(r->status, f.status) << f.abfrage;
    // Refusals have no expected body or type in the table; their empty defaults must not be
    // compared.
    if (f.status != 200) continue;
    EXPECT_EQ(r->body, f.inhalt) << f.abfrage;
    EXPECT_EQ(r->get_header_value("Content-Type"), f.mime) << f.abfrage;
    EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes") << f.abfrage;
  }
}

TEST_F(Dateien, TheKeyIsNeededAndTheCookieDoesNotCount) {
  const std::string pfad = "/datei?pfad=" + prozentkodiert((vorschau / "neu-1.mp4").string());
  auto c = client();
  EXPECT_EQ(c.Get(pfad.c_str())->status, 403);
  // The cookie holds the right key under the name for this port, so the 403 can only be due to
  // where the key is carried. As a query parameter, below, the same key is enough without any
  // header.
  EXPECT_EQ(
      c.Get(pfad.c_str(), {{"Cookie", "schluessel-" + std::to_string(port) + "=" + schluessel}})
          ->status,
      403);
  EXPECT_EQ(c.Get((pfad + "&schluessel=" + schluessel).c_str())->status, 200);
}

TEST_F(Dateien, RangesLetAPlayerSeekAndOddOnesGetWhatHttpSays) {
  const std::string abfrage = "?pfad=" + prozentkodiert((vorschau / "neu-1.mp4").string());
  // The shared range cases supply the headers and compare with `inhalt`; the lambda turns each set
  // of headers into a request for this file.
  test::bereiche_pruefen([&](const httplib::Headers& kopf) { return holen(abfrage, kopf); },
                         inhalt);
  // HEAD tells the size without the bytes.
  auto kopf = client().Head(("/datei" + abfrage + "&schluessel=" + schluessel).c_str());
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->status, 200);
  EXPECT_EQ(kopf->get_header_value("Content-Length"), "1000");
  EXPECT_EQ(kopf->body, "");
}

TEST_F(Pruefstandprozess, ShellOperationsAnswerFromQueuedAnswersAndAreRecorded) {
  // English is chosen because the refusal of the `file:` link below is compared in that language.
  starten({"--lang", "en"});
  auto c = client();
  // Returns -1 when there was no response, so the comparison fails instead of dereferencing an
  // empty result.
  const auto vorgeben = [&](const std::string& koerper) {
    auto r = c.Post("/attrappe/dialog", mit_schluessel(), koerper, "application/json");
    return r ? r->status : -1;
  };
  ASSERT_EQ(vorgeben(R"({"antworten":[["/v/a.mp4","/v/B.MKV"],"/v/c.mp4",null,true]})"), 204);
  // This adds to the queue and does not replace it: the error is used up only after the four
  // answers posted before. The two refused bodies that follow must leave the queue alone, or the
  // cases below would get the wrong answers.
  ASSERT_EQ(vorgeben(R"({"antworten":[{"fehler":"kein Dateimanager"}]})"), 204);
  EXPECT_EQ(vorgeben(R"({"antworten":"/v/a.mp4"})"), 400);
  EXPECT_EQ(vorgeben("kaputt"), 400);

  struct Fall {
    std::string name;
    std::string argumente;
    int status;
    std::string antwort;
  };
  // The order of the cases matters, since each dialog or reveal takes the next queued answer,
  // whatever its kind: the list, the single path, null, true, then the error, which becomes a 422
  // with its text as the body. `dialog.mitteilung` takes none, so `true` is still there for the
  // question after it.
  const Fall faelle[] = {
      {"dialog.oeffnen", R"({"titel":"Videos auswählen","mehrere":true})", 200,
       R"(["/v/a.mp4","/v/B.MKV"])"},
      {"dialog.oeffnen", "{}", 200, R"("/v/c.mp4")"},
      {"dialog.oeffnen", R"({"ordner":true})", 200, "null"},
      {"dialog.mitteilung", R"({"text":"Hallo"})", 200, "null"},  // takes no answer
      {"dialog.frage", R"({"text":"Trotzdem schließen?"})", 200, "true"},
      {"oeffner.imOrdnerZeigen", R"({"pfad":"/v/a.mp4"})", 422, "kein Dateimanager"},
      // Nothing queued any more: the dialogs are cancelled, the reveal succeeds.
      {"dialog.frage", R"({"text":"Noch einmal?"})", 200, "false"},
      {"dialog.oeffnen", "{}", 200, "null"},
      {"oeffner.imOrdnerZeigen", R"({"pfad":"/v/a.mp4"})", 200, "null"},
      {"oeffner.verweisOeffnen", R"({"adresse":"HTTPS://example.org/"})", 200, "null"},
      {"oeffner.verweisOeffnen", R"({"adresse":"file:///etc/passwd"})", 422,
       "Only mailto, tel, http and https links can be opened."},
      {"fenster.vollbild", R"({"an":true})", 200, "null"},
      {"fenster.maximierenUmschalten", "", 200, "null"},
      {"dialog.frage", R"({"titel":"T"})", 422,
       "invalid args `text` for command `dialog.frage`: missing field `text`"},
      {"dialog.schliessen", "{}", 404, "unknown shell operation `dialog.schliessen`"},
      {"fenster.vollbild", "{kaputt", 400, "the body is not JSON"},
  };
  std::string namen;
  for (const Fall& f : faelle) {
    auto r =
        c.Post(("/dienst/" + f.name).c_str(), mit_schluessel(), f.argumente, "application/json");
    ASSERT_TRUE(r) << f.name;
    EXPECT_EQ(r->status, f.status) << f.name << " " << f.argumente;
    EXPECT_EQ(r->body, f.antwort) << f.name << " " << f.argumente;
  }
  auto aufrufe = c.Get("/attrappe/aufrufe", mit_schluessel());
  ASSERT_TRUE(aufrufe);
  EXPECT_EQ(aufrufe->get_header_value("Content-Type"), "application/json");
  const Json liste = Json::parse(aufrufe->body);
  // Every call the shell knows is recorded, refused ones too; unknown names and bodies that are
  // no JSON never reach it.
  ASSERT_EQ(liste.size(), std::size(faelle) - 2) << aufrufe->body;
  // The indexes line up only because the two unrecorded cases come last: of 16 cases the first 14
  // are in the list. A new case that is recorded must go before them.
  for (std::size_t i = 0; i < liste.size(); ++i) {
    EXPECT_EQ(liste[i]["name"], faelle[i].name) << i;
    // An empty request body counts as an empty object; parsing the empty text here would fail.
    const Json erwartet =
        faelle[i].argumente.empty() ? Json::object() : Json::parse(faelle[i].argumente);
    EXPECT_EQ(liste[i]["args"], erwartet) << i;
  }
  // Checked on the raw text, because the comparisons by key above do not show that `name` is
  // written before `args`.
  EXPECT_TRUE(aufrufe->body.starts_with(R"([{"name":"dialog.oeffnen","args":{)")) << aufrufe->body;
  EXPECT_EQ(c.Get("/attrappe/aufrufe")->status, 403);
  EXPECT_EQ(c.Post("/attrappe/dialog", R"({"antworten":[]})", "application/json")->status, 403);
}

TEST_F(Pruefstandprozess, PlayedDropsReachThePageAsEnterOverAndDrop) {
  starten();
  Ereignisleser leser(port, schluessel);
  // The first blank comment of the stream shows that the reader is connected. Without this wait
  // the drop could be played before anyone listens.
  ASSERT_NE(leser.warten_auf(":\n\n").find(":\n\n"), std::string::npos);
  auto r = client().Post("/attrappe/ablage", mit_schluessel(),
                         R"({"pfade":["/v/a.mp4","/v/Ü b.MKV"]})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 204);
  const std::string strom = leser.warten_auf("\"drop\"");
  // One post becomes three numbered events, and only the last carries the paths; `enter` and
  // `over` arrive with an empty list.
  EXPECT_NE(strom.find("id: 1\nevent: huelle:ablage\ndata: {\"art\":\"enter\",\"pfade\":[]}\n\n"
                       "id: 2\nevent: huelle:ablage\ndata: {\"art\":\"over\",\"pfade\":[]}\n\n"
                       "id: 3\nevent: huelle:ablage\ndata: {\"art\":\"drop\",\"pfade\":[\"/v/"
                       "a.mp4\",\"/v/Ü b.MKV\"]}\n\n"),
            std::string::npos)
      << strom;
  // The three bodies are a bare string instead of a list, a list with a number in it, and an
  // object without `pfade`.
  for (const char* falsch : {R"({"pfade":"/v/a.mp4"})", R"({"pfade":[1]})", "{}"})
    EXPECT_EQ(
        client().Post("/attrappe/ablage", mit_schluessel(), falsch, "application/json")->status,
        400)
        << falsch;
}

TEST_F(Pruefstandprozess, ACloseRequestGoesToThePageOnlyWhileItHoldsIt) {
  starten();
  Ereignisleser leser(port, schluessel);
  leser.warten_auf(":\n\n");
  auto c = client();
  ASSERT_EQ(c.Post("/dienst/fenster.schliessenAbfangen", mit_schluessel(), R"({"an":true})",
                   "application/json")
                ->status,
            200);
  // The 204 only says that the request was played. Whether the window goes is decided by the hold
  // set just before, so the event and the still running host are checked separately.
  ASSERT_EQ(c.Post("/attrappe/schliessen", mit_schluessel(), "", "text/plain")->status, 204);
  EXPECT_NE(leser.warten_auf("huelle:schliessen").find("event: huelle:schliessen\ndata: null\n\n"),
            std::string::npos);
  // The host is still there; the page then destroys the window itself.
  EXPECT_EQ(rufen("vorgaben", "{}")->status, 200);
  ASSERT_EQ(c.Post("/dienst/fenster.zerstoeren", mit_schluessel(), "", "application/json")->status,
            200);
  // Returns the host's exit code once it has ended; destroying the window must lead to a normal
  // exit with 0.
  EXPECT_EQ(host->warten(), 0);

  // Without the page holding it, the request destroys the window.
  starten();
  // A new client() instead of `c`, which was made for the first host. Nothing has asked this
  // second host to hold the close request, so the same post now ends it.
  ASSERT_EQ(client().Post("/attrappe/schliessen", mit_schluessel(), "", "text/plain")->status, 204);
  EXPECT_EQ(host->warten(), 0);
}

}  // namespace
}  // namespace zarvik
