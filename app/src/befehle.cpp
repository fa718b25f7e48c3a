#include "app/src/befehle.h"

#include <exception>
#include <memory>
#include <system_error>

#include "app/src/abbrechen.h"
#include "app/src/abspielen.h"
#include "app/src/analysieren.h"
#include "app/src/anwendung.h"
#include "app/src/kodieren.h"
#include "app/src/planen.h"
#include "app/src/sprache_vorgaben.h"
#include "app/src/ton_bericht.h"
#include "app/src/ton_messen.h"
#include "app/src/umgebung.h"

namespace zarvik {

namespace {

// The protocol's commands built so far; ffmpeg_laden, standbild, suchen and vorschau join as they
// are built.
constexpr Befehl tabelle[] = {
    {"planen", Lauf::sofort, planen},
    {"sprache", Lauf::sofort, sprache},
    {"vorgaben", Lauf::sofort, vorgaben},
    {"abspielen", Lauf::sofort, abspielen},
    {"abbrechen", Lauf::sofort, abbrechen},
    {"ton_bericht", Lauf::sofort, ton_bericht},
    {"ton_vorschlag", Lauf::sofort, ton_vorschlag},
    {"umgebung", Lauf::hintergrund, umgebung},
    {"analysieren", Lauf::hintergrund, analysieren},
    {"clip_lesen", Lauf::hintergrund, clip_lesen},
    {"kodieren", Lauf::hintergrund, kodieren},
    {"ton_messen", Lauf::hintergrund, ton_messen},
};

constexpr std::size_t kuerzester_name = 6;
constexpr std::size_t laengster_name = 13;

void im_hintergrund_starten(Anwendung& app, const Befehl& befehl, Aufruf& aufruf) {
  // Shared, because the pool's task must be copyable and the call must stay reachable here.
  auto auftrag = std::make_shared<Aufruf>(std::move(aufruf));
  try {
    app.hintergrund().starten([&app, &befehl, auftrag] {
      auftrag->antwort.geben(befehl_ausfuehren(app, befehl, auftrag->argumente));
    });
  } catch (const std::system_error& f) {
    auftrag->antwort.geben(Fehler{"cannot start the background task: " + std::string(f.what())});
  }
}

}  // namespace

std::span<const Befehl> befehle() {
  return tabelle;
}

const Befehl* befehl_finden(std::span<const Befehl> tabelle, std::string_view name) {
  if (name.size() < kuerzester_name || name.size() > laengster_name) return nullptr;
  for (const Befehl& b : tabelle)
    if (b.name == name) return &b;
  return nullptr;
}

Rueckgabe befehl_ausfuehren(Anwendung& app, const Befehl& befehl, const Json& argumente) {
  const auto gescheitert = [&](std::string_view beschreibung) {
    return Fehler{"command `" + std::string(befehl.name) +
                  "` failed: " + std::string(beschreibung)};
  };
  try {
    return befehl.ausfuehren(app, Argumente(befehl.name, argumente));
  } catch (const ArgumentFehler& f) {
    return Fehler{f.what()};
  } catch (const std::exception& f) {
    return gescheitert(f.what());
  } catch (...) {
    return gescheitert("unknown exception");
  }
}

bool aufruf_verteilen(Anwendung& app, Aufruf& aufruf) {
  return aufruf_verteilen(app, befehle(), aufruf);
}

bool aufruf_verteilen(Anwendung& app, std::span<const Befehl> tabelle, Aufruf& aufruf) {
  const Befehl* befehl = befehl_finden(tabelle, aufruf.name);
  if (befehl == nullptr) return false;
  if (befehl->lauf == Lauf::sofort)
    aufruf.antwort.geben(befehl_ausfuehren(app, *befehl, aufruf.argumente));
  else
    im_hintergrund_starten(app, *befehl, aufruf);
  return true;
}

std::string unbekannter_befehl_text(std::string_view name) {
  return "unknown command `" + std::string(name) + "`";
}

}  // namespace zarvik
