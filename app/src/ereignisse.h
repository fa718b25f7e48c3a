#pragma once
// Events to the page: emitted from any thread, delivered whole and in each thread's order.

#include <string>
#include <string_view>

#include "app/src/anwendung.h"
#include "kern/antworten.h"
#include "kern/ergebnis.h"

namespace zarvik {

// Event names are made of ASCII letters, digits and "-", "/", ":", "_".
bool ereignisname_gueltig(std::string_view name);

// Hands the payload (a JSON text) to the page without waiting for it. An invalid name is
// refused and nothing is emitted; callers drop the error, the job goes on.
Ergebnis<void> ereignis_senden(const Anwendung& app, std::string_view name, std::string nutzlast);

// The senders of the protocol's events; each takes its event's name from the table beside the
// commands (app/kommandos/tabelle.h).

// {id, f} under "fortschritt", "vorschau" or "tonmessung".
Ergebnis<void> fortschritt_senden(const Anwendung& app, std::string_view name, std::string_view id,
                                  const Fortschritt& f);

// The download's state under "laden", the record itself as the payload.
Ergebnis<void> ladestand_senden(const Anwendung& app, std::string_view name,
                                const Ladestand& stand);

// {id, stand} under "suche": a snapshot of the search's progress.
Ergebnis<void> suche_melden(const Anwendung& app, std::string_view name, std::string_view id,
                            const Stand& stand);

}  // namespace zarvik
