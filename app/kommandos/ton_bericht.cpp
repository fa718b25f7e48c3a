/*
 * Answers the two calculations of the audio panel purely from what the page sends along: each
 * handler reads its three parameters, passes them to one function of kern and returns the result
 * as JSON. The Anwendung goes unused, so nothing is remembered between two calls.
 */
#include "app/kommandos/ton_bericht.h"

#include "kern/antworten.h"
#include "kern/ton/bericht.h"

namespace zarvik {

namespace {

std::vector<std::uint32_t> spurnummern(const Json& wert) {
  return lesen::liste(wert, lesen::u32);
}

}  // namespace

Rueckgabe ton_bericht(Anwendung&, const Parameter& parameter) {
  const auto mess = parameter.lesen("mess", lesen::messungen);
  const auto pegel = parameter.lesen("pegel", lesen::spur_pegel_liste);
  const auto gewaehlt = parameter.lesen("gewaehlt", spurnummern);
  return json_text(bericht_rechnen(mess, pegel, gewaehlt));
}

Rueckgabe ton_vorschlag(Anwendung&, const Parameter& parameter) {
  const auto mess = parameter.lesen("mess", lesen::messungen);
  const auto rollen = parameter.lesen("rollen", lesen::spur_pegel_liste);
  const auto gewaehlt = parameter.lesen("gewaehlt", spurnummern);
  return json_text(pegel_vorschlagen(mess, rollen, gewaehlt));
}

}  // namespace zarvik
