/*
 * Measures the loudness of a video's audio tracks with ffmpeg, as a cancellable job that works in
 * a folder of its own and sends its progress as events. The tool, the id, the path and the work
 * folder are checked before the registration is fetched, so a refused call starts nothing.
 */
#include "app/kommandos/ton_messen.h"

#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"
#include "app/src/eingaben.h"
#include "app/src/ereignisse.h"
#include "kern/messung.h"
#include "kern/ton/messen.h"

namespace zarvik {

namespace {

std::vector<std::uint32_t> spurnummern(const Info& info) {
  std::vector<std::uint32_t> nummern;
  for (const Tonspur& spur : info.ton) nummern.push_back(spur.nr);
  return nummern;
}

}  // namespace

Rueckgabe ton_messen(Anwendung& app, const Parameter& parameter) {
  const std::string id = parameter.lesen("id", lesen::text);
  const Info info = parameter.lesen("info", lesen::info);
  auto werkzeug = werkzeug_holen(app.zustand());
  if (!werkzeug) return Fehler{werkzeug.fehler()};
  const std::vector<std::uint32_t> nummern = spurnummern(info);
  // Stands after the tool check but before the others: without ffmpeg even a silent video is an
  // error, while an odd id or path does not matter to it.
  if (nummern.empty()) return json_text(std::vector<Messung>{});
  if (auto gueltig = auftrag_id_pruefen(id); !gueltig) return Fehler{gueltig.fehler()};
  if (auto absolut = absoluter_pfad(info.pfad); !absolut) return Fehler{absolut.fehler()};
  auto arbeit = arbeitsordner();
  if (!arbeit) return Fehler{arbeit.fehler()};

  Anmeldung& anmeldung = parameter.anmeldung();
  // The lambda bounds the life of the job folder: it ends with the measuring, on failure too, and
  // so before the id is given up below.
  auto messung = [&]() -> Ergebnis<std::vector<Messung>> {
    // This call's own, so that another measurement under the same id never empties it.
    const auto ordner = Jobordner::anlegen(arbeit.wert() / "ton", id);
    if (!ordner) return Fehler{ordner.fehler()};
    const auto melden = [&app, &id](const Fortschritt& f) {
      (void)fortschritt_senden(app, ereignis::tonmessung, id, f);
    };
    return lautheit_messen(ordner.wert().pfad(), werkzeug.wert().ffmpeg, info, nummern,
                           anmeldung.griff(), melden);
  }();
  anmeldung.abmelden();
  if (!messung) return messung.fehlschlag();
  return json_text(messung.wert());
}

}  // namespace zarvik
