// The command protocol through an in-process shell: name matching, argument errors, the small
// commands and the background frame.

#include <gtest/gtest.h>

#include <condition_variable>
#include <latch>
#include <stdexcept>
#include <thread>

#include "app/src/ereignisse.h"
#include "app/src/fenster_ereignis.h"
#include "app/src/verteilen.h"
#include "app/src/zustand.h"
#include "huellen_double.h"
#include "kern/sprache.h"

namespace zarvik {
namespace {

using test::Huellendouble;

// The flag is process-wide; every test leaves it German.
class Protokoll : public ::testing::Test {
 protected:
  // GoogleTest calls this even when an ASSERT has ended the test body early, so a test that stops
  // while the flag is English cannot change the texts the next one expects.
  void TearDown() override { englisch_setzen(false); }
};

TEST_F(Protokoll, NamesMatchOnlyByteForByte) {
  struct Fall {
    // A std::string rather than a char pointer, so that the last case keeps its NUL: built with an
    // explicit length of 9, it is `vorgaben` plus one zero byte and must not match. Cut at the NUL
    // it would be the known name.
    std::string name;
    bool bekannt;
  };
  // The refused names fail in two ways. `plane` (5 bytes) and `ton_vorschlagx` (14 bytes) lie
  // outside the length bounds tested below, while `sprache ` (8 bytes) and `sprach` (6 bytes) have
  // an allowed length and must fail in the comparison itself.
  const Fall faelle[] = {
      {"sprache", true},
      {"vorgaben", true},
      {"abspielen", true},
      {"Sprache", false},
      {"SPRACHE", false},
      {"sprache ", false},
      {" sprache", false},
      {"sprach", false},
      {"sprachee", false},
      {"plane", false},
      {"ton_vorschlagx", false},
      {"", false},
      {std::string("vorgaben\0", 9), false},
  };
  Huellendouble huelle;
  for (const Fall& f : faelle) {
    const auto e = huelle.rufen(f.name, Json::object());
    // Only recognition is checked. A known name may still answer with an error here, as `sprache`
    // does for an empty object because `englisch` is missing.
    EXPECT_EQ(e.bekannt, f.bekannt) << "`" << f.name << "`";
  }
}

TEST_F(Protokoll, NameLengthsOutsideSixToThirteenAreNeverLookedUp) {
  // A table whose names are 5 and 14 bytes long: the length rule alone refuses them.
  static constexpr Kommando tabelle[] = {
      {"fuenf", Ausfuehrung::sofort,
       [](Anwendung&, const Parameter&) -> Rueckgabe { return std::string("1"); }},
      {"vierzehn_bytes", Ausfuehrung::sofort,
       [](Anwendung&, const Parameter&) -> Rueckgabe { return std::string("2"); }},
      {"sechss", Ausfuehrung::sofort,
       [](Anwendung&, const Parameter&) -> Rueckgabe { return std::string("3"); }},
      {"dreizehnbytes", Ausfuehrung::sofort,
       [](Anwendung&, const Parameter&) -> Rueckgabe { return std::string("4"); }},
  };
  EXPECT_EQ(kommando_finden(tabelle, "fuenf"), nullptr);
  EXPECT_EQ(kommando_finden(tabelle, "vierzehn_bytes"), nullptr);
  // The result points into the table that was passed in, not to a copy, so the test compares
  // addresses. It stays usable only as long as that table lives.
  EXPECT_EQ(kommando_finden(tabelle, "sechss"), &tabelle[2]);
  EXPECT_EQ(kommando_finden(tabelle, "dreizehnbytes"), &tabelle[3]);
}

TEST_F(Protokoll, SpracheSetsTheFlagAndRepliesNull) {
  Huellendouble huelle;
  auto e = huelle.rufen("sprache", {{"englisch", true}});
  ASSERT_TRUE(e.rueckgabe.ok()) << e.rueckgabe.fehler();
  EXPECT_EQ(e.rueckgabe.wert(), "null");
  EXPECT_TRUE(ist_englisch());
  // The second call shows that the command can also clear the flag, not just set it.
  e = huelle.rufen("sprache", {{"englisch", false}});
  EXPECT_FALSE(ist_englisch());
}

TEST_F(Protokoll, SpracheWithAnythingButABooleanKeepsTheFlag) {
  struct Fall {
    Json argumente;
    const char* fehler;
  };
  // The last case is no map at all, yet its message still names `englisch`, the field that was
  // being read. Leaving the field out and giving it as null are different errors for a required
  // argument.
  const Fall faelle[] = {
      {{{"englisch", "ja"}},
       "invalid args `englisch` for command `sprache`: invalid type: string \"ja\", expected a "
       "boolean"},
      {{{"englisch", 1}},
       "invalid args `englisch` for command `sprache`: invalid type: integer `1`, expected a "
       "boolean"},
      {{{"englisch", nullptr}},
       "invalid args `englisch` for command `sprache`: invalid type: null, expected a boolean"},
      {Json::object(), "invalid args `englisch` for command `sprache`: missing field `englisch`"},
      {Json::array({true}),
       "invalid args `englisch` for command `sprache`: invalid type: sequence, expected a map"},
  };
  Huellendouble huelle;
  // Both starting values are needed: if a refused call reset the flag to false, a run that starts
  // from false would not notice. The expected texts are the same in both rounds, so these errors
  // do not follow the language flag.
  for (bool vorher : {false, true}) {
    for (const Fall& f : faelle) {
      // Set again before each case, so that a case that did change the flag cannot distort the
      // next one.
      englisch_setzen(vorher);
      const auto e = huelle.rufen("sprache", f.argumente);
      ASSERT_FALSE(e.rueckgabe.ok()) << f.argumente;
      EXPECT_EQ(e.rueckgabe.fehler(), f.fehler);
      EXPECT_EQ(ist_englisch(), vorher) << f.argumente;
      EXPECT_EQ(e.antworten, 1);
    }
  }
}

TEST_F(Protokoll, VorgabenFromTheStartOptions) {
  struct Fall {
    std::vector<std::string> argumente;
    const char* antwort;
  };
  // Values are matched without regard to case and come back in lower case (`DARK` gives `dark`),
  // but option names are not: `--LANG` is ignored. An unknown value, an option at the end without
  // a value and the `--theme=dark` spelling all leave null. The replies are compared as text, so
  // `theme` must come before `lang` whatever the order on the command line.
  const Fall faelle[] = {
      {{"zarvik", "--theme", "DARK", "--lang", "EN"}, R"({"theme":"dark","lang":"en"})"},
      {{"zarvik"}, R"({"theme":null,"lang":null})"},
      {{"zarvik", "--lang", "De", "--theme", "light"}, R"({"theme":"light","lang":"de"})"},
      {{"zarvik", "--theme", "blau", "--lang"}, R"({"theme":null,"lang":null})"},
      {{"zarvik", "--theme=dark", "--LANG", "en"}, R"({"theme":null,"lang":null})"},
  };
  for (const Fall& f : faelle) {
    // The start options go in through the constructor, so each case needs a shell of its own.
    Huellendouble huelle(f.argumente);
    const auto e = huelle.rufen("vorgaben", Json::object());
    ASSERT_TRUE(e.rueckgabe.ok()) << e.rueckgabe.fehler();
    EXPECT_EQ(e.rueckgabe.wert(), f.antwort);
  }
}

TEST_F(Protokoll, WerkzeugHolenCopiesTheCacheOrFailsWithTheTextOfTheMoment) {
  Zustand z;
  auto r = werkzeug_holen(z);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.fehler(), "ffmpeg fehlt noch.");
  englisch_setzen(true);
  // The cache is still empty and only the flag has changed: the text is chosen when the error is
  // made.
  EXPECT_EQ(werkzeug_holen(z).fehler(), "ffmpeg is still missing.");

