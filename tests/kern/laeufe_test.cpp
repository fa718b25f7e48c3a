/*
 * Checks cancelling of runs, first through a single LaufGriff and then through the Laeufe
 * registry, which finds handles by id. A cancel sets abbruch and kills the child in the slot, but
 * takes nothing away: the child stays to be waited for and the entry stays until abmelden.
 * Children come from a scripted starter and hang until killed, so a returned warten proves the
 * kill.
 */
#include "kern/lauf/laeufe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kern/plattform/prozess_attrappe.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

using plattform::AttrappenStarter;
using plattform::Drehbuch;

// A handle whose slot holds a child that runs until it is killed.
std::shared_ptr<LaufGriff> griff_mit_kind(AttrappenStarter& starter) {
  auto griff = std::make_shared<LaufGriff>();
  // The child moves out of the starter's result into the slot, where lauf_abbrechen looks for it.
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

  // With no child in the slot the flag alone records the cancel.
  LaufGriff leer;
  lauf_abbrechen(leer);
  EXPECT_TRUE(leer.abbruch);
}

TEST(Laeufe, ALateEndDoesNotUnregisterANewerJob) {
  Laeufe laeufe;
  const auto erster = std::make_shared<LaufGriff>();
  const auto zweiter = std::make_shared<LaufGriff>();
  laeufe.anmelden("j1", erster);
  laeufe.anmelden("j1", zweiter);  // a second job under the same id
  // abmelden needs the handle besides the id: by id alone it could remove the entry of zweiter,
  // and that job could no longer be cancelled.
  laeufe.abmelden("j1", erster);   // the first job ends after the second was registered
  ASSERT_EQ(laeufe.anzahl(), 1u);
  laeufe.abbrechen("j1");
  EXPECT_TRUE(zweiter->abbruch);
  EXPECT_FALSE(erster->abbruch);

  laeufe.abmelden("j1", zweiter);
  EXPECT_EQ(laeufe.anzahl(), 0u);
  laeufe.abmelden("j1", zweiter);  // gone already: nothing
  laeufe.abbrechen("unbekannt");
  EXPECT_EQ(laeufe.anzahl(), 0u);
}

TEST(Laeufe, CancellingAnIdReachesEveryJobThatHoldsIt) {
  pruefung::Wachhund hund(60);
  AttrappenStarter starter(haengendes_kind());
  Laeufe laeufe;
  const auto erster = griff_mit_kind(starter);
  const auto zweiter = griff_mit_kind(starter);
  const auto andere = std::make_shared<LaufGriff>();
  laeufe.anmelden("j1", erster);
  laeufe.anmelden("j1", zweiter);
  laeufe.anmelden("j1-v", andere);
  // Entries are counted, not ids: two under j1 and one under j1-v.
  EXPECT_EQ(laeufe.anzahl(), 3u);
  laeufe.abbrechen("j1");
  for (const auto& griff : {erster, zweiter}) {
    EXPECT_TRUE(griff->abbruch);
    EXPECT_EQ(griff->kind->warten().wert().signal, SIGKILL);  // would hang had it not been killed
  }
  // Ids match as a whole, so cancelling j1 leaves j1-v alone.
  EXPECT_FALSE(andere->abbruch);
  // Each leaves with its own entry; the id stays cancellable while one still holds it.
  laeufe.abmelden("j1", zweiter);
  const auto dritter = std::make_shared<LaufGriff>();
  laeufe.anmelden("j1", dritter);
  laeufe.abmelden("j1", erster);
  laeufe.abbrechen("j1");
  EXPECT_TRUE(dritter->abbruch);
  // dritter and andere remain; a cancel does not unregister.
  EXPECT_EQ(laeufe.anzahl(), 2u);
}

TEST(Laeufe, CancellingEveryJobKeepsTheEntries) {
  pruefung::Wachhund hund(60);
  AttrappenStarter starter(haengendes_kind());
  Laeufe laeufe;
  // The handles are kept here too, since the flags and children are checked on them after the
  // cancel.
  std::vector<std::pair<std::string, std::shared_ptr<LaufGriff>>> griffe;
  for (const char* id : {"j1", "j1-t", "j1-v"}) griffe.emplace_back(id, griff_mit_kind(starter));
  griffe.emplace_back("ohne-kind", std::make_shared<LaufGriff>());
  for (const auto& [id, griff] : griffe) laeufe.anmelden(id, griff);
  EXPECT_FALSE(laeufe.alle_abgebrochen());
  laeufe.alle_abbrechen();
  EXPECT_TRUE(laeufe.alle_abgebrochen());
  ASSERT_EQ(laeufe.anzahl(), 4u);
  for (const auto& [id, griff] : griffe) {
    EXPECT_TRUE(griff->abbruch) << id;
    if (griff->kind) {
      EXPECT_EQ(griff->kind->warten().wert().signal, SIGKILL) << id;
    }
  }
}

TEST(Laeufe, AfterTheCancelPassEveryNewRunIsCancelledAtOnce) {
  Laeufe laeufe;
  // A run without an id is reached by alle_abbrechen as well.
  const auto ohne_id = laeufe.einmal_anmelden();
  laeufe.alle_abbrechen();
  EXPECT_TRUE(ohne_id->abbruch);
  const auto spaet = std::make_shared<LaufGriff>();
  // Registering now sets the flag itself, so a run that comes after the pass is still caught.
  laeufe.anmelden("j2", spaet);
  EXPECT_TRUE(spaet->abbruch);
  EXPECT_TRUE(laeufe.einmal_anmelden()->abbruch);
}

}  // namespace
}  // namespace zarvik
