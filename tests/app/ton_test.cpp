// The loudness commands: ton_messen in-process and through the test host with Debian's ffmpeg on
// a generated three-track video, then ton_vorschlag and ton_bericht on its measurements;
// cancelling and the window's end in the middle; refusals before anything starts.

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>

#include "ereignisleser.h"
#include "hilfen.h"
#include "huellen_double.h"
#include "kern/antworten.h"
#include "kern/sprache.h"
#include "pruefstandprozess.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;

const fs::path kennung = "de.talvorinsketmarude.zarvik";

// The job's measurement folder in a data folder.
fs::path messordner(const fs::path& daten, const std::string& id) {
  return daten / kennung / "ton" / id;
}

// Calls the commands inside the test process through the window's double. The members are built in
// order, so XDG_DATA_HOME already points into the test's folder when huelle is made.
class TonKommandos : public ::testing::Test {
 protected:
  test::Ordner o;
  test::Umgebungswert daten{"XDG_DATA_HOME", (o / "daten").string()};
  test::Huellendouble huelle;

  // The language belongs to the whole process; a test that stops halfway in English would
  // otherwise pass it on to the next.
  void TearDown() override { englisch_setzen(false); }

  // Not part of the set-up, so that a test can also run without tools. The tools are put straight
  // into the application's state, which spares the commands a search for them.
  void werkzeug_setzen() {
    Werkzeug w;
    w.ffmpeg =
        pruefung::begrenztes_werkzeug(o / "bin", "ffmpeg", 120, pruefung::kodierer_speicher_mb());
    w.ffprobe = "/usr/bin/ffprobe";
    huelle.app.zustand().werkzeug.mit([&](std::optional<Werkzeug>& c) { c = w; });
  }
  test::Ergebnisse rufen(const std::string& name, Json argumente) {
    return huelle.rufen(name, std::move(argumente));
  }
  std::string fehler(const std::string& name, Json argumente) {
    const auto e = rufen(name, std::move(argumente));
    EXPECT_FALSE(e.rueckgabe.ok()) << name << " replied " << e.rueckgabe.wert();
    // After an unexpected reply the empty text makes the caller's comparison fail too, instead of
    // asking a successful result for its error.
    return e.rueckgabe.ok() ? "" : e.rueckgabe.fehler();
  }
  Json antwort(const std::string& name, Json argumente) {
    const auto e = rufen(name, std::move(argumente));
    // The streamed fehler() is evaluated only when the expectation fails, that is, when there is
    // an error to read.
    EXPECT_TRUE(e.rueckgabe.ok()) << name << ": " << e.rueckgabe.fehler();
    return e.rueckgabe.ok() ? Json::parse(e.rueckgabe.wert()) : Json();
  }
  bool nichts_angemeldet() { return huelle.app.zustand().laeufe.anzahl() == 0; }
};

// A video as analysieren would describe it, with the given audio tracks.
Json info_mit(const fs::path& pfad, std::vector<std::uint32_t> nummern) {
  Info info = pruefung::quelle(320, 240, 25, 8);
  info.pfad = pfad.string();
  for (const std::uint32_t nr : nummern) {
    Tonspur spur;
    // nr counts the audio tracks alone, index all streams of the file. With the picture as stream
    // 0, track 2 is stream 3.
    spur.index = nr + 1;
    spur.nr = nr;
    info.ton.push_back(spur);
  }
  return Json::parse(json_text(info));
}

TEST_F(TonKommandos, WithoutToolsNothingHappensEvenWithoutAudio) {
  // An empty track list would be answered without any run, yet the missing tool is reported first.
  // The invalid id below shows the same: the tool is checked before the id.
  const Json ohne_ton = info_mit(fixtur(Fixtur::drei_ton), {});
  EXPECT_EQ(fehler("ton_messen", {{"id", "j1-t"}, {"info", ohne_ton}}), "ffmpeg fehlt noch.");
  englisch_setzen(true);
  EXPECT_EQ(fehler("ton_messen", {{"id", "../x"}, {"info", ohne_ton}}), "ffmpeg is still missing.");
  // Arguments are read before the command itself starts, so a missing id is reported even before
  // the missing tool.
  EXPECT_EQ(fehler("ton_messen", {{"info", ohne_ton}}),
            "invalid args `id` for command `ton_messen`: missing field `id`");
}

