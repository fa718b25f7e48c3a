#pragma once
// The one JSON writer of the page-to-core protocol. Its output is fixed byte for byte:
//
// - compact: no blanks or line breaks; "," between members and elements, ":" after a key;
// - every record is one object with every key always present, in the order of its table;
// - integers as plain decimal digits; bool as true / false;
// - floats through `gleitzahl_text` at the field's own width (a float field is written from
//   its 32-bit value, so 0.1f is "0.1"); NaN and ±infinity as null;
// - an absent optional value as null; lists as arrays ([] when empty); a pair as a
//   two-element array;
// - strings: the quotation mark as \", the backslash as \\, the control characters U+0000 to
//   U+001F as \b \t \n \f \r where JSON has a short form and as \u00xx (two lower-case hex
//   digits) otherwise; every other character, "/", U+007F, U+0080..U+009F and U+2028/U+2029
//   included, is written as it is. A text that is not valid UTF-8 is written lossy: every
//   invalid sequence becomes one U+FFFD (as `utf8_verlustig`), so the output is always valid
//   JSON in valid UTF-8;
// - paths are never written directly: a record's writer turns each path into text either
//   lossy (`pfad_text_verlustig`) or strictly (`pfad_text_streng`, which refuses a path that is
//   not valid UTF-8); only the tool paths are strict.
//
// Replies are never built as nlohmann objects: those sort their keys and write floats in
// another form.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/info.h"
#include "kern/messung.h"

namespace zarvik {

// A streaming writer: the caller opens and closes objects and lists and writes keys and values
// in order; commas and colons are placed by the writer. Misuse (a key outside an object, a
// value without its key, closing what is not open, taking the text while something is open)
// throws std::logic_error: it is a fault of the record's writer, never of the data.
class Schreiber {
 public:
  void objekt_auf();
  void objekt_zu();
  void liste_auf();
  void liste_zu();
  void schluessel(std::string_view schluessel);

  void null();
  void wahrheit(bool wert);
  void ganzzahl(std::uint64_t wert);
  void ganzzahl_mit_vorzeichen(std::int64_t wert);
  void gleitzahl(double wert);  // f64 field
  void gleitzahl(float wert);   // f32 field
  void text(std::string_view wert);

  // Any value of the protocol by its kind: bool, integers, float, double, texts, optional X,
  // list of X, pairs, and records (through their `schreiben` overload, found by ADL).
  template <class T>
  void wert(const T& wert);

  template <class T>
  void feld(std::string_view schluessel_text, const T& wert_) {
    schluessel(schluessel_text);
    wert(wert_);
  }

  // The finished text; everything opened must have been closed.
  std::string fertig() &&;

 private:
  enum class Art : std::uint8_t { objekt, liste };
  struct Ebene {
    Art art;
    bool leer = true;
  };

  void vor_wert();
  void schliessen(Art art);
  void zeichenkette(std::string_view w);  // the escaped string, without value bookkeeping

