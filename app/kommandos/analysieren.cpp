/*
 * Both commands run the same analysis of the page's path and differ only in the reply: one sends
 * the whole Info, the other narrows it to a Clip and may refuse it.
 */
#include "app/kommandos/analysieren.h"

#include "app/src/anwendung.h"
#include "app/src/eingaben.h"
#include "kern/analyse.h"
#include "kern/info.h"
#include "kern/texte.h"

namespace zarvik {

namespace {

Ergebnis<Info> analyse(Anwendung& app, const Parameter& parameter) {
  const std::string pfad = parameter.lesen("pfad", lesen::pfad);
  auto werkzeug = werkzeug_holen(app.zustand());
  if (!werkzeug) return Fehler{werkzeug.fehler()};
  if (auto absolut = absoluter_pfad(pfad); !absolut) return Fehler{absolut.fehler()};
  // Held in a local so that the registration lasts until the analysis has returned.
  const auto griff = app.zustand().laeufe.einmal_anmelden();
  return video_analysieren(werkzeug.wert().ffprobe, pfad, *griff, app.fristen().analyse);
}

}  // namespace

Ergebnis<Clip> clip_aus_info(const Info& info) {
  // Only the width is tested, not the height. A duration of exactly 0.05 is refused, 0.06 passes.
  if (info.breite == 0 || info.dauer <= 0.05)
    return Fehler{text_waehlen(texte::kein_video_mit_bild)};
  // A clip counts as having sound as soon as the Info's sound field is not empty.
  return Clip{info.pfad, info.breite, info.hoehe, info.dauer, !info.ton.empty(), info.hdr};
}

Rueckgabe analysieren(Anwendung& app, const Parameter& parameter) {
  auto info = analyse(app, parameter);
  if (!info) return info.fehlschlag();
  return json_text(info.wert());
}

Rueckgabe clip_lesen(Anwendung& app, const Parameter& parameter) {
  auto info = analyse(app, parameter);
  if (!info) return info.fehlschlag();
  auto clip = clip_aus_info(info.wert());
  if (!clip) return Fehler{clip.fehler()};
  return json_text(clip.wert());
}

}  // namespace zarvik
