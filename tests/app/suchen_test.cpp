// suchen through the test host on generated clips: the estimate, the events of the search in
// order, cancelling during the cut and during a level test, the window's end, the copied picture
// that runs nothing, and the refusals before anything is registered (in-process).

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>

#include "app/src/identitaet.h"
#include "auftragsprozess.h"
#include "hilfen.h"
#include "huellen_double.h"
#include "kern/antworten.h"
#include "kern/sprache.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;

// Looks for the text inside each argument, not for an equal argument, so a bare file name also
// matches when it is passed as part of a full path.
bool nennt(const test::Werkzeuglauf& lauf, std::string_view teil) {
  for (const std::string& a : lauf.argv)
    if (a.find(teil) != std::string::npos) return true;
  return false;
}

// The codec name ffv1 in the arguments marks a run that cuts a sample.
bool ist_schnitt(const test::Werkzeuglauf& lauf) {
  return nennt(lauf, "ffv1");
}

bool ist_werttest(const test::Werkzeuglauf& lauf) {
  return nennt(lauf, "probe-0.mkv") && !nennt(lauf, "libvmaf");
}

class Suchen : public test::Auftragsprozess {
 protected:
  // While one of them exists, each cut or each sample encode stops before ffmpeg proper begins.
  const fs::path halt_schnitt = bin / "halt-schnitt";
  const fs::path halt_werttest = bin / "halt-werttest";
  // Holds one subfolder for each job id while a search runs.
  const fs::path proben = o / "daten" / std::string(kennung) / "proben";
  const bool mit_vmaf = pruefung::vmaf_ersatz_fehlt().empty();

  void SetUp() override {
    const std::string vorher =
        notieren() + "[ -e '" + halt_schnitt.string() +
        "' ] && case \"$*\" in *ffv1*) kill -STOP $$;; esac\n" + "[ -e '" + halt_werttest.string() +
        "' ] && case \"$*\" in *libx264*probe-0.mkv*) kill -STOP $$;; esac\n";
    // Without the stand-in the search takes the formula's value: one level, no scores.
    if (mit_vmaf) {
      pruefung::vmaf_werkzeug(bin, 300, pruefung::kodierer_speicher_mb(), vorher);
    } else {
      pruefung::begrenztes_werkzeug(bin, "ffmpeg", 300, pruefung::kodierer_speicher_mb(), vorher);
    }
    ASSERT_NO_FATAL_FAILURE(host_starten());
  }

  // Asks for a VMAF target of 95 instead of a fixed quality value, which is what makes a search
  // over several levels necessary.
  Json auftrag(const std::string& id, Fixtur quelle) {
    Json e = test::einstellungen_json("h264", "mkv", o / "aus");
    e["qualitaet"] = {{"art", "ziel"}, {"vmaf", 95}};
    return {{"id", id}, {"info", info_von(quelle)}, {"e", e}};
  }

  // Keeps the order in which the events arrived; the checks on growing shares and points depend on
  // it.
  std::vector<Json> staende(const std::string& id) const {
    std::vector<Json> liste;
    for (const Json& n : ereignisse->nutzlasten("suche", id)) liste.push_back(n["stand"]);
    return liste;
  }

  void nichts_uebrig(const std::string& id) const {
    EXPECT_FALSE(fs::exists(proben / id));
    // Comparing with an empty list makes a failure print the processes that are still running.
    EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
  }

  // Starts a search that stops at its first cut or its first sample encode; the run once stopped.
  std::future<httplib::Result> anhalten_bei(const fs::path& halt, const std::string& id,
                                            std::optional<test::Werkzeuglauf>& lauf) {
    const Json argumente = auftrag(id, Fixtur::bewegt);
    test::datei_schreiben(halt, "");
    auto suche = im_hintergrund("suchen", argumente);
    lauf = angehaltener_lauf(halt == halt_schnitt ? ist_schnitt : ist_werttest);
    EXPECT_TRUE(lauf) << "the search never reached the stop";
    EXPECT_TRUE(fs::is_directory(proben / id));
    return suche;
  }
};

