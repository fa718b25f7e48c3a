/*
 * Answers dialog requests from a queue of prepared answers instead of showing a dialog, and keeps
 * a log of what was asked. Each request takes the oldest answer, is logged, and gets either the
 * reply a real dialog would give or an error when the kinds differ. An empty result means that no
 * answer was prepared. The replies come from the same functions the real dialogs use, so both have
 * the same form.
 */
#include "app/huelle/dialogvorgaben.h"

#include <array>

#include "app/huelle/dialoge.h"
#include "app/src/kommando.h"
#include "kern/schreiben.h"

namespace zarvik {

namespace {

// Read in both directions: from name to kind for incoming parameters, from kind to name for the
// log and the errors.
constexpr std::array<lesen::Wert<Dialogart>, 4> dialogarten{{
    {"oeffnen", Dialogart::oeffnen},
    {"ordner", Dialogart::ordner},
    {"mitteilung", Dialogart::mitteilung},
    {"frage", Dialogart::frage},
}};

std::string art_text(Dialogart art) {
  return std::string(lesen::aufzaehlung_text(art, dialogarten));
}

Fehler andere_art(Dialogart vorgegeben, Dialogart gefragt) {
  return Fehler{"the answer prepared is for `" + art_text(vorgegeben) + "`, not for `" +
                art_text(gefragt) + "`"};
}

void filter_schreiben(Schreiber& s, const std::vector<Dateifilter>& filter) {
  s.liste_auf();
  for (const Dateifilter& f : filter) {
    s.objekt_auf();
    s.feld("name", f.name);
    s.feld("endungen", f.endungen);
    s.objekt_zu();
  }
  s.liste_zu();
}

}  // namespace

Dialogvorgabe dialogvorgabe_lesen(const Json& parameter) {
  const Parameter a(dienst::dialog_vorgeben, parameter);
  Dialogvorgabe vorgabe;
  vorgabe.dialog =
      a.lesen("dialog", [](const Json& w) { return lesen::aufzaehlung(w, dialogarten); });
  const auto pfade =
      a.optional("pfade", [](const Json& w) { return lesen::liste(w, lesen::text); });
  // Missing `pfade` leave the list empty, which is later answered with null, like a cancelled
  // dialog; a missing `ok` likewise counts as Cancel.
  for (const std::string& pfad : pfade.value_or(std::vector<std::string>{}))
    vorgabe.pfade.emplace_back(pfad);
  vorgabe.ok = a.optional("ok", lesen::wahrheit).value_or(false);
  return vorgabe;
}

std::optional<Dialogvorgabe> Dialogvorgaben::nehmen() {
  // Taking the front of an empty deque would be undefined, so this comes first.
  if (vorgaben_.empty()) return std::nullopt;
  Dialogvorgabe vorgabe = std::move(vorgaben_.front());
  vorgaben_.pop_front();
  return vorgabe;
}

std::optional<Rueckgabe> Dialogvorgaben::oeffnen(const Dateiwahl& wahl) {
  const Dialogart art = wahl.ordner ? Dialogart::ordner : Dialogart::oeffnen;
  const auto vorgabe = nehmen();
  // Logged before the kinds are compared, so a mismatch shows up in the log too. The prepared
  // answer is used up even then: one for `ordner` met by a request for `oeffnen` gives an error
  // and is gone.
  protokoll_.push_back(Eintrag{art, wahl, Mitteilung{}, vorgabe.has_value()});
  if (!vorgabe) return std::nullopt;
  if (vorgabe->dialog != art) return Rueckgabe(andere_art(vorgabe->dialog, art));
  return Rueckgabe(wahl_antwort(vorgabe->pfade, wahl.mehrere));
}

std::optional<Rueckgabe> Dialogvorgaben::mitteilen(const Mitteilung& mitteilung, bool frage) {
  const Dialogart art = frage ? Dialogart::frage : Dialogart::mitteilung;
  const auto vorgabe = nehmen();
  // The unused half of the entry is default-constructed, which lets one entry type serve all four
  // kinds.
  protokoll_.push_back(Eintrag{art, Dateiwahl{}, mitteilung, vorgabe.has_value()});
  if (!vorgabe) return std::nullopt;
  if (vorgabe->dialog != art) return Rueckgabe(andere_art(vorgabe->dialog, art));
  return Rueckgabe(mitteilung_antwort(frage, vorgabe->ok));
}

std::string Dialogvorgaben::protokoll() const {
  Schreiber s;
  s.liste_auf();
  for (const Eintrag& e : protokoll_) {
    // Tells which half of the entry holds the request, and so where its title is.
    const bool wahl = e.dialog == Dialogart::oeffnen || e.dialog == Dialogart::ordner;
    s.objekt_auf();
    s.feld("dialog", art_text(e.dialog));
    s.feld("titel", wahl ? e.wahl.titel : e.mitteilung.titel);
    s.feld("mehrere", e.wahl.mehrere);
    s.schluessel("filter");
    filter_schreiben(s, e.wahl.filter);
    s.feld("text", e.mitteilung.text);
    // The key is written in any case, with null when the request named no kind, so every entry has
    // the same fields.
    s.schluessel("art");
    if (e.mitteilung.art)
      s.text(mitteilungsart_text(*e.mitteilung.art));
    else
      s.null();
    s.feld("vorgegeben", e.vorgegeben);
    s.objekt_zu();
  }
  s.liste_zu();
  return std::move(s).fertig();
}

}  // namespace zarvik
