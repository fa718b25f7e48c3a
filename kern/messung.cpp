/*
 * Connects the measurement records to their JSON forms. For Messung one field table drives both
 * reading and writing, so the two directions cannot drift apart; Punkt and Bericht are only
 * written here, field by field.
 */
#include "kern/messung.h"

#include "kern/bereiche.h"
#include "kern/felder.h"

namespace zarvik::lesen {

namespace {

using felder::Feld;
using felder::feld;
using S = felder::Sorte;
using M = Messung;
// The order counts: the array form is read by position, so the one field that may be left out
// stands last. The range check of `sekunden` applies to each element, not to the list.
constexpr std::array<Feld<M>, 5> messung_felder{{
    feld<&M::nr, u32>("nr", S::pflicht),
    feld<&M::integriert, im_bereich<f32, bereiche::pegel>>("integriert", S::pflicht),
    feld<&M::sekunden, liste_von<im_bereich<f32, bereiche::pegel>>>("sekunden", S::pflicht),
    feld<&M::aktiv, im_bereich<f32, bereiche::anteil>>("aktiv", S::pflicht),
    feld<&M::spitze, im_bereich<f32, bereiche::pegel>>("spitze", S::vorgabe),
}};

}  // namespace

Messung messung(const Json& wert) {
  return felder::lesen(wert, "struct Messung", messung_felder);
}

std::vector<Messung> messungen(const Json& wert) {
  return liste(wert, messung);
}

}  // namespace zarvik::lesen

namespace zarvik {

// Here the exceptions of the readers end and become an error result. One bad element refuses the
// whole list.
Ergebnis<std::vector<Messung>> messungen_lesen(const Json& wert) {
  return gelesen([&] { return lesen::messungen(wert); });
}

void schreiben(Schreiber& s, const Messung& wert) {
  felder::schreiben(s, wert, lesen::messung_felder);
}

// The keys are part of the JSON form and are spelled here separately from the member names.
void schreiben(Schreiber& s, const Punkt& w) {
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

std::string json_text(const Messung& w) {
  return als_json_text(w);
}
std::string json_text(const std::vector<Messung>& w) {
  return als_json_text(w);
}
std::string json_text(const Punkt& w) {
  return als_json_text(w);
}
std::string json_text(const Bericht& w) {
  return als_json_text(w);
}

}  // namespace zarvik