  Werkzeug w;
  w.ffmpeg = "/opt/ffmpeg/bin/ffmpeg";
  w.ffprobe = "/opt/ffmpeg/bin/ffprobe";
  w.version = "7.1";
  w.kann.x264 = true;
  // `mit` hands the function a reference to the optional, so assigning here and resetting below
  // change the shared state itself, not a copy of it.
  z.werkzeug.mit([&](std::optional<Werkzeug>& cache) { cache = w; });
  r = werkzeug_holen(z);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.wert(), w);
  // The copy stays as it was when a later probe replaces the cache.
  z.werkzeug.mit([](std::optional<Werkzeug>& cache) { cache.reset(); });
  EXPECT_EQ(r.wert().version, "7.1");
  EXPECT_FALSE(werkzeug_holen(z).ok());
}

// Stand-in background commands under the protocol's names, for the frame alone.
Rueckgabe pfad_lesen(Anwendung&, const Parameter& parameter) {
  // There is no error branch: when `pfad` is missing or no string, `lesen` does not return a value
  // and the caller receives the `invalid args` text. The reply must be JSON, hence the added
  // quotes; the path used below contains nothing that would need escaping.
  return "\"" + parameter.lesen("pfad", lesen::text) + "\"";
}
Rueckgabe wirft(Anwendung&, const Parameter&) {
  // A standard exception, whose what() text must appear in the answer.
  throw std::runtime_error("Platte voll");
}
Rueckgabe wirft_anderes(Anwendung&, const Parameter&) {
  // An int has no what(), so this reaches the branch that can only report an unknown exception.
  throw 42;
}
Rueckgabe breite_lesen(Anwendung&, const Parameter& parameter) {
  // An empty optional stands for both an absent and a null `breite`. A value that is present but
  // does not fit u32 is still an error and never becomes none.
  const auto breite = parameter.optional("breite", lesen::u32);
  return breite ? std::to_string(*breite) : std::string("null");
}

