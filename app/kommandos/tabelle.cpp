/*
 * Binds each command name the page may call to its handler and to the way that handler runs. The
 * table is a compile-time constant whose names are checked during the build; kommandos() hands it
 * out as a view, and the caller passes that on to aufruf_verteilen with each call. A handler that
 * fetches parameter.anmeldung(), as vorschau and ton_messen do, is listed as abbrechbar, while
 * standbild and umgebung register their runs themselves and stand as hintergrund.
 */
#include "app/kommandos/tabelle.h"

#include <algorithm>

#include "app/kommandos/abbrechen.h"
#include "app/kommandos/abspielen.h"
#include "app/kommandos/analysieren.h"
#include "app/kommandos/ffmpeg_laden.h"
#include "app/kommandos/kodieren.h"
#include "app/kommandos/planen.h"
#include "app/kommandos/sprache_vorgaben.h"
#include "app/kommandos/suchen.h"
#include "app/kommandos/ton_bericht.h"
#include "app/kommandos/ton_messen.h"
#include "app/kommandos/umgebung.h"
#include "app/kommandos/vorschau.h"

namespace zarvik {

namespace {

// The protocol's sixteen commands.
constexpr Kommando tabelle[] = {
    {"planen", Ausfuehrung::sofort, planen},
    {"sprache", Ausfuehrung::sofort, sprache},
    {"vorgaben", Ausfuehrung::sofort, vorgaben},
    {"abspielen", Ausfuehrung::sofort, abspielen},
    {"abbrechen", Ausfuehrung::sofort, abbrechen},
    {"ton_bericht", Ausfuehrung::sofort, ton_bericht},
    {"ton_vorschlag", Ausfuehrung::sofort, ton_vorschlag},
    {"umgebung", Ausfuehrung::hintergrund, umgebung},
    {"ffmpeg_laden", Ausfuehrung::hintergrund, ffmpeg_laden},
    {"analysieren", Ausfuehrung::hintergrund, analysieren},
    {"clip_lesen", Ausfuehrung::hintergrund, clip_lesen},
    {"standbild", Ausfuehrung::hintergrund, standbild},
    {"suchen", Ausfuehrung::abbrechbar, suchen},
    {"kodieren", Ausfuehrung::abbrechbar, kodieren},
    {"vorschau", Ausfuehrung::abbrechbar, vorschau},
    {"ton_messen", Ausfuehrung::abbrechbar, ton_messen},
};

// kommando_finden never looks up a name outside the protocol's lengths: such an entry could
// never be called.
static_assert(std::all_of(std::begin(tabelle), std::end(tabelle),
                          [](const Kommando& k) { return name_laenge_erlaubt(k.name); }));

}  // namespace

// The span points at static storage, so it stays valid for the whole run and may be kept without
// copying the entries.
std::span<const Kommando> kommandos() {
  return tabelle;
}

}  // namespace zarvik
