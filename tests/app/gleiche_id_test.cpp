// Two calls with one job id at once, through the test host with Debian's ffmpeg: each call works
// in its own folder and answers for itself, a cancel of the id reaches every job that holds it,
// and nothing is left behind. The first call is held just before one of its ffmpeg runs while
// the second runs from start to end, so that the second's clean-up meets the first at work.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <functional>
#include <future>
#include <optional>

#include "auftragsprozess.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;

const fs::path kennung = "de.talvorinsketmarude.zarvik";

bool nennt(const test::Werkzeuglauf& lauf, std::string_view teil) {
  for (const std::string& a : lauf.argv)
    if (a.find(teil) != std::string::npos) return true;
  return false;
}

class GleicheId : public test::Auftragsprozess {
 protected:
  // While it exists, each ffmpeg run whose arguments name `halt_bei` stops before it starts.
  const fs::path halt = bin / "halt";
  const fs::path halt_bei = bin / "halt-bei";
  const fs::path arbeit = o / "daten" / kennung;

  void SetUp() override {
    const std::string vorher = notieren() + "[ -e '" + halt.string() +
                               "' ] && case \"$*\" in *\"$(cat '" + halt_bei.string() +
                               "')\"*) kill -STOP $$;; esac\n";
    pruefung::begrenztes_werkzeug(bin, "ffmpeg", 300, 16384, vorher);
    ASSERT_NO_FATAL_FAILURE(host_starten());
  }

  // Starts the call and waits until its ffmpeg run that names `teil` has stopped itself; later
  // runs go on. The stopped run, if it came.
  std::optional<test::Werkzeuglauf> anhalten(const std::string& teil, const std::string& name,
                                             const Json& argumente,
                                             std::future<httplib::Result>& erster) {
    test::datei_schreiben(halt_bei, teil);
    test::datei_schreiben(halt, "");
    erster = im_hintergrund(name, argumente);
    auto lauf = angehaltener_lauf([&](const test::Werkzeuglauf& l) { return nennt(l, teil); });
    fs::remove(halt);
    return lauf;
  }

  void nichts_uebrig(const std::string& unterordner) const {
    EXPECT_EQ(test::ordner_inhalt(arbeit / unterordner), std::vector<std::string>{});
    EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
  }
};

Json ergebnis(std::future<httplib::Result>& antwort) {
  const auto r = antwort.get();
  EXPECT_TRUE(r);
  if (!r) return Json();
  EXPECT_EQ(r->status, 200) << r->body;
  return r->status == 200 ? Json::parse(r->body) : Json();
}

TEST_F(GleicheId, TwoMeasurementsEachMeasureTheirOwnLogs) {
  pruefung::Wachhund wachhund(280);
  const Json argumente = {{"id", "j1-t"}, {"info", info_von(Fixtur::drei_ton)}};
  std::future<httplib::Result> erster;
  const auto lauf = anhalten("ebur128", "ton_messen", argumente, erster);
  ASSERT_TRUE(lauf);
  const Json zweiter = antwort("ton_messen", argumente);
  ::kill(lauf->pid, SIGCONT);
  const Json eins = ergebnis(erster);
  ASSERT_EQ(zweiter.size(), 3u);
  // The tone and the noise are measured, not read as silence; both calls alike.
  EXPECT_GT(zweiter[0]["integriert"], -40.0);
  EXPECT_GT(zweiter[1]["integriert"], -40.0);
  EXPECT_FALSE(zweiter[0]["sekunden"].empty());
  EXPECT_EQ(eins, zweiter);
  nichts_uebrig("ton");
}

TEST_F(GleicheId, TwoSearchesEachCutTheirOwnSamples) {
  pruefung::Wachhund wachhund(280);
  Json e = test::einstellungen_json("h264", "mkv", o / "aus");
  const Json argumente = {{"id", "j1"}, {"info", info_von(Fixtur::bewegt)}, {"e", e}};
  std::future<httplib::Result> erster;
  const auto lauf = anhalten("ffv1", "suchen", argumente, erster);
  ASSERT_TRUE(lauf);
  Json zweiter = antwort("suchen", argumente);
  ::kill(lauf->pid, SIGCONT);
  Json eins = ergebnis(erster);
  EXPECT_EQ(zweiter["proben"], 2);
  EXPECT_GT(zweiter["bytes"], 0);
  // The same result but for the time estimate, which the runs' own times make.
  for (Json* r : {&eins, &zweiter}) r->erase("dauerSek");
  EXPECT_EQ(eins, zweiter);
  nichts_uebrig("proben");
}

TEST_F(GleicheId, TwoPreviewsBothAnswerWithTheirPieces) {
  pruefung::Wachhund wachhund(280);
  const Json argumente = {{"id", "j1-v"},
                          {"info", info_von(Fixtur::zwei_ton)},
                          {"e", test::einstellungen_json("hevc", "mkv", o / "aus")},
                          {"q", 30},
                          {"ab", 0.5},
                          {"dauer", 1.5}};
  // Held before its display copy, when its encoded piece is on disk.
  std::future<httplib::Result> erster;
  const auto lauf = anhalten("-anzeige.mp4", "vorschau", argumente, erster);
  ASSERT_TRUE(lauf);
  const Json zweiter = antwort("vorschau", argumente);
  ::kill(lauf->pid, SIGCONT);
  const Json eins = ergebnis(erster);
  ASSERT_TRUE(eins.is_object());
  EXPECT_NE(eins["neu"], zweiter["neu"]);
  EXPECT_GT(eins["bytes"], 0);
  EXPECT_GT(zweiter["bytes"], 0);
  // The one that ended last keeps its pieces; the other's went as the next render's do.
  EXPECT_TRUE(fs::exists(eins["neu"].get<std::string>()));
  EXPECT_TRUE(fs::exists(eins["neuAnzeige"].get<std::string>()));
  EXPECT_FALSE(fs::exists(zweiter["neu"].get<std::string>()));
  EXPECT_FALSE(fs::exists(zweiter["neuAnzeige"].get<std::string>()));
  EXPECT_EQ(eins["original"], zweiter["original"]);
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
}

TEST_F(GleicheId, ACancelOfTheIdStopsBothEncodes) {
  pruefung::Wachhund wachhund(280);
  const Json info = info_von(Fixtur::lang);
  std::vector<std::future<httplib::Result>> kodiert;
  for (const char* ziel : {"aus1", "aus2"}) {
    Json e = test::einstellungen_json("hevc", "mkv", o / ziel);
    e["gruendlichkeit"] = 7;  // x265 at its slowest, so that both are still running
    kodiert.push_back(
        im_hintergrund("kodieren", {{"id", "j1"}, {"info", info}, {"e", e}, {"q", 30}}));
    EXPECT_TRUE(test::warten_auf_datei(o / ziel / "lang (Zarvik HEVC).mkv.teil"));
  }
  EXPECT_TRUE(ereignisse->mittendrin("fortschritt", "j1")) << "no progress while ffmpeg runs";
  EXPECT_EQ(antwort("abbrechen", {{"id", "j1"}}), Json());
  for (auto& antwort : kodiert) {
    const auto r = antwort.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422);
    EXPECT_EQ(r->body, "abgebrochen");
  }
  for (const char* ziel : {"aus1", "aus2"})
    EXPECT_EQ(test::ordner_inhalt(o / ziel), std::vector<std::string>{});
  EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarvik
