/*
 * Looks up a call's parameters by key and words the errors for unusable ones.
 */
#include "app/src/kommando.h"

namespace zarvik {

std::string parameter_fehler_text(std::string_view schluessel, std::string_view kommando,
                                  std::string_view grund) {
  return "invalid args `" + std::string(schluessel) + "` for command `" + std::string(kommando) +
         "`: " + std::string(grund);
}

const Json& Parameter::wert(std::string_view schluessel) const {
  if (!werte_.is_object()) lesen::falsche_art(werte_, "a map");
  const auto it = werte_.find(schluessel);
  // This has to leave by an exception, or the end iterator would be dereferenced below.
  if (it == werte_.end()) lesen::fehlendes_feld(schluessel);
  return *it;
}

Anmeldung& Parameter::anmeldung() const {
  if (anmeldung_ == nullptr)
    throw std::logic_error("command `" + std::string(kommando_) + "` has no registration");
  return *anmeldung_;
}

bool Parameter::vorhanden(std::string_view schluessel) const {
  // A non-object holds no keys here, so optional parameters give none where wert reports an error.
  return werte_.is_object() && werte_.contains(schluessel);
}

}  // namespace zarvik
