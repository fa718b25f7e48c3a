// The page at the window's smallest and its first size in the real window under Xvfb, with
// WebKitGTK's own fonts, menus and controls: the empty queue and the job view of a three-track
// video in the simple and the expert view fit, as the page tests' check of every view finds it
// (tests/ui/passform.mjs, run here in the window).

#include <gtest/gtest.h>

#include <string>

#include "fensterhilfen.h"
#include "fensterlauf.h"
#include "hilfen.h"
#include "tests/hilfen/dateien.h"
#include "tests/hilfen/fixturen.h"
#include "x11_fenster.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Fensterlauf;
using test::Ordner;
using test::werkzeuge;

// The page tests' module as a script that returns its list of faults, with the status toast shown
// so that its lines are looked at too.
std::string passform_skript() {
  std::string quelle = test::datei_lesen(pruefung::quell_ordner() / "tests/ui/passform.mjs");
  const std::string exportiert = "export function passformFehler";
  const auto stelle = quelle.find(exportiert);
  EXPECT_NE(stelle, std::string::npos);
  if (stelle != std::string::npos) quelle.erase(stelle, std::string("export ").size());
  return quelle + "\nzarvik.werkzeugZeigen(); return passformFehler();";
}

// The faults at each of the two sizes, each led by the size.
Json ansehen(Fensterlauf& lauf, const std::string& skript) {
  Json fehler = Json::array();
  for (const auto& [breite, hoehe] : {std::pair{1000, 660}, std::pair{1320, 880}}) {
    EXPECT_TRUE(test::groesse_setzen(lauf.pid(), breite, hoehe));
    EXPECT_TRUE(lauf.warten_bis("innerWidth === " + std::to_string(breite) +
                                " && innerHeight === " + std::to_string(hoehe)));
    lauf.ausfuehren(
        "const fertig = arguments[arguments.length - 1];"
        "requestAnimationFrame(() => requestAnimationFrame(() => fertig(0)));",
        true);
    for (const Json& f : lauf.ausfuehren(skript))
      fehler.push_back(std::to_string(breite) + "×" + std::to_string(hoehe) + ": " +
                       f.get<std::string>());
  }
  return fehler;
}

void alles_passt(const char* sprache) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  Fensterlauf lauf(o / "daten", {"--lang", sprache, "--theme", "light"}, werkzeuge(o / "bin", 120));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  const std::string skript = passform_skript();
  EXPECT_EQ(ansehen(lauf, skript), Json::array());

  const Json pfade = {pruefung::fixtur(pruefung::Fixtur::drei_ton).string(),
                      pruefung::fixtur(pruefung::Fixtur::zwei_ton).string(),
                      pruefung::fixtur(pruefung::Fixtur::flac_mkv).string()};
  lauf.ausfuehren("zarvik.hinzufuegen(" + pfade.dump() + "); return 0;");
  ASSERT_TRUE(
      lauf.warten_bis("zarvik.S.jobs.length === 3 && zarvik.S.jobs.every((j) => j.plan) &&"
                      " !!zarvik.S.jobs[0].bericht"));
  lauf.ausfuehren("zarvik.zeichne(); return 0;");
  EXPECT_EQ(ansehen(lauf, skript), Json::array());

  lauf.ausfuehren("document.querySelector('[data-modus=\"profi\"]').click(); return 0;");
  ASSERT_TRUE(lauf.warten_bis("!!document.querySelector('#haupt .profi')"));
  EXPECT_EQ(ansehen(lauf, skript), Json::array());
  EXPECT_EQ(lauf.schliessen(), 0);
}

TEST(GroessenFenster, EveryRowFitsAtBothSizesInGerman) {
  alles_passt("de");
}

TEST(GroessenFenster, EveryRowFitsAtBothSizesInEnglish) {
  alles_passt("en");
}

}  // namespace
}  // namespace zarvik
