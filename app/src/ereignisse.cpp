/*
 * Serialises progress records to JSON and passes them to the application as named events. The
 * typed senders all go through ereignis_senden, which checks the name before emitting.
 */
#include "app/src/ereignisse.h"

#include <algorithm>

#include "kern/antworten.h"

namespace zarvik {

bool ereignisname_gueltig(std::string_view name) {
  const auto erlaubt = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  };
  // An empty range satisfies all_of, so the empty name needs its own test.
  return !name.empty() && std::all_of(name.begin(), name.end(), erlaubt);
}

Ergebnis<void> ereignis_senden(const Anwendung& app, std::string_view name, std::string nutzlast) {
  // A name such as "a b" fails on its space and comes back quoted in the error.
  if (!ereignisname_gueltig(name)) return Fehler{"invalid event name `" + std::string(name) + "`"};
  app.ereignis_weitergeben(std::string(name), nutzlast);
  return {};
}

Ergebnis<void> fortschritt_senden(const Anwendung& app, std::string_view name, std::string_view id,
                                  const Fortschritt& f) {
  // The payload is serialised before the name is checked, so a refused name still costs that work.
  return ereignis_senden(app, name, json_text(Fortschrittsmeldung{std::string(id), f}));
}

Ergebnis<void> ladestand_senden(const Anwendung& app, std::string_view name,
                                const Ladestand& stand) {
  return ereignis_senden(app, name, json_text(stand));
}

Ergebnis<void> suche_melden(const Anwendung& app, std::string_view name, std::string_view id,
                            const Stand& stand) {
  return ereignis_senden(app, name, json_text(Suchmeldung{std::string(id), stand}));
}

}  // namespace zarvik
