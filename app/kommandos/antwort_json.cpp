/*
 * Gives null as fixed text and leaves writing a JSON string to Schreiber.
 */
#include "app/kommandos/antwort_json.h"

#include "kern/schreiben.h"

namespace zarvik {

std::string antwort_json_null() {
  return "null";
}

std::string antwort_json(std::string_view text) {
  Schreiber s;
  s.text(text);
  return std::move(s).fertig();
}

}  // namespace zarvik
