/*
 * Keeps track of running jobs so that they can be cancelled from another thread. Jobs with an id
 * are owned by a multimap, while one-shot runs are held only weakly. An Anmeldung enters its job
 * on construction and takes it out again by id and handle. One mutex guards both containers and
 * the flag that alle_abbrechen sets for good.
 */
#include "kern/lauf/laeufe.h"

#include <utility>

#include "kern/texte.h"

namespace zarvik {

Fehler abbruch() {
  return Fehler{std::string(texte::abgebrochen), true};
}

void lauf_abbrechen(LaufGriff& griff) {
  // The flag must be set before the slot is looked at: a runner that fills the slot later then
  // finds the flag and kills its child itself.
  griff.abbruch.exchange(true);
  std::lock_guard sperre(griff.kind_sperre);
  if (griff.kind) griff.kind->toeten();
}

void Laeufe::ohne_id_merken(const std::shared_ptr<LaufGriff>& griff) {
  // Dropping expired entries on each new one keeps the list from growing with every finished run.
  std::erase_if(ohne_id_, [](const auto& w) { return w.expired(); });
  ohne_id_.push_back(griff);
}

void Laeufe::anmelden(const std::string& id, std::shared_ptr<LaufGriff> griff) {
  std::lock_guard sperre(mutex_);
  // Tested under the lock that alle_abbrechen holds, so a job is either in the map for that sweep
  // or sees the flag here.
  if (alle_abgebrochen_) lauf_abbrechen(*griff);
  griffe_.emplace(id, std::move(griff));
}

void Laeufe::abmelden(const std::string& id, const std::shared_ptr<LaufGriff>& griff) {
  std::lock_guard sperre(mutex_);
  const auto [von, bis] = griffe_.equal_range(id);
  for (auto eintrag = von; eintrag != bis; ++eintrag) {
    if (eintrag->second == griff) {
      griffe_.erase(eintrag);
      return;
    }
  }
}

std::shared_ptr<LaufGriff> Laeufe::einmal_anmelden() {
  auto griff = std::make_shared<LaufGriff>();
  std::lock_guard sperre(mutex_);
  ohne_id_merken(griff);
  if (alle_abgebrochen_) lauf_abbrechen(*griff);
  return griff;
}

void Laeufe::abbrechen(const std::string& id) {
  std::lock_guard sperre(mutex_);
  const auto [von, bis] = griffe_.equal_range(id);
  for (auto eintrag = von; eintrag != bis; ++eintrag)
    if (eintrag->second) lauf_abbrechen(*eintrag->second);
}

void Laeufe::alle_abbrechen() {
  std::lock_guard sperre(mutex_);
  alle_abgebrochen_ = true;
  for (auto& [id, griff] : griffe_)
    if (griff) lauf_abbrechen(*griff);
  // lock() keeps the handle alive during the cancel, even if its command lets go of it meanwhile.
  for (const auto& alt : ohne_id_)
    if (const auto griff = alt.lock()) lauf_abbrechen(*griff);
}

std::size_t Laeufe::anzahl() {
  std::lock_guard sperre(mutex_);
  return griffe_.size();
}

bool Laeufe::alle_abgebrochen() {
  std::lock_guard sperre(mutex_);
  return alle_abgebrochen_;
}

Anmeldung::Anmeldung(Laeufe& laeufe, std::string id)
    : laeufe_(laeufe), id_(std::move(id)), griff_(std::make_shared<LaufGriff>()) {
  laeufe_.anmelden(id_, griff_);
}

Anmeldung::~Anmeldung() {
  abmelden();
}

void Anmeldung::abmelden() {
  if (!angemeldet_) return;
  angemeldet_ = false;
  laeufe_.abmelden(id_, griff_);
}

}  // namespace zarvik
