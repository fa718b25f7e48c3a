/*
 * Passes the page's job id on to the app's registry and answers null in either case.
 */
#include "app/kommandos/abbrechen.h"

#include "app/kommandos/antwort_json.h"
#include "app/src/anwendung.h"

namespace zarvik {

Rueckgabe abbrechen(Anwendung& app, const Parameter& parameter) {
  const std::string id = parameter.lesen("id", lesen::text);
  app.zustand().laeufe.abbrechen(id);
  return antwort_json_null();
}

}  // namespace zarvik
