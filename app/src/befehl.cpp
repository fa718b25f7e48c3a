/*
 * Looks up one argument of a call by its key. `wert` throws the bare reader error, and the
 * header's `lesen` adds the key and the command to it through `argument_fehler_text`.
 */
#include "app/src/befehl.h"

namespace zarvik {

std::string argument_fehler_text(std::string_view schluessel, std::string_view befehl,
                                 std::string_view meldung) {
  return "invalid args `" + std::string(schluessel) + "` for command `" + std::string(befehl) +
         "`: " + std::string(meldung);
}

const Json& Argumente::wert(std::string_view schluessel) const {
  // Tested before the lookup, so a list is reported as the wrong kind and not as a missing key.
  if (!werte_.is_object()) lesen::falsche_art(werte_, "a map");
  const auto it = werte_.find(schluessel);
  if (it == werte_.end()) lesen::fehlendes_feld(schluessel);
  return *it;
}

Anmeldung& Argumente::anmeldung() const {
  if (anmeldung_ == nullptr)
    throw std::logic_error("command `" + std::string(befehl_) + "` has no registration");
  return *anmeldung_;
}

bool Argumente::vorhanden(std::string_view schluessel) const {
  return werte_.is_object() && werte_.contains(schluessel);
}

}  // namespace zarvik