// `wirft` appears twice, once as a background and once as an immediate command, so the same
// exception is tested on both ways of running.
constexpr Kommando hintergrund_tabelle[] = {
    {"analysieren", Ausfuehrung::hintergrund, pfad_lesen},
    {"kodieren", Ausfuehrung::hintergrund, wirft},
    {"vorschau", Ausfuehrung::hintergrund, wirft_anderes},
    {"standbild", Ausfuehrung::hintergrund, breite_lesen},
    {"planen", Ausfuehrung::sofort, wirft},
};

TEST_F(Protokoll, ArgumentErrorOfABackgroundCommandIsTheSameAsOfAnImmediateOne) {
  Huellendouble huelle({"zarvik"}, hintergrund_tabelle);
  auto e = huelle.rufen("analysieren", Json::object());
  ASSERT_FALSE(e.rueckgabe.ok());
  EXPECT_EQ(e.rueckgabe.fehler(),
            "invalid args `pfad` for command `analysieren`: missing field `pfad`");
  EXPECT_EQ(e.antworten, 1);
  e = huelle.rufen("analysieren", {{"pfad", 7}});
  EXPECT_EQ(e.rueckgabe.fehler(),
            "invalid args `pfad` for command `analysieren`: invalid type: integer `7`, expected a "
            "string");
  e = huelle.rufen("analysieren", {{"pfad", "/v/a.mkv"}});
  ASSERT_TRUE(e.rueckgabe.ok());
  EXPECT_EQ(e.rueckgabe.wert(), "\"/v/a.mkv\"");
  // The count belongs to one call, not to the shell: it is 1 again on the third call.
  EXPECT_EQ(e.antworten, 1);
}

TEST_F(Protokoll, OptionalArgumentsTakeAbsenceAndNullAsNone) {
  Huellendouble huelle({"zarvik"}, hintergrund_tabelle);
  EXPECT_EQ(huelle.rufen("standbild", Json::object()).rueckgabe.wert(), "null");
  EXPECT_EQ(huelle.rufen("standbild", {{"breite", nullptr}}).rueckgabe.wert(), "null");
  EXPECT_EQ(huelle.rufen("standbild", {{"breite", 192}}).rueckgabe.wert(), "192");
  // An integer of the wrong range is reported as an invalid value, whereas a wrong kind of JSON
  // value, such as 7 for a string, is an invalid type.
  EXPECT_EQ(huelle.rufen("standbild", {{"breite", -1}}).rueckgabe.fehler(),
            "invalid args `breite` for command `standbild`: invalid value: integer `-1`, expected "
            "u32");
}

