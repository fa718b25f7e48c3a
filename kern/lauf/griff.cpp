/*
 * Cancels jobs through their handles and keeps the map that finds them by id; the map functions
 * take no lock themselves.
 */
#include "kern/lauf/griff.h"

namespace zarvik {

void lauf_abbrechen(LaufGriff& griff) {
  griff.abbruch.exchange(true);
  std::lock_guard sperre(griff.kind_sperre);
  // The slot's lock keeps the runner from emptying the slot between the test and the kill.
  if (griff.kind) griff.kind->toeten();
}

void lauf_eintragen(Laeufe& laeufe, const std::string& id, std::shared_ptr<LaufGriff> griff) {
  laeufe.insert_or_assign(id, std::move(griff));
}

void lauf_austragen(Laeufe& laeufe, const std::string& id,
                    const std::shared_ptr<LaufGriff>& griff) {
  const auto eintrag = laeufe.find(id);
  // Two jobs under one id differ only in their handle, hence the pointer comparison.
  if (eintrag != laeufe.end() && eintrag->second == griff) laeufe.erase(eintrag);
}

void eintrag_abbrechen(Laeufe& laeufe, const std::string& id) {
  const auto eintrag = laeufe.find(id);
  if (eintrag != laeufe.end() && eintrag->second) lauf_abbrechen(*eintrag->second);
}

void alle_abbrechen(Laeufe& laeufe) {
  for (auto& [id, griff] : laeufe) {
    if (griff) lauf_abbrechen(*griff);
  }
}

}  // namespace zarvik
