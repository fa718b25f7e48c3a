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

// The protocol's five events, by name: every sender names its event from here.
namespace ereignis {
inline constexpr std::string_view fortschritt = "fortschritt";  // {id, f} of an encode
inline constexpr std::string_view suche = "suche";              // {id, stand} of a search
inline constexpr std::string_view vorschau = "vorschau";        // {id, f} of a preview
inline constexpr std::string_view tonmessung = "tonmessung";    // {id, f} of a loudness run
inline constexpr std::string_view laden = "laden";              // the download's state
}  // namespace ereignis

// The senders of the protocol's events, each under one of the names above.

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