TEST_F(Protokoll, AnEscapingExceptionIsAnsweredOnceWithItsDescription) {
  Huellendouble huelle({"zarvik"}, hintergrund_tabelle);
  struct Fall {
    const char* name;
    const char* fehler;
  };
  const Fall faelle[] = {
      {"kodieren", "command `kodieren` failed: Platte voll"},
      {"vorschau", "command `vorschau` failed: unknown exception"},
      {"planen", "command `planen` failed: Platte voll"},
  };
  for (const Fall& f : faelle) {
    const auto e = huelle.rufen(f.name, Json::object());
    ASSERT_FALSE(e.rueckgabe.ok());
    EXPECT_EQ(e.rueckgabe.fehler(), f.fehler);
    // An Antwort that is destroyed unanswered sends an error by itself (see the next test), so the
    // count shows that the exception's answer is not followed by a second one.
    EXPECT_EQ(e.antworten, 1) << f.name;
  }
}

TEST_F(Protokoll, AnAntwortThatGoesUnansweredAnswersWithAnError) {
  int antworten = 0;
  std::string text;
  {
    Antwort a([&](Rueckgabe r) {
      ++antworten;
      text = r.fehler();
    });
    // Both objects end at the closing brace. The moved-from `a` must stay silent and only `b` may
    // answer; if both did, the count would be 2.
    Antwort b = std::move(a);
  }
  EXPECT_EQ(antworten, 1);
  EXPECT_EQ(text, "the command ended without an answer");
}

TEST_F(Protokoll, BackgroundCommandsRunSideBySide) {
  // Every task waits until all have started: only a pool that grows lets them all run.
  constexpr int anzahl = 12;
  // Static because the lambda in the table captures nothing and can reach only objects with static
  // storage. With a fixed pool of, say, 8 threads, 8 tasks would wait here for good and the other
  // 4 would never start.
  static std::latch alle_da(anzahl);
  static constexpr Kommando tabelle[] = {
      {"standbild", Ausfuehrung::hintergrund, [](Anwendung&, const Parameter&) -> Rueckgabe {
         alle_da.arrive_and_wait();
         return std::string("null");
       }}};
  // These three are declared before `app` and so are destroyed after it; the answer callbacks
  // refer to them.
  std::mutex m;
  std::condition_variable cv;
  int fertig = 0;
  Anwendung app({"zarvik"}, [](const std::string&, const std::string&) {});
  for (int i = 0; i < anzahl; ++i) {
    Aufruf aufruf{"standbild", Json::object(), Antwort([&](Rueckgabe r) {
                    EXPECT_TRUE(r.ok());
                    std::lock_guard sperre(m);
                    ++fertig;
                    // Notified while the lock is held, so the waiting test cannot return and
                    // destroy `cv` before this call is done with it.
                    cv.notify_all();
                  })};
    // True means the call was accepted, not that the command has finished: the first eleven cannot
    // finish before the twelfth has started. Completion is counted in `fertig`.
    ASSERT_TRUE(aufruf_verteilen(app, tabelle, aufruf));
  }
  // The predicate is tested under the lock before any sleep, so answers that arrived during the
  // loop are not missed.
  std::unique_lock sperre(m);
  // A generous bound only so a broken pool fails instead of hanging.
  EXPECT_TRUE(cv.wait_for(sperre, std::chrono::seconds(60), [&] { return fertig == anzahl; }));
}

