/*
 * Turns the JSON parameters of the shell's operations into plain structs and values, and builds
 * the payload for dropped files. Each reader wraps the JSON in a `Parameter` together with the
 * operation's name, then takes the fields out one by one. `dienst_parameter_pruefen` runs the same
 * readers only for their errors, so the check and the real reading cannot drift apart. Nothing
 * here carries out an operation.
 */
#include "app/dienste/huellendienste.h"

#include "app/src/kommando.h"
#include "kern/felder.h"
#include "kern/schreiben.h"

namespace zarvik {

namespace {

// Serves both directions, reading "art" and writing it back in `mitteilungsart_text`, so a new
// kind needs its row here and the array's size raised.
constexpr std::array<lesen::Wert<Mitteilungsart>, 3> mitteilungsarten{{
    {"info", Mitteilungsart::info},
    {"warnung", Mitteilungsart::warnung},
    {"fehler", Mitteilungsart::fehler},
}};

// Gives the list reader the one-argument form that the field table below takes, like `lesen::text`
// beside it.
std::vector<std::string> texte(const Json& wert) {
  return lesen::liste(wert, lesen::text);
}

constexpr std::array<felder::Feld<Dateifilter>, 2> dateifilter_felder{{
    felder::feld<&Dateifilter::name, lesen::text>("name", felder::Sorte::pflicht),
    felder::feld<&Dateifilter::endungen, texte>("endungen", felder::Sorte::pflicht),
}};

Dateifilter dateifilter(const Json& wert) {
  return felder::lesen(wert, "struct Dateifilter", dateifilter_felder);
}

}  // namespace

std::string unbekannter_dienst_text(std::string_view name) {
  return "unknown shell operation `" + std::string(name) + "`";
}

Dateiwahl dateiwahl_lesen(const Json& parameter) {
  const Parameter a(dienst::dialog_oeffnen, parameter);
  Dateiwahl wahl;
  wahl.titel = a.optional("titel", lesen::text).value_or("");
  wahl.mehrere = a.optional("mehrere", lesen::wahrheit).value_or(false);
  wahl.ordner = a.optional("ordner", lesen::wahrheit).value_or(false);
  // Each element of the list goes through `dateifilter`; a missing list becomes an empty one.
  wahl.filter = a.optional("filter", [](const Json& w) {
                   return lesen::liste(w, dateifilter);
                 }).value_or(std::vector<Dateifilter>{});
  return wahl;
}

// Two operations share this shape, so the caller passes the name that goes with the parameters.
Mitteilung mitteilung_lesen(std::string_view name, const Json& parameter) {
  const Parameter a(name, parameter);
  Mitteilung mitteilung;
  mitteilung.text = a.lesen("text", lesen::text);
  mitteilung.titel = a.optional("titel", lesen::text).value_or("");
  // Stays empty when left out, unlike `titel`, so the caller can tell a missing kind from "info".
  mitteilung.art =
      a.optional("art", [](const Json& w) { return lesen::aufzaehlung(w, mitteilungsarten); });
  return mitteilung;
}

std::string_view mitteilungsart_text(Mitteilungsart art) {
  return lesen::aufzaehlung_text(art, mitteilungsarten);
}

std::string adresse_lesen(const Json& parameter) {
  return Parameter(dienst::verweis_oeffnen, parameter).lesen("adresse", lesen::text);
}

std::string ordnerziel_lesen(const Json& parameter) {
  return Parameter(dienst::im_ordner_zeigen, parameter).lesen("pfad", lesen::text);
}

bool schalter_lesen(std::string_view name, const Json& parameter) {
  return Parameter(name, parameter).lesen("an", lesen::wahrheit);
}

// Turns the readers' ParameterFehler into an error value; other exceptions pass through. A name
// that matches no branch, such as "fenster.zerstoeren", succeeds without a look at its parameters,
// and so does an unknown name: this is no test of whether the operation exists.
Ergebnis<void> dienst_parameter_pruefen(std::string_view name, const Json& parameter) {
  try {
    if (name == dienst::dialog_oeffnen) static_cast<void>(dateiwahl_lesen(parameter));
    if (name == dienst::dialog_mitteilung || name == dienst::dialog_frage)
      static_cast<void>(mitteilung_lesen(name, parameter));
    if (name == dienst::verweis_oeffnen) static_cast<void>(adresse_lesen(parameter));
    if (name == dienst::im_ordner_zeigen) static_cast<void>(ordnerziel_lesen(parameter));
    if (name == dienst::vollbild || name == dienst::schliessen_abfangen)
      static_cast<void>(schalter_lesen(name, parameter));
  } catch (const ParameterFehler& f) {
    return Fehler{f.what()};
  }
  return {};
}

std::string ablage_nutzlast(std::string_view art, const std::vector<std::filesystem::path>& pfade) {
  Schreiber s;
  s.objekt_auf();
  s.feld("art", std::string(art));
  s.schluessel("pfade");
  s.liste_auf();
  // Without paths the loop writes nothing and "pfade" is an empty list, not a missing key.
  for (const auto& pfad : pfade) s.text(pfad_text_verlustig(pfad));
  s.liste_zu();
  s.objekt_zu();
  // `fertig` is called on the moved writer, so `s` is not to be used after it.
  return std::move(s).fertig();
}

}  // namespace zarvik
