#pragma once
// The handle of one cancellable job, and the one registry of the jobs that can be cancelled
// now: by the page's job id (`abbrechen`), or all at once when the window is gone.
//
// Lock order: the registry's lock may be held while a handle's slot is locked (cancelling by id
// or all at once); whoever holds a slot never takes the registry's lock.

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kern/plattform/prozess.h"

namespace zarvik {

// Shared by the command, its blocking work and whoever cancels: hold it in a shared_ptr.
struct LaufGriff {
  std::atomic<bool> abbruch{false};  // set once by lauf_abbrechen, never reset
  std::mutex kind_sperre;
  std::shared_ptr<plattform::Kind> kind;  // the child running now; guarded by kind_sperre
};

// The result of a cancelled job: "abgebrochen", marked as a cancel.
Fehler abbruch();

// Sets the flag, then kills the child in the slot, which stays there for the runner to reap.
// Returns at once; a child that has just ended is no error.
void lauf_abbrechen(LaufGriff& griff);

// The registry (the field `laeufe` of the application state), behind its own lock. Each step
// holds the lock only for itself and never waits while holding it. Once `alle_abbrechen` has run,
// a job that registers is cancelled at once instead of outliving the window.
class Laeufe {
 public:
  // Registers a job under the page's id. Jobs that share an id are each registered, so that
  // cancelling the id reaches all of them.
  void anmelden(const std::string& id, std::shared_ptr<LaufGriff> griff);
  // Removes this job's own entry only, never another job's under the same id.
  void abmelden(const std::string& id, const std::shared_ptr<LaufGriff>& griff);
  // A handle for the one-shot runs of a command that no id names (the analyses, the tool
  // probe): only `alle_abbrechen` reaches it. It needs no unregistering: it is forgotten with its
  // last copy.
  std::shared_ptr<LaufGriff> einmal_anmelden();

  // Cancels every job registered under `id`; an unknown id does nothing. The entries stay until
  // their commands remove them.
  void abbrechen(const std::string& id);
  // Cancels every registered job and every run that no id names (the window is gone). The
  // entries stay.
  void alle_abbrechen();

  // The jobs registered under an id (each job once); whether `alle_abbrechen` has run.
  std::size_t anzahl();
  bool alle_abgebrochen();

 private:
  void ohne_id_merken(const std::shared_ptr<LaufGriff>& griff);

  std::mutex mutex_;
  std::multimap<std::string, std::shared_ptr<LaufGriff>> griffe_;
  // Runs that no id names, which the window's end must still reach, or the exit would wait for
  // them to end by themselves: the one-shot runs.
  std::vector<std::weak_ptr<LaufGriff>> ohne_id_;
  bool alle_abgebrochen_ = false;
};

// A job's registration for the life of its command call: registered on construction,
// unregistered at the latest when the call ends, on every path (an escaping exception too, so a
// failed job never lingers in the registry nor holds up the exit).
class Anmeldung {
 public:
  Anmeldung(Laeufe& laeufe, std::string id);
  ~Anmeldung();
  Anmeldung(const Anmeldung&) = delete;
  Anmeldung& operator=(const Anmeldung&) = delete;

  LaufGriff& griff() { return *griff_; }
  // Unregisters now; later calls and the destructor do nothing.
  void abmelden();

 private:
  Laeufe& laeufe_;
  std::string id_;
  std::shared_ptr<LaufGriff> griff_;
  bool angemeldet_ = true;
};

}  // namespace zarvik
