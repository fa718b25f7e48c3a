#include "app/src/befehle.h"

#include <exception>
#include <memory>
#include <optional>
#include <system_error>

#include "app/src/abbrechen.h"
#include "app/src/abspielen.h"
#include "app/src/analysieren.h"
#include "app/src/anwendung.h"
#include "app/src/eingaben.h"
#include "app/src/kodieren.h"
#include "app/src/planen.h"
#include "app/src/sprache_vorgaben.h"
#include "app/src/umgebung.h"
#include "app/src/vorschau.h"

namespace zarvik {

namespace {

// The protocol's commands built so far; ton_bericht, ton_vorschlag, ffmpeg_laden, suchen and
// ton_messen join as they are built.
constexpr Befehl tabelle[] = {
    {"planen", Lauf::sofort, planen},
    {"sprache", Lauf::sofort, sprache},
    {"vorgaben", Lauf::sofort, vorgaben},
    {"abspielen", Lauf::sofort, abspielen},
    {"abbrechen", Lauf::sofort, abbrechen},
    {"umgebung", Lauf::hintergrund, umgebung},
    {"analysieren", Lauf::hintergrund, analysieren},
    {"clip_lesen", Lauf::hintergrund, clip_lesen},
    {"standbild", Lauf::hintergrund, standbild},
    {"kodieren", Lauf::abbrechbar, kodieren},
    {"vorschau", Lauf::abbrechbar, vorschau},
};

constexpr std::size_t kuerzester_name = 6;
constexpr std::size_t laengster_name = 13;

// A background call on its way to the pool, with the job's registration when it has one.
struct Auftrag {
  Aufruf aufruf;
  std::optional<Anmeldung> anmeldung;
};

// Registers the job under its `id`. An id that cannot be read or registered is left to the
// command, which refuses it before it needs the registration.
void anmelden(Anwendung& app, const Befehl& befehl, Auftrag& auftrag) {
  std::string id;
  try {
    id = Argumente(befehl.name, auftrag.aufruf.argumente).lesen("id", lesen::text);
  } catch (const ArgumentFehler&) {
    return;
  }
  if (auftrag_id_pruefen(id)) auftrag.anmeldung.emplace(app.zustand(), std::move(id));
}

void im_hintergrund_starten(Anwendung& app, const Befehl& befehl, Aufruf& aufruf) {
  // Shared, because the pool's task must be copyable and the call must stay reachable here.
  auto auftrag = std::make_shared<Auftrag>(std::move(aufruf));
  if (befehl.lauf == Lauf::abbrechbar) anmelden(app, befehl, *auftrag);
  // The job leaves the registry before the page hears of its end.
  const auto antworten = [](Auftrag& a, Rueckgabe r) {
    a.anmeldung.reset();
    a.aufruf.antwort.geben(std::move(r));
  };
  try {
    app.hintergrund().starten([&app, &befehl, auftrag, antworten] {
      Anmeldung* anmeldung = auftrag->anmeldung ? &*auftrag->anmeldung : nullptr;
      antworten(*auftrag, befehl_ausfuehren(app, befehl, auftrag->aufruf.argumente, anmeldung));
    });
  } catch (const std::system_error& f) {
    antworten(*auftrag, Fehler{"cannot start the background task: " + std::string(f.what())});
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

Rueckgabe befehl_ausfuehren(Anwendung& app, const Befehl& befehl, const Json& argumente,
                            Anmeldung* anmeldung) {
  const auto gescheitert = [&](std::string_view beschreibung) {
    return Fehler{"command `" + std::string(befehl.name) +
                  "` failed: " + std::string(beschreibung)};
  };
  try {
    return befehl.ausfuehren(app, Argumente(befehl.name, argumente, anmeldung));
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
