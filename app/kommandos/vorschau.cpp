/*
 * Renders the preview piece of an encode and reads single still frames, both with the ffmpeg held
 * in the application's state. vorschau gathers its parameters in one Vorschauauftrag, checks the
 * job, fits the wanted piece into the video and runs vorschau_rechnen under the call's
 * registration, with progress sent as events. standbild has neither job id nor progress and
 * answers with one picture.
 */
#include "app/kommandos/vorschau.h"

#include <algorithm>
#include <system_error>

#include "app/kommandos/antwort_json.h"
#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"
#include "app/src/eingaben.h"
#include "app/src/ereignisse.h"
#include "kern/antworten.h"
#include "kern/befehl/regeln.h"
#include "kern/bereiche.h"
#include "kern/plattform/kerne.h"
#include "kern/vorschau/standbild.h"
#include "kern/vorschau/stuecke.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// The work folder's "vorschau", made with every missing parent.
Ergebnis<fs::path> vorschau_ordner() {
  auto arbeit = arbeitsordner();
  if (!arbeit) return Fehler{arbeit.fehler()};
  const fs::path ordner = arbeit.wert() / "vorschau";
  std::error_code fehler;
  fs::create_directories(ordner, fehler);
  if (fehler) return Fehler{fehler.message()};
  return ordner;
}

// The checks that the encode of the same job makes before anything runs.
Ergebnis<void> auftrag_pruefen(const std::string& id, const Info& info, const Einstellungen& e,
                               float q) {
  // The first check that fails decides the error the page sees, so the order here is also the
  // order of the messages.
  if (auto gueltig = auftrag_id_pruefen(id); !gueltig) return gueltig;
  if (auto absolut = absoluter_pfad(info.pfad); !absolut) return Fehler{absolut.fehler()};
  if (auto spanne = spanne_pruefen(info, e); !spanne) return spanne;
  return qualitaet_pruefen(e, q);
}

}  // namespace

Stueck stueck_begrenzen(double laenge, double ab, double dauer) {
  Stueck s;
  // With `laenge` 10, an `ab` of 9.8 moves back to 9.0 and one of -3 becomes 0. With `laenge` 0.6
  // the latest start would be -0.4, which the inner max lifts to 0.
  s.ab = std::min(std::max(ab, 0.0), std::max(laenge - 1.0, 0.0));
  // With `laenge` 10, `s.ab` 9 and `dauer` 300, the wish is first limited to 120 and then cut to
  // the 1 second that is left. With `laenge` 0.3 the rest counts as 0.5, so the piece is then
  // longer than the video. Needs `s.ab` from the line above, not the raw `ab`.
  s.dauer = std::min(std::min(std::max(dauer, 1.0), 120.0), std::max(laenge - s.ab, 0.5));
  return s;
}

Rueckgabe vorschau(Anwendung& app, const Parameter& parameter) {
  Vorschauauftrag a;
  a.id = parameter.lesen("id", lesen::text);
  a.info = parameter.lesen("info", lesen::info);
  a.e = parameter.lesen("e", lesen::einstellungen);
  a.q = parameter.lesen("q", lesen::f32);
  const double ab = parameter.lesen("ab", lesen::f64);
  const double dauer = parameter.lesen("dauer", lesen::f64);
  auto werkzeug = werkzeug_holen(app.zustand());
  if (!werkzeug) return Fehler{werkzeug.fehler()};
  auto ordner = vorschau_ordner();
  if (!ordner) return Fehler{ordner.fehler()};
  if (auto gueltig = auftrag_pruefen(a.id, a.info, a.e, a.q); !gueltig)
    return Fehler{gueltig.fehler()};
  Anmeldung& anmeldung = parameter.anmeldung();

  a.ordner = std::move(ordner).wert();
  a.ffmpeg = werkzeug.wert().ffmpeg;
  a.kann = werkzeug.wert().kann;
  const Stueck stueck = stueck_begrenzen(a.info.dauer, ab, dauer);
  a.ab = stueck.ab;
  a.dauer = stueck.dauer;
  a.faeden = plattform::kerne_zaehlen();
  // Borrows `a` and `app`, which outlive the run below. A progress event that cannot be sent does
  // not stop the preview.
  const auto melden = [&app, &a](const Fortschritt& f) {
    (void)fortschritt_senden(app, ereignis::vorschau, a.id, f);
  };
  auto ergebnis = vorschau_rechnen(a, anmeldung.griff(), melden);
  // Gives up the id as soon as the work has returned, before success and failure part ways.
  anmeldung.abmelden();
  if (!ergebnis) return ergebnis.fehlschlag();
  return json_text(ergebnis.wert());
}

Rueckgabe standbild(Anwendung& app, const Parameter& parameter) {
  const std::string pfad = parameter.lesen("pfad", lesen::pfad);
  const double sek = parameter.lesen("sek", lesen::im_bereich<lesen::f64, bereiche::zeit>);
  // A missing `breite` stays nullopt, and standbild_filter chooses the filter for that case.
  const std::optional<std::uint32_t> breite = parameter.optional("breite", lesen::u32);
  auto werkzeug = werkzeug_holen(app.zustand());
  if (!werkzeug) return Fehler{werkzeug.fehler()};
  if (auto absolut = absoluter_pfad(pfad); !absolut) return Fehler{absolut.fehler()};
  // Not cancellable by id; only the window's end stops a frame that hangs.
  const auto griff = app.zustand().laeufe.einmal_anmelden();
  auto bild = standbild_lesen(werkzeug.wert().ffmpeg, pfad, sek, standbild_filter(breite), *griff,
                              app.fristen().standbild);
  if (!bild) return bild.fehlschlag();
  return antwort_json(bild.wert());
}

}  // namespace zarvik