TEST_F(Suchen, EstimatesWithEventsInOrderAndLeavesNothingBehind) {
  if (!mit_vmaf) GTEST_SKIP() << pruefung::vmaf_ersatz_fehlt();
  pruefung::Wachhund wachhund(280);
  const Json argumente = auftrag("j1", Fixtur::bewegt);
  ASSERT_TRUE(antwort("umgebung", {{"neu", false}})["werkzeug"]["kann"]["vmaf"]);
  const Json r = antwort("suchen", argumente);

  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["ziel"], 95.0);
  EXPECT_EQ(r["proben"], 2);
  EXPECT_FALSE(r["zielVerfehlt"]);
  EXPECT_FALSE(r["lohntNicht"]);
  EXPECT_GT(r["bytes"], 0);
  EXPECT_GT(r["dauerSek"], 0.0);
  const Json& punkte = r["punkte"];
  ASSERT_FALSE(punkte.empty());
  bool gewaehlt = false;
  for (std::size_t i = 0; i < punkte.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(punkte[i - 1]["q"], punkte[i]["q"]);
    }
    if (punkte[i]["q"] == r["q"]) {
      gewaehlt = true;
      EXPECT_TRUE(punkte[i]["ok"]);
      EXPECT_EQ(punkte[i]["vmaf"], r["vmaf"]);
    }
  }
  EXPECT_TRUE(gewaehlt);

  // Every event carries the job's id; the points arrive in test order, the share only grows. The
  // stream is read on a thread of its own: its last event may come after the answer.
  ASSERT_TRUE(ereignisse->warten_bis("suche", "j1", [](const std::vector<Json>& liste) {
    return !liste.empty() && liste.back()["stand"]["schritt"] == "fertig";
  }));
  const std::vector<Json> s = staende("j1");
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s.front(),
            Json::parse(R"({"schritt":"Proben ausschneiden","anteil":0.0,"punkte":[]})"));
  EXPECT_EQ(s.back()["schritt"], "fertig");
  EXPECT_EQ(s.back()["anteil"], 1.0);
  Json sortiert = s.back()["punkte"];
  std::stable_sort(sortiert.begin(), sortiert.end(),
                   [](const Json& a, const Json& b) { return a["q"] < b["q"]; });
  EXPECT_EQ(sortiert, punkte);
  EXPECT_EQ(s.back()["punkte"][0]["q"], 22.0);  // the start value of x264
  for (std::size_t i = 1; i < s.size(); ++i) {
    EXPECT_LE(s[i - 1]["anteil"], s[i]["anteil"]) << i;
    EXPECT_LE(s[i - 1]["punkte"].size(), s[i]["punkte"].size()) << i;
  }
  nichts_uebrig("j1");

  // Two samples of 6 s at 25 fps: every frame is scored.
  const auto vergleiche =
      werkzeuglaeufe([](const test::Werkzeuglauf& l) { return nennt(l, "libvmaf"); });
  ASSERT_FALSE(vergleiche.empty());
  for (const auto& l : vergleiche) EXPECT_TRUE(nennt(l, ":n_subsample=1:")) << l.argv.back();

  // The same id again cuts afresh.
  const std::size_t schnitte = werkzeuglaeufe(ist_schnitt).size();
  EXPECT_EQ(schnitte, 2u);
  EXPECT_EQ(antwort("suchen", argumente)["q"], r["q"]);
  EXPECT_EQ(werkzeuglaeufe(ist_schnitt).size(), 2 * schnitte);
  nichts_uebrig("j1");
}

TEST_F(Suchen, ACancelDuringTheCutOrALevelTestLeavesNothingBehind) {
  pruefung::Wachhund wachhund(280);
  for (const fs::path& halt : {halt_schnitt, halt_werttest}) {
    const std::string id = "j-" + halt.filename().string();
    SCOPED_TRACE(id);
    std::optional<test::Werkzeuglauf> lauf;
    auto suche = anhalten_bei(halt, id, lauf);
    EXPECT_EQ(antwort("abbrechen", {{"id", id}}), Json());
    const auto r = suche.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422);
    EXPECT_EQ(r->body, "abgebrochen");
    fs::remove(halt);
    nichts_uebrig(id);
    // The entry is gone with the job: cancelling the id again reaches nothing.
    EXPECT_EQ(antwort("abbrechen", {{"id", id}}), Json());
  }
}

TEST_F(Suchen, TheWindowsEndCancelsTheSearchAndTheHostEnds) {
  pruefung::Wachhund wachhund(280);
  std::optional<test::Werkzeuglauf> lauf;
  auto suche = anhalten_bei(halt_werttest, "j1", lauf);
  EXPECT_EQ(zerstoeren(), 204);
  const auto r = suche.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "abgebrochen");
  EXPECT_EQ(host->warten(), 0);
  nichts_uebrig("j1");
}

