/*
 * Works out what an encode would do and returns it as one Plan, claiming no file and starting no
 * ffmpeg. The argument list comes from the same befehl_fuer_auftrag that kodieren uses, but names
 * the final path where kodieren puts the partial file. A change to the checks or to the order of
 * arguments in one of the two commands therefore concerns the other as well.
 */
#include "app/kommandos/planen.h"

#include "app/src/anwendung.h"
#include "kern/befehl/befehl.h"
#include "kern/befehl/regeln.h"
#include "kern/befehl/ton_plan.h"
#include "kern/codec.h"
#include "kern/info.h"
#include "kern/schreiben.h"
#include "kern/zielpfad.h"

namespace zarvik {

float plan_qualitaet(const Einstellungen& e) {
  if (const auto* fest = std::get_if<Fest>(&e.qualitaet)) return fest->wert;
  return vorgabe_qualitaet(e.codec, e.geraet);
}

std::string befehl_text(const std::vector<std::string>& argumente) {
  std::string text = "ffmpeg";
  for (const std::string& a : argumente) {
    text += ' ';
    // The arguments "-i" and "a b.mp4" become: ffmpeg -i "a b.mp4".
    if (a.find(' ') != std::string::npos) {
      text += '"';
      text += a;
      text += '"';
    } else {
      text += a;
    }
  }
  return text;
}

Rueckgabe planen(Anwendung& app, const Parameter& parameter) {
  const Info info = parameter.lesen("info", lesen::info);
  const Einstellungen e = parameter.lesen("e", lesen::einstellungen);
  auto werkzeug = werkzeug_holen(app.zustand());
  if (!werkzeug) return Fehler{werkzeug.fehler()};
  // No list for a span of no length: it would never end or write an empty file.
  if (auto spanne = spanne_pruefen(info, e); !spanne) return Fehler{spanne.fehler()};
  const float q = plan_qualitaet(e);
  if (auto gueltig = qualitaet_pruefen(e, q); !gueltig) return Fehler{gueltig.fehler()};
  const Kann& kann = werkzeug.wert().kann;

  Plan plan;
  auto zielpfad = zielpfad_finden(info, e);
  if (!zielpfad) return Fehler{zielpfad.fehler()};
  plan.zielpfad = std::move(zielpfad).wert();
  // This text goes only into the displayed command line; plan.zielpfad keeps the path itself.
  const std::string ziel = pfad_text_verlustig(plan.zielpfad);
  const Aufloesung groesse = ausgabe_aufloesung(info, e);
  plan.hoehe = groesse.hoehe;
  plan.breite = groesse.breite;
  plan.ton = ton_planen_auftrag(info, e);
  plan.zehnBit = zehn_bit_entscheiden(info, e, kann);
  plan.fps = ausgabe_fps(info, e);
  plan.befehl = befehl_text(befehl_fuer_auftrag(info, e, kann, q, ziel));
  return json_text(plan);
}

}  // namespace zarvik
