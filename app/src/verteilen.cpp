#include "app/src/verteilen.h"

#include <exception>
#include <memory>
#include <optional>
#include <system_error>

#include "app/src/anwendung.h"
#include "app/src/eingaben.h"

namespace zarvik {

namespace {

// A background call on its way to the pool, with the job's registration when it has one.
struct Hintergrundaufruf {
  Aufruf aufruf;
  std::optional<Anmeldung> anmeldung;
};

// Registers the job under its `id`. An id that cannot be read or registered is left to the
// command, which refuses it before it needs the registration.
void anmelden(Anwendung& app, const Kommando& kommando, Hintergrundaufruf& unterwegs) {
  std::string id;
  try {
    id = Parameter(kommando.name, unterwegs.aufruf.parameter).lesen("id", lesen::text);
  } catch (const ParameterFehler&) {
    return;
  }
  if (auftrag_id_pruefen(id)) unterwegs.anmeldung.emplace(app.zustand().laeufe, std::move(id));
}

void im_hintergrund_starten(Anwendung& app, const Kommando& kommando, Aufruf& aufruf) {
  // Shared, because the pool's task must be copyable and the call must stay reachable here.
  auto unterwegs = std::make_shared<Hintergrundaufruf>(std::move(aufruf));
  if (kommando.ausfuehrung == Ausfuehrung::abbrechbar) anmelden(app, kommando, *unterwegs);
  // The job leaves the registry before the page hears of its end.
  const auto antworten = [](Hintergrundaufruf& a, Rueckgabe r) {
    a.anmeldung.reset();
    a.aufruf.antwort.geben(std::move(r));
  };
  try {
    app.hintergrund().starten([&app, &kommando, unterwegs, antworten] {
      Anmeldung* anmeldung = unterwegs->anmeldung ? &*unterwegs->anmeldung : nullptr;
      antworten(*unterwegs,
                kommando_ausfuehren(app, kommando, unterwegs->aufruf.parameter, anmeldung));
    });
  } catch (const std::system_error& f) {
    antworten(*unterwegs, Fehler{"cannot start the background task: " + std::string(f.what())});
  }
}

}  // namespace

const Kommando* kommando_finden(std::span<const Kommando> tabelle, std::string_view name) {
  // The length rule first (kommando.h): a name the protocol cannot have is never compared.
  if (!name_laenge_erlaubt(name)) return nullptr;
  for (const Kommando& k : tabelle)
    if (k.name == name) return &k;
  return nullptr;
}

Rueckgabe kommando_ausfuehren(Anwendung& app, const Kommando& kommando, const Json& parameter,
                              Anmeldung* anmeldung) {
  const auto gescheitert = [&](std::string_view beschreibung) {
    return Fehler{"command `" + std::string(kommando.name) +
                  "` failed: " + std::string(beschreibung)};
  };
  try {
    return kommando.ausfuehren(app, Parameter(kommando.name, parameter, anmeldung));
  } catch (const ParameterFehler& f) {
    return Fehler{f.what()};
  } catch (const std::exception& f) {
    return gescheitert(f.what());
  } catch (...) {
    return gescheitert("unknown exception");
  }
}

bool aufruf_verteilen(Anwendung& app, std::span<const Kommando> tabelle, Aufruf& aufruf) {
  const Kommando* kommando = kommando_finden(tabelle, aufruf.name);
  if (kommando == nullptr) return false;
  if (kommando->ausfuehrung == Ausfuehrung::sofort)
    aufruf.antwort.geben(kommando_ausfuehren(app, *kommando, aufruf.parameter));
  else
    im_hintergrund_starten(app, *kommando, aufruf);
  return true;
}

std::string unbekanntes_kommando_text(std::string_view name) {
  return "unknown command `" + std::string(name) + "`";
}

}  // namespace zarvik