TEST_F(Suchen, ACopiedPictureIsEstimatedWithoutRunOrEvent) {
  pruefung::Wachhund wachhund(280);
  Json argumente = auftrag("j1", Fixtur::zwei_ton);
  argumente["e"]["bildKopieren"] = true;
  argumente["e"]["ton"]["modus"] = "original";
  // Counted after the job has been built, so runs made before the search do not matter; the same
  // count at the end shows that suchen started none.
  const std::size_t vorher = werkzeuglaeufe([](const auto&) { return true; }).size();
  const Json r = antwort("suchen", argumente);
  const std::uint64_t groesse = fs::file_size(pruefung::fixtur(Fixtur::zwei_ton));
  EXPECT_EQ(r["quelleBytes"], groesse);
  // The copied tracks of unknown rate count as 256 kbit/s each in the plan, 0 in the source.
  const double dauer = argumente["info"]["dauer"];
  // Two copied tracks at 256 kbit/s each make 512.
  EXPECT_EQ(r["tonKbps"], 512);
  // 1 kbit/s is 125 bytes per second, so 512 kbit/s add 64000 bytes for each second. Nothing is
  // taken off for the source's own audio, as its rate counts as 0. The tolerance of one byte
  // allows for rounding.
  EXPECT_NEAR(r["bytes"].get<double>(), static_cast<double>(groesse) + 512 * 125 * dauer, 1);
  EXPECT_EQ(r["q"], 0.0);
  EXPECT_EQ(r["proben"], 0);
  EXPECT_EQ(r["punkte"], Json::array());
  // A copy is reckoned at forty times playing speed: 80 seconds of video give 2 seconds.
  EXPECT_DOUBLE_EQ(r["dauerSek"].get<double>(), dauer / 40);
  EXPECT_EQ(werkzeuglaeufe([](const auto&) { return true; }).size(), vorher);
  EXPECT_TRUE(ereignisse->nutzlasten("suche", "j1").empty());
  EXPECT_FALSE(fs::exists(proben));
}

// In-process: a refused call leaves nothing registered and makes no folder.
TEST(SuchenAbgelehnt, RefusalsComeBeforeAnythingIsMade) {
  test::Ordner o;
  test::Umgebungswert daten{"XDG_DATA_HOME", (o / "daten").string()};
  test::Huellendouble huelle;
  Info info = pruefung::quelle(320, 240, 25, 20);
  info.pfad = pruefung::fixtur(Fixtur::bewegt).string();
  const Json e = test::einstellungen_json("h264", "mkv", o / "aus");
  // Returns the error text, or "(a reply)" if the call was accepted, so an unexpected success
  // shows up as a text mismatch. Each use also checks that no run is registered and that exactly
  // one answer was given.
  const auto rufen = [&](const std::string& id, const Info& i, const Json& einstellungen) {
    const auto r = huelle.rufen(
        "suchen", {{"id", id}, {"info", Json::parse(json_text(i))}, {"e", einstellungen}});
    EXPECT_EQ(huelle.app.zustand().laeufe.anzahl(), 0u);
    EXPECT_EQ(r.antworten, 1);
    return r.rueckgabe.ok() ? std::string("(a reply)") : r.rueckgabe.fehler();
  };

  // No tool is set yet, so this refusal comes first, in the language in force at the call.
  for (const bool englisch : {false, true}) {
    englisch_setzen(englisch);
    EXPECT_EQ(rufen("j1", info, e), englisch ? "ffmpeg is still missing." : "ffmpeg fehlt noch.");
  }
  englisch_setzen(false);

  Werkzeug w;
  w.ffmpeg = "/usr/bin/ffmpeg";
  w.kann.x264 = true;
  // From here on ffmpeg counts as present, so the calls below get past that refusal and reach the
  // checks of id, path and settings.
  huelle.app.zustand().werkzeug.mit([&](std::optional<Werkzeug>& c) { c = w; });
  // The id becomes a folder name: an empty one or "." would mean the parent folder itself, ".."
  // the one above, and a separator another place. The last entry is given its length, because a
  // string built from the bare literal would end at the zero byte as "j".
  for (const std::string& id : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "a:b",
                                                        "j\x01", "j\x7f", std::string("j\0k", 3)})
    EXPECT_EQ(rufen(id, info, e), "Ungültige Auftragskennung") << id;
  Info relativ = info;
  relativ.pfad = "bewegt.mkv";
  EXPECT_EQ(rufen("j1", relativ, e), "Kein vollständiger Pfad: bewegt.mkv");
  Json leer = e;
  leer["start"] = 30;
  EXPECT_EQ(rufen("j1", info, leer),
            "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder die "
            "Länge des Videos ist unbekannt.");
  // One above the upper limit of 51, so a limit that is off by one would be noticed.
  Json zu_hoch = e;
  zu_hoch["qualitaet"]["wert"] = 52;
  EXPECT_EQ(rufen("j1", info, zu_hoch), "Der Qualitätswert muss zwischen 0 und 51 liegen.");
  EXPECT_EQ(test::ordner_inhalt(o / "daten"), std::vector<std::string>{});
  EXPECT_TRUE(huelle.ereignisse().empty());
}

}  // namespace
}  // namespace zarvik
