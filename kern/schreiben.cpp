/*
 * Turns the program's records into JSON text. Schreiber appends to one string and keeps a stack of
 * the open objects and lists, from which it places commas and rejects calls in a wrong order with
 * a logic_error. The record functions each write one object through it, and the json_text
 * functions wrap a fresh writer around a single value and take the finished text. Records with
 * tool paths can fail, since those paths must be valid UTF-8; other paths are written with the
 * invalid parts replaced.
 */
#include "kern/schreiben.h"

#include <cmath>
#include <stdexcept>

#include "kern/text.h"
#include "kern/zahlen.h"

namespace zarvik {

// ---------------------------------------------------------------------------------------------
// The streaming writer

void Schreiber::vor_wert() {
  // Every value passes through here before its own text is appended. With no open level it is the
  // whole document, so only one is allowed.
  if (ebenen_.empty()) {
    if (wert_geschrieben_) throw std::logic_error("Schreiber: a second value at the top level");
    wert_geschrieben_ = true;
    return;
  }
  Ebene& ebene = ebenen_.back();
  if (ebene.art == Art::objekt) {
    // Inside an object the key has already placed the comma, so the value only uses up the pending
    // key. Key "q", value 5, key "ok", value true thus give {"q":5,"ok":true}.
    if (!nach_schluessel_) throw std::logic_error("Schreiber: a value in an object needs a key");
    nach_schluessel_ = false;
    return;
  }
  // In a list the comma goes before each element but the first, so none is left over at the end:
  // 1, 2 gives [1,2].
  if (!ebene.leer) aus_ += ',';
  ebene.leer = false;
}

void Schreiber::objekt_auf() {
  // This must come before the push: the new object is a value of the level around it, and that
  // level is the one to get the comma or lose its pending key.
  vor_wert();
  aus_ += '{';
  ebenen_.push_back({Art::objekt});
}

void Schreiber::liste_auf() {
  vor_wert();
  aus_ += '[';
  ebenen_.push_back({Art::liste});
}

void Schreiber::schliessen(Art art) {
  // The innermost level must be of the kind being closed, and a key still waiting for its value
  // would leave broken JSON such as {"q":}.
  if (ebenen_.empty() || ebenen_.back().art != art || nach_schluessel_)
    throw std::logic_error("Schreiber: closing what is not open");
  ebenen_.pop_back();
  aus_ += art == Art::objekt ? '}' : ']';
}

void Schreiber::objekt_zu() {
  schliessen(Art::objekt);
}
void Schreiber::liste_zu() {
  schliessen(Art::liste);
}

void Schreiber::schluessel(std::string_view schluessel_text) {
  if (ebenen_.empty() || ebenen_.back().art != Art::objekt || nach_schluessel_)
    throw std::logic_error("Schreiber: a key belongs directly into an object");
  Ebene& ebene = ebenen_.back();
  if (!ebene.leer) aus_ += ',';
  ebene.leer = false;
  // The key is escaped like any string but does not go through text(), whose vor_wert would demand
  // a key before the key.
  zeichenkette(schluessel_text);
  aus_ += ':';
  nach_schluessel_ = true;
}

void Schreiber::null() {
  vor_wert();
  aus_ += "null";
}

void Schreiber::wahrheit(bool w) {
  vor_wert();
  aus_ += w ? "true" : "false";
}

void Schreiber::ganzzahl(std::uint64_t w) {
  vor_wert();
  aus_ += ganzzahl_text(w);
}

void Schreiber::ganzzahl_mit_vorzeichen(std::int64_t w) {
  vor_wert();
  aus_ += ganzzahl_text(w);
}

void Schreiber::gleitzahl(double w) {
  // JSON has no NaN or infinity, so these become null. The check comes before vor_wert because
  // null() calls it itself; a second call would add a stray comma in a list or throw elsewhere.
  if (!std::isfinite(w)) return null();
  vor_wert();
  aus_ += gleitzahl_text(w);
}

void Schreiber::gleitzahl(float w) {
  if (!std::isfinite(w)) return null();
  vor_wert();
  aus_ += gleitzahl_text(w);
}

void Schreiber::text(std::string_view w) {
  vor_wert();
  zeichenkette(w);
}

void Schreiber::zeichenkette(std::string_view w) {
  // Declared outside the branch because w points into it for the rest of the function.
  std::string ersetzt;
  if (!ist_utf8(w)) {
    ersetzt = utf8_verlustig(w);
    w = ersetzt;
  }
  static constexpr char hex[] = "0123456789abcdef";
  aus_ += '"';
  for (const char c : w) {
    switch (c) {
      case '"':
        aus_ += "\\\"";
        break;
      case '\\':
        aus_ += "\\\\";
        break;
      case '\b':
        aus_ += "\\b";
        break;
      case '\t':
        aus_ += "\\t";
        break;
      case '\n':
        aus_ += "\\n";
        break;
      case '\f':
        aus_ += "\\f";
        break;
      case '\r':
        aus_ += "\\r";
        break;
      default: {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // pass as control characters without this cast. As unsigned they are 0x80 or more and are
        // copied unchanged.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20) {
          aus_ += "\\u00";
          aus_ += hex[b >> 4];
          aus_ += hex[b & 0x0F];
        } else {
          aus_ += c;
        }
      }
    }
  }
  aus_ += '"';
}

