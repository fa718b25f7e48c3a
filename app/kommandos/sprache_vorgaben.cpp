/*
 * Serves the page's start: one command stores the language choice, the other reads theme and
 * language from the program's arguments.
 */
#include "app/kommandos/sprache_vorgaben.h"

#include "app/kommandos/antwort_json.h"
#include "app/src/anwendung.h"
#include "app/src/startoptionen.h"
#include "kern/antworten.h"
#include "kern/sprache.h"

namespace zarvik {

Rueckgabe sprache(Anwendung&, const Parameter& parameter) {
  englisch_setzen(parameter.lesen("englisch", lesen::wahrheit));
  return antwort_json_null();
}

Rueckgabe vorgaben(Anwendung& app, const Parameter&) {
  // Each option is read on its own, so an unusable theme does not affect the language.
  const Vorgaben v{option_lesen(app.argumente(), "--theme", "light", "dark"),
                   option_lesen(app.argumente(), "--lang", "de", "en")};
  return json_text(v);
}

}  // namespace zarvik