TEST_F(TonKommandos, AVideoWithoutAudioGetsTheEmptyListAtOnce) {
  werkzeug_setzen();
  const auto e =
      rufen("ton_messen", {{"id", "j1-t"}, {"info", info_mit(fixtur(Fixtur::drei_ton), {})}});
  ASSERT_TRUE(e.rueckgabe.ok()) << e.rueckgabe.fehler();
  // Compared as raw text: the reply is an empty array and not null.
  EXPECT_EQ(e.rueckgabe.wert(), "[]");
  EXPECT_EQ(e.antworten, 1);
  EXPECT_FALSE(fs::exists(o / "daten" / kennung / "ton"));
  EXPECT_TRUE(huelle.ereignisse().empty());
  EXPECT_TRUE(nichts_angemeldet());
}

TEST_F(TonKommandos, RefusalsComeBeforeAnythingIsRegisteredOrMade) {
  werkzeug_setzen();
  const Json info = info_mit(fixtur(Fixtur::drei_ton), {0});
  // The id becomes a folder name below ton, so separators, dot names, colons and control
  // characters are refused. The length 4 is needed because a plain literal would end at the zero
  // byte and leave the valid id "j1".
  for (const std::string& id :
       std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "j1:t", std::string("j1\0t", 4),
                                "j1\tt", std::string("\x7f")})
    EXPECT_EQ(fehler("ton_messen", {{"id", id}, {"info", info}}), "Ungültige Auftragskennung")
        << id;
  EXPECT_EQ(fehler("ton_messen", {{"id", "j1-t"}, {"info", info_mit("drei-ton.mkv", {0})}}),
            "Kein vollständiger Pfad: drei-ton.mkv");
  // Not even the data folder may exist, so the refusals come before the first folder is made.
  EXPECT_FALSE(fs::exists(o / "daten"));
  EXPECT_TRUE(nichts_angemeldet());
}

TEST_F(TonKommandos, AFailedRunLeavesNeitherFolderNorEntry) {
  pruefung::Wachhund hund(240);
  werkzeug_setzen();
  // The file has no fifth audio track.
  const std::string text =
      fehler("ton_messen", {{"id", "j1-t"}, {"info", info_mit(fixtur(Fixtur::drei_ton), {0, 5})}});
  // These are ffmpeg's own words, so the reason for a failed run has to reach the caller.
  EXPECT_NE(text.find("matches no streams"), std::string::npos) << text;
  EXPECT_EQ(test::ordner_inhalt(o / "daten" / kennung / "ton"), std::vector<std::string>{});
  EXPECT_TRUE(nichts_angemeldet());
}

TEST_F(TonKommandos, ACancelRightAfterTheCallAlwaysReachesIt) {
  pruefung::Wachhund hund(240);
  werkzeug_setzen();
  fs::copy_file(fixtur(Fixtur::drei_ton), o / "drei-ton.mkv");
  const Json info = info_mit(o / "drei-ton.mkv", {0, 1, 2});
  // Several tries, each with a fresh id, because the threads may run in a different order each
  // time.
  for (int versuch = 0; versuch < 5; ++versuch) {
    const std::string id = "j" + std::to_string(versuch) + "-t";
    std::promise<Rueckgabe> gemessen;
    Aufruf messen{"ton_messen", {{"id", id}, {"info", info}}, Antwort([&](Rueckgabe r) {
                    gemessen.set_value(std::move(r));
                  })};
    // Returns while the measurement goes on in the background. The job must therefore be
    // registered before this call returns; otherwise the cancel below would find no entry and the
    // measurement would run to its end.
    ASSERT_TRUE(aufruf_verteilen(huelle.app, kommandos(), messen));
    // At once, on the same thread, as the window hands the page's next call on.
    Aufruf abbrechen{"abbrechen", {{"id", id}}, Antwort([](Rueckgabe) {})};
    ASSERT_TRUE(aufruf_verteilen(huelle.app, kommandos(), abbrechen));
    // Blocks until the measurement has answered, which also keeps the promise alive for the
    // callback that refers to it.
    const Rueckgabe r = gemessen.get_future().get();
    // If the cancel came to nothing, the measured values show up here as the text that differs.
    EXPECT_EQ(r.ok() ? r.wert() : r.fehler(), "abgebrochen") << versuch;
  }
  // The answer alone does not show that the background work is over, so wait for it before looking
  // for leftovers.
  huelle.app.hintergrund().abwarten();
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
  EXPECT_EQ(test::ordner_inhalt(o / "daten" / kennung / "ton"), std::vector<std::string>{});
  EXPECT_TRUE(nichts_angemeldet());
}