std::string Schreiber::fertig() && {
  // Refuses a text with an open level or with no value at all. The string is moved out, so the
  // writer is spent afterwards, which is why this can only be called on an rvalue.
  if (!ebenen_.empty() || nach_schluessel_ || !wert_geschrieben_)
    throw std::logic_error("Schreiber: the text is not complete");
  return std::move(aus_);
}

// ---------------------------------------------------------------------------------------------
// Paths

std::string pfad_text_verlustig(const std::filesystem::path& pfad) {
  return utf8_verlustig(pfad.native());
}

Ergebnis<std::string> pfad_text_streng(const std::filesystem::path& pfad) {
  // For paths where a replaced character would name a different file. The message itself uses the
  // replaced form, so it stays valid UTF-8.
  if (!ist_utf8(pfad.native()))
    return Fehler{"path contains invalid UTF-8 characters: " + pfad_text_verlustig(pfad)};
  return pfad.native();
}

// ---------------------------------------------------------------------------------------------
// Measurement records that are only written. The records that the page sends back too
// (SpurPegel, Clip, Tonspur, Info, Messung) are written by their field tables, beside their
// readers.

void schreiben(Schreiber& s, const Punkt& w) {
  // Fields go out in the order of the calls. The key strings are independent of the member names:
  // renaming a member changes nothing in the text, while changing a string changes it for whoever
  // reads it.
  s.objekt_auf();
  s.feld("q", w.q);
  s.feld("vmaf", w.vmaf);
  s.feld("vmafMin", w.vmafMin);
  s.feld("bytes", w.bytes);
  s.feld("ok", w.ok);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Bericht& w) {
  s.objekt_auf();
  s.feld("abstand", w.abstand);
  s.feld("abstandKnapp", w.abstandKnapp);
  s.feld("sprechSek", w.sprechSek);
  s.feld("gesamt", w.gesamt);
  s.feld("lautSek", w.lautSek);
  s.objekt_zu();
}

// ---------------------------------------------------------------------------------------------
// Reply records

void schreiben(Schreiber& s, const TonPlan& w) {
  s.objekt_auf();
  s.feld("spuren", w.spuren);  // pairs as [title, kbps]
  s.feld("args", w.args);
  s.feld("filterComplex", w.filterComplex);
  s.feld("einzeln", w.einzeln);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Plan& w) {
  s.objekt_auf();
  // An invalid byte in the path does not stop the plan from being written, but the text may then
  // no longer name the exact file.
  s.feld("zielpfad", pfad_text_verlustig(w.zielpfad));
  s.feld("ton", w.ton);
  s.feld("zehnBit", w.zehnBit);
  s.feld("hoehe", w.hoehe);
  s.feld("breite", w.breite);
  s.feld("fps", w.fps);
  s.feld("befehl", w.befehl);
  s.objekt_zu();
}

void schreiben(Schreiber& s, const Kann& w) {
  s.objekt_auf();
  s.feld("av1Nvenc", w.av1Nvenc);
  s.feld("hevcNvenc", w.hevcNvenc);
  s.feld("h264Nvenc", w.h264Nvenc);
  s.feld("nvenc10bit", w.nvenc10bit);
  s.feld("av1NvencBframes", w.av1NvencBframes);
  s.feld("svtav1", w.svtav1);
  s.feld("x265", w.x265);
  s.feld("x264", w.x264);
  s.feld("vmaf", w.vmaf);
  s.feld("zscale", w.zscale);
  s.feld("grafikkarte", w.grafikkarte);
  s.objekt_zu();
}

