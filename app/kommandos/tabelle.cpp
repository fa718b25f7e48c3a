/*
 * Ties each command name of the page to its handler and to the way it runs, in one table fixed at
 * compile time. A new command needs its header included and a row here; a name of a length that
 * the lookup refuses stops the build. The second column has to fit the handler: kodieren and
 * suchen use parameter.anmeldung() and stand as abbrechbar, while planen and sprache do without it
 * and run as sofort.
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
    {"planen", Ablauf::sofort, planen},
    {"sprache", Ablauf::sofort, sprache},
    {"vorgaben", Ablauf::sofort, vorgaben},
    {"abspielen", Ablauf::sofort, abspielen},
    {"abbrechen", Ablauf::sofort, abbrechen},
    {"ton_bericht", Ablauf::sofort, ton_bericht},
    {"ton_vorschlag", Ablauf::sofort, ton_vorschlag},
    {"umgebung", Ablauf::hintergrund, umgebung},
    {"ffmpeg_laden", Ablauf::hintergrund, ffmpeg_laden},
    {"analysieren", Ablauf::hintergrund, analysieren},
    {"clip_lesen", Ablauf::hintergrund, clip_lesen},
    {"standbild", Ablauf::hintergrund, standbild},
    {"suchen", Ablauf::abbrechbar, suchen},
    {"kodieren", Ablauf::abbrechbar, kodieren},
    {"vorschau", Ablauf::abbrechbar, vorschau},
    {"ton_messen", Ablauf::abbrechbar, ton_messen},
};

// kommando_finden never looks up a name outside the protocol's lengths: such an entry could
// never be called.
static_assert(std::all_of(std::begin(tabelle), std::end(tabelle),
                          [](const Kommando& k) { return name_laenge_erlaubt(k.name); }));

}  // namespace

// The span points at the constant table, so it stays valid for the whole run and callers may keep
// it.
std::span<const Kommando> kommandos() {
  return tabelle;
}

}  // namespace zarvik
