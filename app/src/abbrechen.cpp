/*
 * Reads the run's id from the call's parameters, applies `eintrag_abbrechen` to the run list's
 * handles inside the shared state's `mit`, and replies null.
 */
#include "app/src/abbrechen.h"

#include "app/src/antwort_json.h"
#include "app/src/anwendung.h"

namespace zarvik {

Rueckgabe abbrechen(Anwendung& app, const Argumente& argumente) {
  const std::string id = argumente.lesen("id", lesen::text);
  app.zustand().laeufe.mit([&](Laufliste& liste) { eintrag_abbrechen(liste.griffe, id); });
  return antwort_json_null();
}

}  // namespace zarvik
