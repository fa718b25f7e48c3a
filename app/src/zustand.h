#pragma once
// The application state that lives as long as the process and that every command shares.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kern/antworten.h"
#include "kern/ergebnis.h"
#include "kern/lauf/griff.h"

namespace zarvik {

// A value behind its own mutex. The lock is held only for the one short step that `mit` runs:
// a look-up and copy, a replacement, an insert, a removal or one pass; never while waiting.
template <class T>
class Geschuetzt {
 public:
  template <class F>
  decltype(auto) mit(F&& schritt) {
    std::lock_guard sperre(mutex_);
    return std::forward<F>(schritt)(wert_);
  }

 private:
  std::mutex mutex_;
  T wert_{};
};

// The jobs that can be cancelled right now, by the page's job id. The window's cancel pass sets
// `fenster_zerstoert` under the same lock as it cancels, so a job that registers afterwards sees
// it and is cancelled at once instead of outliving the window.
struct Laufliste {
  Laeufe griffe;
  // Runs that no id names, which the window's end must still reach, or the exit would wait for
  // them to end by themselves: jobs whose id a newer job took over, and the probe runs.
  std::vector<std::weak_ptr<LaufGriff>> ohne_id;
  bool fenster_zerstoert = false;
};

// The window's cancel pass: every registered job and every run that no id names.
void alle_abbrechen(Laufliste& liste);

// The two fields are never locked together.
struct Zustand {
  Geschuetzt<std::optional<Werkzeug>> werkzeug;  // written only by `umgebung`
  Geschuetzt<Laufliste> laeufe;
};

// A full copy of the cached tools, or "ffmpeg fehlt noch." in the language of the moment.
Ergebnis<Werkzeug> werkzeug_holen(Zustand& z);

// Registers a job under the page's id; once the window is gone it is cancelled at once.
void lauf_anmelden(Zustand& z, const std::string& id, const std::shared_ptr<LaufGriff>& griff);
// Removes the job's entry, but only while it still holds this job's own handle.
void lauf_abmelden(Zustand& z, const std::string& id, const std::shared_ptr<LaufGriff>& griff);

// A handle for the one-shot runs of a command that cannot be cancelled by id (the analyses, the
// tool probe): only the window's end kills its child, and once the window is gone it is
// cancelled at once. It needs no unregistering: the entry goes with the last copy.
std::shared_ptr<LaufGriff> probe_anmelden(Zustand& z);

// A job's registration for the life of its command call: registered on construction,
// unregistered at the latest when the call ends, on every path (an escaping exception too, so a
// failed job never lingers in the map nor holds up the exit).
class Anmeldung {
 public:
  Anmeldung(Zustand& z, std::string id);
  ~Anmeldung();
  Anmeldung(const Anmeldung&) = delete;
  Anmeldung& operator=(const Anmeldung&) = delete;

  LaufGriff& griff() { return *griff_; }
  // Unregisters now; later calls and the destructor do nothing.
  void abmelden();

 private:
  Zustand& z_;
  std::string id_;
  std::shared_ptr<LaufGriff> griff_;
  bool angemeldet_ = true;
};

}  // namespace zarvik
