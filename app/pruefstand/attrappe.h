#pragma once
// The test host's stand-in for the shell's own services (huelle.js's dialog, oeffner and fenster
// operations): the dialogs, the question and revealing a file answer from answers that a test
// queued beforehand, and every call is recorded with its parameters.
//
// The queued answers are taken one per call of "dialog.oeffnen", "dialog.frage" and
// "oeffner.imOrdnerZeigen", in order: {"fehler": TEXT} rejects the call with TEXT; otherwise the
// open dialog answers the entry as it is (a list of paths, one path, null for cancel), the
// question true only for true, the reveal null. With nothing queued the dialogs are cancelled
// (null, false) and the reveal succeeds.

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "app/src/aufruf.h"
#include "kern/lesen.h"

namespace zarvik {

class Attrappe {
 public:
  // One shell call of the page by its name; none for a name the shell does not have.
  std::optional<Rueckgabe> rufen(const std::string& name, const Json& parameter);

  void antworten_einreihen(const Json& antworten);
  // The recorded calls as a JSON list of {"name", "args"}, oldest first.
  std::string aufrufe_json() const;
  // Whether the page holds the close request ("fenster.schliessenAbfangen").
  bool schliessen_abgefangen() const;

 private:
  std::optional<Json> naechste_antwort();

  mutable std::mutex mutex_;
  std::deque<Json> antworten_;
  std::string aufrufe_;  // the list's members, comma-separated
  bool abgefangen_ = false;
};

}  // namespace zarvik