TEST_F(Protokoll, TheExitWaitsForEveryRunningBackgroundCommand) {
  static std::mutex m;
  static std::condition_variable cv;
  static bool losgelassen = false;
  static bool zurueck = false;
  // Starts as true, the failing value, so the test also fails when the command never runs.
  static bool zurueck_als_es_endete = true;
  static constexpr Kommando tabelle[] = {
      {"kodieren", Ausfuehrung::hintergrund, [](Anwendung&, const Parameter&) -> Rueckgabe {
         std::unique_lock sperre(m);
         cv.wait(sperre, [] { return losgelassen; });
         // Read under the same mutex that guards the write in `ende`: true here would mean that
         // the wait had returned while this command was still running.
         zurueck_als_es_endete = zurueck;
         return std::string("null");
       }}};
  bool beantwortet = false;
  Anwendung app({"zarvik"}, [](const std::string&, const std::string&) {});
  Aufruf aufruf{"kodieren", Json::object(), Antwort([&](Rueckgabe) { beantwortet = true; })};
  ASSERT_TRUE(aufruf_verteilen(app, tabelle, aufruf));
  fenster_ereignis(app, FensterEreignis::zerstoert);
  // The wait needs its own thread, because this one still has to release the command; waiting here
  // would block forever.
  std::thread ende([&] {
    app.hintergrund().abwarten();
    std::lock_guard sperre(m);
    zurueck = true;
  });
  {
    std::lock_guard sperre(m);
    losgelassen = true;
  }
  cv.notify_all();
  ende.join();
  // Read only after the join. The wait must therefore cover the delivery of the answer, not just
  // the command function.
  EXPECT_TRUE(beantwortet);
  EXPECT_FALSE(zurueck_als_es_endete);
}

TEST_F(Protokoll, OnlyTheDestroyedWindowMarksTheJobsForCancelling) {
  Anwendung app({"zarvik"}, [](const std::string&, const std::string&) {});
  const auto markiert = [&] { return app.zustand().laeufe.alle_abgebrochen(); };
  fenster_ereignis(app, FensterEreignis::schliessen_angefragt);
  EXPECT_FALSE(markiert());
  // Same `app` as before, so the mark changes from false to true through this event alone.
  fenster_ereignis(app, FensterEreignis::zerstoert);
  EXPECT_TRUE(markiert());
}

TEST_F(Protokoll, ProgressEventsCarryIdAndProgressInOrder) {
  Huellendouble huelle;
  Fortschritt f;
  f.anteil = 0.5;
  f.sek = 30.0;
  f.bytes = 1234567;
  f.tempo = 1.25;
  f.fps = 59.94;
  f.restSek = 24.0;
  ASSERT_TRUE(fortschritt_senden(huelle.app, "fortschritt", "j1", f).ok());
  // JSON has no NaN or infinity, so both must arrive as null while the other fields keep their
  // values.
  f.anteil = std::numeric_limits<double>::quiet_NaN();
  f.restSek = std::numeric_limits<double>::infinity();
  ASSERT_TRUE(fortschritt_senden(huelle.app, "vorschau", "j1-v", f).ok());
  // An event name with a space and an empty one are refused, and the count of 2 below shows that
  // neither was passed on.
  EXPECT_FALSE(fortschritt_senden(huelle.app, "fort schritt", "j1", f).ok());
  EXPECT_FALSE(ereignis_senden(huelle.app, "", "null").ok());

  const auto ereignisse = huelle.ereignisse();
  ASSERT_EQ(ereignisse.size(), 2u);
  EXPECT_EQ(ereignisse[0].first, "fortschritt");
  EXPECT_EQ(
      ereignisse[0].second,
      R"({"id":"j1","f":{"anteil":0.5,"sek":30.0,"bytes":1234567,"tempo":1.25,"fps":59.94,"restSek":24.0}})");
  EXPECT_EQ(ereignisse[1].first, "vorschau");
  EXPECT_EQ(
      ereignisse[1].second,
      R"({"id":"j1-v","f":{"anteil":null,"sek":30.0,"bytes":1234567,"tempo":1.25,"fps":59.94,"restSek":null}})");
}

}  // namespace
}  // namespace zarvik