TEST_F(TonKommandos, BerichtAndVorschlagReadTheirArgumentsAndAlwaysAnswer) {
  const Json mess = Json::parse(R"([{"nr":0,"integriert":-20.0,"sekunden":[-20.0,-21.0],
    "aktiv":1.0,"spitze":-3.0},{"nr":1,"integriert":-25.0,"sekunden":[-30.0,-30.0],"aktiv":1.0}])");
  // The second entry has no role: rolle may be left out, while nr and db are given.
  const Json pegel = {{{"nr", 0}, {"db", 0}, {"rolle", "mikro"}}, {{"nr", 1}, {"db", 0}}};
  // Distances 10 and 9 in the two speech seconds; track 7 has no measurement.
  const Json bericht =
      antwort("ton_bericht", {{"mess", mess}, {"pegel", pegel}, {"gewaehlt", {0, 1, 7}}});
  // In the first second -20 - (-30) = 10, in the second -21 - (-30) = 9. With these two values
  // abstand is the higher and abstandKnapp the lower.
  EXPECT_EQ(bericht["abstand"], 10.0);
  EXPECT_EQ(bericht["abstandKnapp"], 9.0);
  EXPECT_EQ(bericht["sprechSek"], 2);
  // Powers are added within each second and then averaged: 0.01 + 0.001 = 0.011 and 0.00794 +
  // 0.001 = 0.00894 have the mean 0.00997, which is -20.01 dB. The integriert values do not enter
  // into it; they would give about -18.8.
  EXPECT_NEAR(bericht["gesamt"].get<double>(), -20.01, 0.01);
  EXPECT_EQ(bericht["lautSek"], 0);
  // Nothing chosen, nothing measured: still a report.
  const std::string leer =
      R"({"abstand":null,"abstandKnapp":null,"sprechSek":0,"gesamt":-70.0,"lautSek":0})";
  // Compared as raw text, so the order of the keys, the nulls and the floor of -70.0 are part of
  // the check.
  EXPECT_EQ(rufen("ton_bericht", {{"mess", mess}, {"pegel", pegel}, {"gewaehlt", Json::array()}})
                .rueckgabe.wert(),
            leer);
  EXPECT_EQ(rufen("ton_bericht", {{"mess", Json::array()}, {"pegel", pegel}, {"gewaehlt", {0}}})
                .rueckgabe.wert(),
            leer);
  // Without a microphone the roles come back with the hint, in the language of the moment.
  const Json rollen = {{{"nr", 1}, {"db", 2.5}, {"rolle", "spiel"}}};
  englisch_setzen(true);
  // The total takes in the 2.5 dB on track 1, and track 0, which has no entry in rollen, counts
  // with a gain of 0. The seconds have the powers 0.01178 and 0.00972, with a mean of 0.01075 or
  // -19.686 dB.
  EXPECT_EQ(rufen("ton_vorschlag", {{"mess", mess}, {"rollen", rollen}, {"gewaehlt", {0, 1}}})
                .rueckgabe.wert(),
            R"({"pegel":[{"nr":1,"db":2.5,"rolle":"spiel"}],"bericht":{"abstand":null,)"
            R"("abstandKnapp":null,"sprechSek":0,"gesamt":-19.685947,"lautSek":0},)"
            R"("hinweise":["Mark one track as the microphone first."]})");
  // A gain of 1e30 is no gain: refused where it is read, in the language of the moment.
  EXPECT_EQ(fehler("ton_bericht", {{"mess", mess},
                                   {"pegel", {{{"nr", 1}, {"db", 1e30}, {"rolle", ""}}}},
                                   {"gewaehlt", {0, 1}}}),
            "invalid args `pegel` for command `ton_bericht`: A level must be between -200 and 200 "
            "dB, not 1e+30.");
  // Back to German before the table; the messages about arguments below are still English, as they
  // do not follow the language.
  englisch_setzen(false);

  struct Fall {
    std::string name;
    Json argumente;
    std::string fehler;
  };
  // Each message names the argument at fault and the command. Passing pegel to ton_vorschlag does
  // not stand in for rollen, and a null among the seconds is refused, not read as silence.
  const Fall faelle[] = {
      {"ton_bericht",
       {{"mess", mess}, {"pegel", pegel}},
       "invalid args `gewaehlt` for command `ton_bericht`: missing field `gewaehlt`"},
      {"ton_bericht",
       {{"pegel", pegel}, {"gewaehlt", {0}}},
       "invalid args `mess` for command `ton_bericht`: missing field `mess`"},
      {"ton_vorschlag",
       {{"mess", mess}, {"pegel", pegel}, {"gewaehlt", {0}}},
       "invalid args `rollen` for command `ton_vorschlag`: missing field `rollen`"},
      {"ton_bericht",
       {{"mess", mess}, {"pegel", pegel}, {"gewaehlt", {-1}}},
       "invalid args `gewaehlt` for command `ton_bericht`: invalid value: integer `-1`, expected "
       "u32"},
      {"ton_vorschlag",
       {{"mess", Json::parse(R"([{"nr":0,"integriert":-20,"sekunden":[null],"aktiv":1}])")},
        {"rollen", pegel},
        {"gewaehlt", {0}}},
       "invalid args `mess` for command `ton_vorschlag`: invalid type: null, expected f32"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(fehler(f.name, f.argumente), f.fehler) << f.fehler;
}

// Through the test host, with ffmpeg on PATH under limits noting its process id; while the file
// "langsam" exists, a measurement reads its input at its own pace.
class TonPruefstand : public test::Pruefstandprozess {
 protected:
  const fs::path bin = o / "bin";
  const fs::path langsam = bin / "langsam";
  std::unique_ptr<test::Ereignisleser> ereignisse;

  void SetUp() override {
    // The added shell line puts -re in front of the arguments when the file exists and the call
    // uses the ebur128 filter, so only loudness runs slow down. It is tested at each start of the
    // tool, so a test can switch it on while the host runs.
    pruefung::begrenztes_werkzeug(
        bin, "ffmpeg", 120, pruefung::kodierer_speicher_mb(),
        "[ -e '" + langsam.string() +
            "' ] && case \"$*\" in *ebur128*) set -- -re \"$@\";; esac\n");
    pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024);
    // bin stands first in PATH, so the host finds the limited tools before those in /usr/bin. The
    // macro is needed because an ASSERT inside starten() leaves only that function, not the
    // set-up.
    ASSERT_NO_FATAL_FAILURE(starten({}, {{"PATH", bin.string() + ":/usr/bin:/bin"}}));
    // Only after the start, because port and key of the host are needed to connect.
    ereignisse = std::make_unique<test::Ereignisleser>(port, schluessel);
  }
  void TearDown() override {
    // The host goes first, so its end closes the event stream before the reader is taken down.
    host.reset();
    ereignisse.reset();
  }

  // A slow measurement of a copy of the long clip below the test's folder, started and running.
  std::future<httplib::Result> langsam_messen(const std::string& id) {
    test::datei_schreiben(langsam, "");
    // The copy's path puts the test's folder on ffmpeg's command line, by which nichts_uebrig()
    // can find a process left behind.
    fs::copy_file(fixtur(Fixtur::lang), o / "lang.mkv");
    const Json info = analysiert(o / "lang.mkv");
    // The call blocks until the measurement ends, so it runs on a thread of its own. id and info
    // are captured by value because this function returns while it is still running.
    auto gemessen = std::async(std::launch::async, [this, id, info] {
      return rufen_json("ton_messen", {{"id", id}, {"info", info}});
    });
    // Waits for progress from the middle of the run, so that what the caller does next meets a
    // working ffmpeg and not one that is yet to start or already done.
    EXPECT_TRUE(ereignisse->mittendrin("tonmessung", id)) << "no progress while ffmpeg runs";
    EXPECT_TRUE(fs::is_directory(messordner(o / "daten", id)));
    return gemessen;
  }

  void nichts_uebrig(const std::string& id) const {
    EXPECT_FALSE(fs::exists(messordner(o / "daten", id)));
    EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
  }
};

