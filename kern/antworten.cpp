/*
 * Turns each reply and event record into one JSON object, with the record's fields as keys in a
 * fixed order. A schreiben overload fills a Schreiber between objekt_auf and objekt_zu, and the
 * json_text overload for the same type wraps that into a finished string. Records holding tool
 * paths take a second route that can fail: their paths become strict text before the object is
 * opened, and an error goes back to the caller instead of text. Other paths are converted by the
 * lossy function, so they cannot make a reply fail.
 */
#include "kern/antworten.h"

#include "kern/schreiben.h"

namespace zarvik {

void schreiben(Schreiber& s, const TonPlan& w) {
  s.objekt_auf();
  s.feld("spuren", w.spuren);  // pairs as [title, kbps]
  s.feld("args", w.args);
  s.feld("filterComplex", w.filterComplex);
  s.feld("einzeln", w.einzeln);
  s.objekt_zu();
}

// Returns nothing, so it has no way to report a bad path: zielpfad goes through the lossy
// conversion here.
void schreiben(Schreiber& s, const Plan& w) {
  s.objekt_auf();
  s.feld("zielpfad", pfad_text_verlustig(w.zielpfad));
  s.feld("ton", w.ton);
  s.feld("zehnBit", w.zehnBit);
  s.feld("hoehe", w.hoehe);
  s.feld("breite", w.breite);
  s.feld("fps", w.fps);
  s.feld("befehl", w.befehl);
  s.objekt_zu();
}

namespace {

// Path texts that have passed the strict conversion. Holding them apart from Werkzeug lets the
// check finish before the first character of output.
struct Werkzeugpfade {
  std::string ffmpeg;
  std::string ffprobe;
};

// Converts ffmpeg first and stops at the first failure, so when both paths are unusable the error
// is the one for ffmpeg.
Ergebnis<Werkzeugpfade> werkzeugpfade(const Werkzeug& w) {
  auto ffmpeg = pfad_text_streng(w.ffmpeg);
  if (!ffmpeg) return Fehler{ffmpeg.fehler()};
  auto ffprobe = pfad_text_streng(w.ffprobe);
  if (!ffprobe) return Fehler{ffprobe.fehler()};
  return Werkzeugpfade{std::move(ffmpeg).wert(), std::move(ffprobe).wert()};
}

// Takes the converted texts as a parameter instead of converting here: once the object is open
// there is no way back, so nothing in this step may fail on a path.
void werkzeug_schreiben(Schreiber& s, const Werkzeug& w, const Werkzeugpfade& pfade) {
  s.objekt_auf();
  s.feld("ffmpeg", pfade.ffmpeg);
  s.feld("ffprobe", pfade.ffprobe);
  s.feld("version", w.version);
  s.feld("kann", w.kann);
  s.objekt_zu();
}

}  // namespace

// The conversion must stay ahead of the writing. Otherwise a refused path would leave a
// half-written object in a Schreiber that may already hold the caller's other output.
Ergebnis<void> schreiben(Schreiber& s, const Werkzeug& w) {
  auto pfade = werkzeugpfade(w);
  if (!pfade) return Fehler{pfade.fehler()};
  werkzeug_schreiben(s, w, pfade.wert());
  return {};
}

Ergebnis<void> schreiben(Schreiber& s, const Umgebung& w) {
  // Filled exactly when w.werkzeug is set, which is why the later dereference under the same
  // condition is valid.
  std::optional<Werkzeugpfade> pfade;
  if (w.werkzeug) {
    auto gefunden = werkzeugpfade(*w.werkzeug);
    if (!gefunden) return Fehler{gefunden.fehler()};
    pfade = std::move(gefunden).wert();
  }
  s.objekt_auf();
  // The key is written in both cases, with null when no tools were found, so a reader finds the
  // same set of keys either way.
  s.schluessel("werkzeug");
  if (w.werkzeug) {
    werkzeug_schreiben(s, *w.werkzeug, *pfade);
  } else {
    s.null();
  }
  s.feld("fehler", w.fehler);
  // Unlike the tool paths, an ordner that is not valid UTF-8 does not turn the whole reply into an
  // error.
  s.feld("ordner", pfad_text_verlustig(w.ordner));
  s.feld("kerne", w.kerne);
  s.objekt_zu();
  return {};
}

void schreiben(Schreiber& s, const Suchergebnis& w) {
  s.objekt_auf();
  s.feld("q", w.q);
  s.feld("ziel", w.ziel);
  s.feld("vmaf", w.vmaf);
  s.feld("vmafMin", w.vmafMin);
  s.feld("bytes", w.bytes);
  s.feld("videoKbps", w.videoKbps);
  s.feld("tonKbps", w.tonKbps);
  s.feld("dauerSek", w.dauerSek);
  s.feld("punkte", w.punkte);
  s.feld("zielVerfehlt", w.zielVerfehlt);
  s.feld("proben", w.proben);
  s.feld("lohntNicht", w.lohntNicht);
  s.feld("quelleBytes", w.quelleBytes);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Stand& w) {
  s.objekt_auf();
  s.feld("schritt", w.schritt);
  s.feld("anteil", w.anteil);
  s.feld("punkte", w.punkte);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Ausgabe& w) {
  s.objekt_auf();
  s.feld("pfad", pfad_text_verlustig(w.pfad));
  s.feld("bytes", w.bytes);
  s.objekt_zu();
}

// All three paths take the lossy form, so the texts may differ from the real file names where
// those are not valid UTF-8.
void schreiben(Schreiber& s, const VorschauErgebnis& w) {
  s.objekt_auf();
  s.feld("neu", pfad_text_verlustig(w.neu));
  s.feld("neuAnzeige", pfad_text_verlustig(w.neuAnzeige));
  s.feld("original", pfad_text_verlustig(w.original));
  s.feld("bytes", w.bytes);
  s.feld("kbps", w.kbps);
  s.feld("bytesGanz", w.bytesGanz);
  s.feld("vmaf", w.vmaf);
  s.feld("ab", w.ab);
  s.feld("dauer", w.dauer);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Vorgaben& w) {
  s.objekt_auf();
  s.feld("theme", w.theme);
  s.feld("lang", w.lang);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Vorschlag& w) {
  s.objekt_auf();
  s.feld("pegel", w.pegel);
  s.feld("bericht", w.bericht);
  s.feld("hinweise", w.hinweise);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Fortschritt& w) {
  s.objekt_auf();
  s.feld("anteil", w.anteil);
  s.feld("sek", w.sek);
  s.feld("bytes", w.bytes);
  s.feld("tempo", w.tempo);
  s.feld("fps", w.fps);
  s.feld("restSek", w.restSek);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Ladestand& w) {
  s.objekt_auf();
  s.feld("bytes", w.bytes);
  s.feld("gesamt", w.gesamt);
  s.feld("schritt", w.schritt);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Fortschrittsmeldung& w) {
  s.objekt_auf();
  s.feld("id", w.id);
  s.feld("f", w.f);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Suchmeldung& w) {
  s.objekt_auf();
  s.feld("id", w.id);
  s.feld("stand", w.stand);
  s.objekt_zu();
}

namespace {

// The counterpart of als_json_text for types whose schreiben returns an Ergebnis. The Schreiber is
// local, so on failure it is dropped and the caller receives only the error, never partial JSON.
template <class T>
Ergebnis<std::string> als_text_pruefend(const T& w) {
  Schreiber s;
  const auto geschrieben = schreiben(s, w);
  if (!geschrieben) return Fehler{geschrieben.fehler()};
  return std::move(s).fertig();
}

}  // namespace

std::string json_text(const TonPlan& w) {
  return als_json_text(w);
}
std::string json_text(const Plan& w) {
  return als_json_text(w);
}
// The caller has to test the result before using the text: a tool path that fails the strict
// conversion arrives here as an error.
Ergebnis<std::string> json_text(const Werkzeug& w) {
  return als_text_pruefend(w);
}
Ergebnis<std::string> json_text(const Umgebung& w) {
  return als_text_pruefend(w);
}
std::string json_text(const Suchergebnis& w) {
  return als_json_text(w);
}
std::string json_text(const Stand& w) {
  return als_json_text(w);
}
std::string json_text(const Ausgabe& w) {
  return als_json_text(w);
}
std::string json_text(const VorschauErgebnis& w) {
  return als_json_text(w);
}
std::string json_text(const Vorgaben& w) {
  return als_json_text(w);
}
std::string json_text(const Vorschlag& w) {
  return als_json_text(w);
}
std::string json_text(const Fortschritt& w) {
  return als_json_text(w);
}
std::string json_text(const Ladestand& w) {
  return als_json_text(w);
}
std::string json_text(const Fortschrittsmeldung& w) {
  return als_json_text(w);
}
std::string json_text(const Suchmeldung& w) {
  return als_json_text(w);
}

}  // namespace zarvik