  std::string aus_;
  std::vector<Ebene> ebenen_;
  bool nach_schluessel_ = false;
  bool wert_geschrieben_ = false;  // a top-level value is complete
};

namespace schreiben_detail {
template <class T>
inline constexpr bool ist_optional = false;
template <class T>
inline constexpr bool ist_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool ist_liste = false;
template <class T, class A>
inline constexpr bool ist_liste<std::vector<T, A>> = true;
template <class T>
inline constexpr bool ist_paar = false;
template <class A, class B>
inline constexpr bool ist_paar<std::pair<A, B>> = true;
}  // namespace schreiben_detail

// Path texts. On Linux a path is a byte string: lossy turns every invalid UTF-8 sequence into
// U+FFFD; strict refuses such a path with the message
// "path contains invalid UTF-8 characters: <the path, lossy>".
std::string pfad_text_verlustig(const std::filesystem::path& pfad);
Ergebnis<std::string> pfad_text_streng(const std::filesystem::path& pfad);

// One writer per record, each writing one object in the order of the record's table. The
// records that are read as well are written by their field tables (kern/felder.h), in their
// own modules.
// Settings records
void schreiben(Schreiber& s, const SpurPegel& wert);
void schreiben(Schreiber& s, const Clip& wert);
// Analysis and measurement records
void schreiben(Schreiber& s, const Tonspur& wert);
void schreiben(Schreiber& s, const Info& wert);
void schreiben(Schreiber& s, const Messung& wert);
void schreiben(Schreiber& s, const Punkt& wert);
void schreiben(Schreiber& s, const Bericht& wert);
// Reply records
void schreiben(Schreiber& s, const TonPlan& wert);
void schreiben(Schreiber& s, const Plan& wert);
void schreiben(Schreiber& s, const Kann& wert);
// These two refuse a tool path that is not valid UTF-8; they check before they write, so on
// failure nothing has been written.
Ergebnis<void> schreiben(Schreiber& s, const Werkzeug& wert);
Ergebnis<void> schreiben(Schreiber& s, const Umgebung& wert);
void schreiben(Schreiber& s, const Suchergebnis& wert);
void schreiben(Schreiber& s, const Stand& wert);
void schreiben(Schreiber& s, const Ausgabe& wert);
void schreiben(Schreiber& s, const VorschauErgebnis& wert);
void schreiben(Schreiber& s, const Vorgaben& wert);
void schreiben(Schreiber& s, const Vorschlag& wert);
void schreiben(Schreiber& s, const Fortschritt& wert);
void schreiben(Schreiber& s, const Ladestand& wert);
// Event payloads
void schreiben(Schreiber& s, const Fortschrittsmeldung& wert);
void schreiben(Schreiber& s, const Suchmeldung& wert);

// The complete JSON text of one reply or event payload.
std::string json_text(const SpurPegel& wert);
std::string json_text(const Clip& wert);  // reply of clip_lesen
std::string json_text(const Tonspur& wert);
std::string json_text(const Info& wert);  // reply of analysieren
std::string json_text(const Messung& wert);
std::string json_text(const std::vector<Messung>& wert);  // reply of ton_messen: bare array
std::string json_text(const Punkt& wert);
std::string json_text(const Bericht& wert);  // reply of ton_bericht
std::string json_text(const TonPlan& wert);
std::string json_text(const Plan& wert);  // reply of planen
std::string json_text(const Kann& wert);
Ergebnis<std::string> json_text(const Werkzeug& wert);
Ergebnis<std::string> json_text(const Umgebung& wert);  // reply of umgebung
std::string json_text(const Suchergebnis& wert);        // reply of suchen
std::string json_text(const Stand& wert);
std::string json_text(const Ausgabe& wert);           // reply of kodieren
std::string json_text(const VorschauErgebnis& wert);  // reply of vorschau
std::string json_text(const Vorgaben& wert);          // reply of vorgaben
std::string json_text(const Vorschlag& wert);         // reply of ton_vorschlag
std::string json_text(const Fortschritt& wert);
std::string json_text(const Ladestand& wert);            // event "laden"
std::string json_text(const Fortschrittsmeldung& wert);  // "fortschritt", "vorschau", "tonmessung"
std::string json_text(const Suchmeldung& wert);          // event "suche"

template <class T>
void Schreiber::wert(const T& w) {
  using namespace schreiben_detail;
  static_assert(!std::is_same_v<T, std::filesystem::path>,
                "a path is written as text: pfad_text_verlustig or pfad_text_streng");
  static_assert(!std::is_same_v<T, long double>, "the protocol has no long double");
  static_assert(!std::is_same_v<T, char>, "a char is neither a number nor a text here");
  if constexpr (std::is_same_v<T, bool>) {
    wahrheit(w);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    gleitzahl(w);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    ganzzahl(static_cast<std::uint64_t>(w));
  } else if constexpr (std::is_integral_v<T>) {
    ganzzahl_mit_vorzeichen(static_cast<std::int64_t>(w));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    text(std::string_view(w));
  } else if constexpr (ist_optional<T>) {
    if (w) {
      wert(*w);
    } else {
      null();
    }
  } else if constexpr (ist_liste<T>) {
    liste_auf();
    for (const auto& element : w) wert(element);
    liste_zu();
  } else if constexpr (ist_paar<T>) {
    liste_auf();
    wert(w.first);
    wert(w.second);
    liste_zu();
  } else {
    static_assert(std::is_void_v<decltype(schreiben(*this, w))>,
                  "a record whose writing can fail is written by its caller, not nested");
    schreiben(*this, w);
  }
}

}  // namespace zarvik