TEST_F(TonPruefstand, MeasuredSuggestedAndReportedTheVoiceLeads) {
  pruefung::Wachhund hund(280);
  const Json info = analysiert(fixtur(Fixtur::drei_ton));
  const Json mess = antwort("ton_messen", {{"id", "j1-t"}, {"info", info}});
  ASSERT_EQ(mess.size(), 3u);
  // The measurements come back in the order of the tracks in info.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(mess[i]["nr"], info["ton"][i]["nr"]);
  // The third track gets the lowest values, the same -70 that a report on nothing gives as its
  // total.
  EXPECT_EQ(mess[2]["integriert"], -70.0);
  EXPECT_EQ(mess[2]["spitze"], -120.0);
  const auto fortschritte = ereignisse->fortschritte("tonmessung", "j1-t");
  ASSERT_FALSE(fortschritte.empty());
  EXPECT_EQ(fortschritte.back()["anteil"], 1.0);
  nichts_uebrig("j1-t");

  // The tone on track 0 is the voice; the louder noise stands for other voices.
  const Json rollen = {{{"nr", 0}, {"db", 0}, {"rolle", "mikro"}},
                       {{"nr", 1}, {"db", 0}, {"rolle", "stimmen"}},
                       {{"nr", 2}, {"db", 0}, {"rolle", ""}}};
  const Json gewaehlt = {0, 1, 2};
  const Json vorher =
      antwort("ton_bericht", {{"mess", mess}, {"pegel", rollen}, {"gewaehlt", gewaehlt}});
  // With all gains at 0 the voice lies below the others; without this the improvement further down
  // would prove nothing.
  EXPECT_LT(vorher["abstand"], 0.0);
  const Json vorschlag =
      antwort("ton_vorschlag", {{"mess", mess}, {"rollen", rollen}, {"gewaehlt", gewaehlt}});
  ASSERT_EQ(vorschlag["pegel"].size(), 3u);
  EXPECT_EQ(vorschlag["hinweise"], Json::array());
  const Json bericht = antwort(
      "ton_bericht", {{"mess", mess}, {"pegel", vorschlag["pegel"]}, {"gewaehlt", gewaehlt}});
  // The report that comes with the suggestion must equal one asked for separately with the
  // suggested gains, so the page can show either.
  EXPECT_EQ(bericht, vorschlag["bericht"]);
  EXPECT_GE(bericht["abstand"], 9.5);
  EXPECT_GE(bericht["abstandKnapp"], 5.5);
  EXPECT_GT(bericht["sprechSek"], 0);
}

