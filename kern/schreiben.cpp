/*
 * Appends JSON to one string in the order of the calls. A stack of open levels decides where
 * commas go and which call is allowed next. Every value, an opening bracket included, passes
 * through `vor_wert` before its text is appended; a key sets a flag that the next value clears.
 * `fertig` gives the text out once the stack is empty again.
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
  // A top-level value counts as written from its first character, so an object still open sets the
  // flag too; `fertig` therefore checks the stack as well.
  if (ebenen_.empty()) {
    if (wert_geschrieben_) throw std::logic_error("Schreiber: a second value at the top level");
    wert_geschrieben_ = true;
    return;
  }
  Ebene& ebene = ebenen_.back();
  // The comma of a member was placed by its key, so here the value only uses the key up. In a list
  // the value places it: 1 then 2 gives "1,2", as the first only clears `leer`.
  if (ebene.art == Art::objekt) {
    if (!nach_schluessel_) throw std::logic_error("Schreiber: a value in an object needs a key");
    nach_schluessel_ = false;
    return;
  }
  if (!ebene.leer) aus_ += ',';
  ebene.leer = false;
}

void Schreiber::objekt_auf() {
  // Must come before the push, because the new object is a value of the level around it.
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
  // A pending key also blocks the closing, or {"a":} could come out.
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
  // Not `text`, whose `vor_wert` would demand a key for the key itself.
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
  // `null` does its own `vor_wert`; a second call here would find the key already used up and
  // throw.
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
  // Declared outside the branch because `w` points into it until the loop ends.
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
  if (!ist_utf8(pfad.native()))
    return Fehler{"path contains invalid UTF-8 characters: " + pfad_text_verlustig(pfad)};
  return pfad.native();
}

}  // namespace zarvik