namespace {

// Both tool paths after the strict check, held together so that writing can begin knowing that
// neither will fail.
struct Werkzeugpfade {
  std::string ffmpeg;
  std::string ffprobe;
};

Ergebnis<Werkzeugpfade> werkzeugpfade(const Werkzeug& w) {
  // The first invalid path decides the error; ffprobe is not looked at when ffmpeg already failed.
  auto ffmpeg = pfad_text_streng(w.ffmpeg);
  if (!ffmpeg) return Fehler{ffmpeg.fehler()};
  auto ffprobe = pfad_text_streng(w.ffprobe);
  if (!ffprobe) return Fehler{ffprobe.fehler()};
  return Werkzeugpfade{std::move(ffmpeg).wert(), std::move(ffprobe).wert()};
}

// Takes the checked paths as a parameter and so has no error to report. Both Werkzeug on its own
// and the one inside Umgebung are written here.
void werkzeug_schreiben(Schreiber& s, const Werkzeug& w, const Werkzeugpfade& pfade) {
  s.objekt_auf();
  s.feld("ffmpeg", pfade.ffmpeg);
  s.feld("ffprobe", pfade.ffprobe);
  s.feld("version", w.version);
  s.feld("kann", w.kann);
  s.objekt_zu();
}

}  // namespace

Ergebnis<void> schreiben(Schreiber& s, const Werkzeug& w) {
  // Checked before the first character is written, so on an error the caller's writer is left as
  // it was.
  auto pfade = werkzeugpfade(w);
  if (!pfade) return Fehler{pfade.fehler()};
  werkzeug_schreiben(s, w, pfade.wert());
  return {};
}

Ergebnis<void> schreiben(Schreiber& s, const Umgebung& w) {
  // Filled exactly when w.werkzeug is set, which the dereference further down relies on. An error
  // returns before the object is opened, so no half-written object remains.
  std::optional<Werkzeugpfade> pfade;
  if (w.werkzeug) {
    auto gefunden = werkzeugpfade(*w.werkzeug);
    if (!gefunden) return Fehler{gefunden.fehler()};
    pfade = std::move(gefunden).wert();
  }
  s.objekt_auf();
  s.schluessel("werkzeug");
  if (w.werkzeug) {
    werkzeug_schreiben(s, *w.werkzeug, *pfade);
  } else {
    // The key is already out and needs a value, so a missing tool is written as null instead of
    // being left out.
    s.null();
  }
  s.feld("fehler", w.fehler);
  // Unlike the tool paths, this folder cannot make the reply fail.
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

void schreiben(Schreiber& s, const VorschauErgebnis& w) {
  s.objekt_auf();
  // All three paths are written with replacements, so this record needs no error result.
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

// ---------------------------------------------------------------------------------------------
// Whole texts

namespace {

template <class T>
std::string als_text(const T& w) {
  // A new writer for each text, since one holds a single top-level value.
  Schreiber s;
  s.wert(w);
  return std::move(s).fertig();
}

template <class T>
Ergebnis<std::string> als_text_pruefend(const T& w) {
  Schreiber s;
  // On an error the writer is dropped without calling fertig(), which would throw because no value
  // was written.
  const auto geschrieben = schreiben(s, w);
  if (!geschrieben) return Fehler{geschrieben.fehler()};
  return std::move(s).fertig();
}

}  // namespace

std::string json_text(const SpurPegel& w) {
  return als_text(w);
}
std::string json_text(const Clip& w) {
  return als_text(w);
}
std::string json_text(const Tonspur& w) {
  return als_text(w);
}
std::string json_text(const Info& w) {
  return als_text(w);
}
std::string json_text(const Messung& w) {
  return als_text(w);
}
std::string json_text(const std::vector<Messung>& w) {
  // The whole list is the one top-level value here.
  return als_text(w);
}
std::string json_text(const Punkt& w) {
  return als_text(w);
}
std::string json_text(const Bericht& w) {
  return als_text(w);
}
std::string json_text(const TonPlan& w) {
  return als_text(w);
}
std::string json_text(const Plan& w) {
  return als_text(w);
}
std::string json_text(const Kann& w) {
  return als_text(w);
}
Ergebnis<std::string> json_text(const Werkzeug& w) {
  // Werkzeug and Umgebung are the two records whose writers return an error, so their texts take
  // the checking way.
  return als_text_pruefend(w);
}
Ergebnis<std::string> json_text(const Umgebung& w) {
  return als_text_pruefend(w);
}
std::string json_text(const Suchergebnis& w) {
  return als_text(w);
}
std::string json_text(const Stand& w) {
  return als_text(w);
}
std::string json_text(const Ausgabe& w) {
  return als_text(w);
}
std::string json_text(const VorschauErgebnis& w) {
  return als_text(w);
}
std::string json_text(const Vorgaben& w) {
  return als_text(w);
}
std::string json_text(const Vorschlag& w) {
  return als_text(w);
}
std::string json_text(const Fortschritt& w) {
  return als_text(w);
}
std::string json_text(const Ladestand& w) {
  return als_text(w);
}
std::string json_text(const Fortschrittsmeldung& w) {
  return als_text(w);
}
std::string json_text(const Suchmeldung& w) {
  return als_text(w);
}

}  // namespace zarvik