TEST_F(TonPruefstand, CancelledInTheMiddleLeavesNoChildAndNoFolder) {
  pruefung::Wachhund hund(280);
  auto gemessen = langsam_messen("j1-t");
  // abbrechen replies null whether or not it meets a job, so only the measurement's own answer
  // shows that it worked.
  EXPECT_EQ(antwort("abbrechen", {{"id", "j1-t"}}), Json());
  const auto r = gemessen.get();
  ASSERT_TRUE(r);
  // The host passes a command's error on as status 422 with the bare text as body.
  EXPECT_EQ(r->status, 422);
  EXPECT_EQ(r->body, "abgebrochen");
  nichts_uebrig("j1-t");
}

TEST_F(TonPruefstand, TheWindowsEndCancelsTheMeasurementAndTheHostEnds) {
  pruefung::Wachhund hund(280);
  auto gemessen = langsam_messen("j1-t");
  EXPECT_EQ(zerstoeren(), 204);
  const auto r = gemessen.get();
  // Even when the window goes, the waiting request still gets its answer before the host ends.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "abgebrochen");
  // Exit code 0: the host ends by itself in the normal way, with the measurement cancelled first.
  EXPECT_EQ(host->warten(), 0);
  nichts_uebrig("j1-t");
}

}  // namespace
}  // namespace zarvik
