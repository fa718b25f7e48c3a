/*
 * Runs the quality search for one job. Everything the page sent is checked before a folder is
 * created, then the search blocks until it has a result or fails, reporting its progress as events
 * under the job's id.
 */
#include "app/kommandos/suchen.h"

#include <filesystem>
#include <optional>

#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"
#include "app/src/eingaben.h"
#include "app/src/ereignisse.h"
#include "kern/antworten.h"
#include "kern/befehl/regeln.h"
#include "kern/suche/suche.h"
#include "kern/texte.h"

namespace zarvik {

Rueckgabe suchen(Anwendung& app, const Parameter& parameter) {
  const std::string id = parameter.lesen("id", lesen::text);
  const Info info = parameter.lesen("info", lesen::info);
  const Einstellungen e = parameter.lesen("e", lesen::einstellungen);
  auto werkzeug = werkzeug_holen(app.zustand());
  if (!werkzeug) return werkzeug.fehlschlag();
  // The id names a folder below "proben".
  if (auto gueltig = auftrag_id_pruefen(id); !gueltig) return gueltig.fehlschlag();
  if (auto pfad = absoluter_pfad(info.pfad); !pfad) return pfad.fehlschlag();
  if (auto spanne = spanne_pruefen(info, e); !spanne) return spanne.fehlschlag();
  // get_if gives null for a quality that is not fixed, which has no value to check here.
  if (const auto* fest = std::get_if<Fest>(&e.qualitaet)) {
    if (auto gueltig = qualitaet_pruefen(e, fest->wert); !gueltig) return gueltig.fehlschlag();
  }
  auto arbeit = arbeitsordner();
  if (!arbeit) return arbeit.fehlschlag();

  // This call's own, deleted when the call ends, before the job leaves the registry. A copied
  // picture is estimated without samples and needs none.
  std::optional<Jobordner> ordner;
  if (!e.bildKopieren) {
    auto neu = Jobordner::anlegen(arbeit.wert() / "proben", id);
    // Only this failure gets a prefix naming the work folder; the others are passed on unchanged.
    if (!neu) return Fehler{text_waehlen(texte::arbeitsordner) + ": " + neu.fehler()};
    ordner.emplace(std::move(neu).wert());
  }
  Anmeldung& anmeldung = parameter.anmeldung();
  // The tools are moved out, so werkzeug must not be read below. The job gets just the folder's
  // path, empty for a copied picture, so ordner has to stay alive until the search returns.
  const Suchauftrag auftrag{info, e, std::move(werkzeug).wert(),
                            ordner ? ordner->pfad() : std::filesystem::path()};
  // A progress event that cannot be sent is ignored and the search goes on.
  const auto melden = [&app, &id](const Stand& stand) {
    (void)suche_melden(app, ereignis::suche, id, stand);
  };
  const auto ergebnis = qualitaet_suchen(auftrag, anmeldung.griff(), melden);
  if (!ergebnis) return ergebnis.fehlschlag();
  return json_text(ergebnis.wert());
}

}  // namespace zarvik
