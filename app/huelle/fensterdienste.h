#pragma once
// The shell's own operations in the window: what huelle.js's dialog, oeffner and fenster parts
// call (names and parameters in app/dienste/huellendienste.h).

#include <gtk/gtk.h>

#include <string>

#include "app/huelle/ablage.h"
#include "app/huelle/dialogvorgaben.h"
#include "app/src/aufruf.h"
#include "kern/lesen.h"

namespace zarvik {

class Fensterdienste {
 public:
  // With `automatisiert` (tests only) the page may also play a drop: "ablage.einspielen" {uris},
  // and prepare the native dialogs' answers and read what they were asked (dialogvorgaben.h).
  Fensterdienste(GtkWindow* fenster, Ablage& ablage, bool automatisiert);
  Fensterdienste(const Fensterdienste&) = delete;
  Fensterdienste& operator=(const Fensterdienste&) = delete;
  ~Fensterdienste();

  // One call of the page, answered exactly once: unknown names and malformed parameters with
  // their error text. Main thread.
  void rufen(const std::string& name, const Json& parameter, Antwort antwort);

  // Whether the page holds the window's close request ("fenster.schliessenAbfangen").
  bool schliessen_abgefangen() const { return abgefangen_; }
  // The page went away (a new load, or its process ended), and its close handlers with it.
  void seite_weg() { abgefangen_ = false; }

 private:
  void ausfuehren(const std::string& name, const Json& parameter, Antwort& antwort);

  GtkWindow* fenster_;  // a weak pointer: null once the window is gone
  Ablage& ablage_;
  bool automatisiert_;
  Dialogvorgaben vorgaben_;  // used only when automated
  bool abgefangen_ = false;
};

}  // namespace zarvik
