#include "app/kommandos/kodieren.h"

#include <system_error>

#include "app/kommandos/teildatei.h"
#include "app/src/anwendung.h"
#include "app/src/eingaben.h"
#include "app/src/ereignisse.h"
#include "kern/antworten.h"
#include "kern/befehl/befehl.h"
#include "kern/befehl/regeln.h"
#include "kern/lauf/kodieren_lauf.h"
#include "kern/lauf/laenge.h"
#include "kern/plattform/datei.h"
#include "kern/texte.h"
#include "kern/zahlen.h"
#include "kern/zielpfad.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// The paths from the page that reach ffmpeg: the source, the joined clips and a chosen folder.
Ergebnis<void> pfade_pruefen(const Info& info, const Einstellungen& e) {
  std::vector<std::string_view> pfade{info.pfad};
  // Clip paths are checked only when the job uses the clips, so an unused one cannot make it fail.
  if (clips_genutzt(info, e)) {
    if (e.intro) pfade.push_back(e.intro->pfad);
    if (e.outro) pfade.push_back(e.outro->pfad);
  }
  const auto ordner = gewaehlter_ordner(e);
  if (ordner) pfade.push_back(*ordner);
  for (const std::string_view pfad : pfade)
    if (auto absolut = absoluter_pfad(pfad); !absolut) return Fehler{absolut.fehler()};
  return {};
}

}  // namespace

Rueckgabe kodieren(Anwendung& app, const Parameter& parameter) {
  const std::string id = parameter.lesen("id", lesen::text);
  const Info info = parameter.lesen("info", lesen::info);
  const Einstellungen e = parameter.lesen("e", lesen::einstellungen);
  const float q = parameter.lesen("q", lesen::f32);
  auto werkzeug = werkzeug_holen(app.zustand());
  if (!werkzeug) return Fehler{werkzeug.fehler()};
  if (auto gueltig = auftrag_id_pruefen(id); !gueltig) return Fehler{gueltig.fehler()};
  if (auto pfade = pfade_pruefen(info, e); !pfade) return Fehler{pfade.fehler()};
  // A span of no length would run without "-t" to the end or join an endless piece.
  if (auto spanne = spanne_pruefen(info, e); !spanne) return Fehler{spanne.fehler()};
  if (auto gueltig = qualitaet_pruefen(e, q); !gueltig) return Fehler{gueltig.fehler()};

  auto beansprucht = ziel_beanspruchen(info, e);
  if (!beansprucht) return Fehler{beansprucht.fehler()};
  Teildatei& teil = beansprucht.wert();
  Anmeldung& anmeldung = parameter.anmeldung();

  // The list that planen shows, writing the partial file.
  const std::vector<std::string> liste =
      befehl_fuer_auftrag(info, e, werkzeug.wert().kann, q, teil.pfad().string());
  double geschrieben = 0.0;
  const auto melden = laenge_merken(
      [&app, &id](const Fortschritt& f) {
        (void)fortschritt_senden(app, ereignis::fortschritt, id, f);
      },
      geschrieben);
  const double geplant = ausgabe_dauer(info, e);
  const auto lauf =
      kodieren_lauf(werkzeug.wert().ffmpeg, liste, geplant, anmeldung.griff(), melden);
  anmeldung.abmelden();
  if (!lauf) {
    teil.loeschen();
    return lauf.fehlschlag();
  }
  // ffmpeg ends a source that is cut off or damaged where it stops being readable, with 0.
  if (deutlich_kuerzer(geschrieben, geplant, ausgabe_fps(info, e))) {
    teil.loeschen();
    return Fehler{einsetzen(text_waehlen(texte::ausgabe_zu_kurz),
                            {dezimal(geschrieben, 1), dezimal(geplant, 1)})};
  }
  if (auto eingesetzt = teil.einsetzen(); !eingesetzt) return Fehler{eingesetzt.fehler()};
  return json_text(Ausgabe{teil.ziel(), plattform::dateigroesse(teil.ziel())});
}

}  // namespace zarvik
