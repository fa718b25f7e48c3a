#pragma once
// The handle of one cancellable job, and the registry of running jobs by the page's job id.
//
// Lock order: the registry's lock may be held while a handle's slot is locked (cancelling by id
// or all at once); whoever holds a slot never takes the registry's lock.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kern/plattform/prozess.h"

namespace zarvik {

// Shared by the command, its blocking work and whoever cancels: hold it in a shared_ptr.
struct LaufGriff {
  std::atomic<bool> abbruch{false};  // set once by lauf_abbrechen, never reset
  std::mutex kind_sperre;
  std::shared_ptr<plattform::Kind> kind;  // the child running now; guarded by kind_sperre
};

// Sets the flag, then kills the child in the slot, which stays there for the runner to reap.
// Returns at once; a child that has just ended is no error.
void lauf_abbrechen(LaufGriff& griff);

// The running jobs by id. Every function below expects the caller to hold the registry's lock.
using Laeufe = std::map<std::string, std::shared_ptr<LaufGriff>>;

// An entry under the same id is replaced; its job goes on but can no longer be cancelled by id.
void lauf_eintragen(Laeufe& laeufe, const std::string& id, std::shared_ptr<LaufGriff> griff);

// Removes the entry only while it still holds this job's own handle, so that a job that ends
// late does not unregister a newer job under the same id.
void lauf_austragen(Laeufe& laeufe, const std::string& id, const std::shared_ptr<LaufGriff>& griff);

// Cancels the job registered under `id`; an unknown id does nothing. The entry stays.
void eintrag_abbrechen(Laeufe& laeufe, const std::string& id);

// Cancels every registered job (the window is gone). The entries stay.
void alle_abbrechen(Laeufe& laeufe);

}  // namespace zarvik
