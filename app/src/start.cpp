/*
 * Every start sets the language flag: a missing, unknown or "de" value of --lang clears it.
 */
#include "app/src/start.h"

#include "app/src/arbeitsordner.h"
#include "app/src/startoptionen.h"
#include "kern/sprache.h"

namespace zarvik {

void start_vorbereiten(std::span<const std::string> argumente) {
  frueheren_ordner_uebernehmen();
  englisch_setzen(option_lesen(argumente, "--lang", "de", "en") == "en");
}

}  // namespace zarvik
