#include "kern/lauf/griff.h"

#include <gtest/gtest.h>

#include <csignal>

#include "kern/plattform/prozess_attrappe.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

using plattform::AttrappenStarter;
using plattform::Drehbuch;

// A handle whose slot holds a child that runs until it is killed.
std::shared_ptr<LaufGriff> griff_mit_kind(AttrappenStarter& starter) {
  auto griff = std::make_shared<LaufGriff>();
  griff->kind = std::move(starter.starten({}).wert());
  return griff;
}

Drehbuch haengendes_kind() {
  Drehbuch d;
  d.prozess_haengt = true;
  return d;
}

TEST(LaufAbbrechen, SetsTheFlagKillsTheChildAndLeavesItInTheSlot) {
  pruefung::Wachhund hund(60);
  AttrappenStarter starter(haengendes_kind());
  const auto griff = griff_mit_kind(starter);
  lauf_abbrechen(*griff);
  EXPECT_TRUE(griff->abbruch);
  ASSERT_NE(griff->kind, nullptr);
  const auto ende = griff->kind->warten();  // would hang had the child not been killed
  ASSERT_TRUE(ende);
  EXPECT_EQ(ende.wert().signal, SIGKILL);

  lauf_abbrechen(*griff);  // twice changes nothing
  EXPECT_TRUE(griff->abbruch);

  LaufGriff leer;
  lauf_abbrechen(leer);
  EXPECT_TRUE(leer.abbruch);
}

TEST(Laeufe, ALateEndDoesNotUnregisterANewerJob) {
  Laeufe laeufe;
  const auto erster = std::make_shared<LaufGriff>();
  const auto zweiter = std::make_shared<LaufGriff>();
  lauf_eintragen(laeufe, "j1", erster);
  lauf_eintragen(laeufe, "j1", zweiter);  // replaces; the first can no longer be cancelled by id
  lauf_austragen(laeufe, "j1", erster);   // the first job ends after the second was registered
  ASSERT_EQ(laeufe.count("j1"), 1u);
  eintrag_abbrechen(laeufe, "j1");
  EXPECT_TRUE(zweiter->abbruch);
  EXPECT_FALSE(erster->abbruch);

  lauf_austragen(laeufe, "j1", zweiter);
  EXPECT_TRUE(laeufe.empty());
  lauf_austragen(laeufe, "j1", zweiter);  // gone already: nothing
  eintrag_abbrechen(laeufe, "unbekannt");
  EXPECT_TRUE(laeufe.empty());
}

TEST(Laeufe, CancellingEveryJobKeepsTheEntries) {
  pruefung::Wachhund hund(60);
  AttrappenStarter starter(haengendes_kind());
  Laeufe laeufe;
  for (const char* id : {"j1", "j1-t", "j1-v"}) lauf_eintragen(laeufe, id, griff_mit_kind(starter));
  lauf_eintragen(laeufe, "ohne-kind", std::make_shared<LaufGriff>());
  alle_abbrechen(laeufe);
  ASSERT_EQ(laeufe.size(), 4u);
  for (const auto& [id, griff] : laeufe) {
    EXPECT_TRUE(griff->abbruch) << id;
    if (griff->kind) {
      EXPECT_EQ(griff->kind->warten().wert().signal, SIGKILL) << id;
    }
  }
}

}  // namespace
}  // namespace zarvik
