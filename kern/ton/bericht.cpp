#include "kern/ton/bericht.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

constexpr float stille = -70.0f;
constexpr float ohne_energie = -120.0f;

bool enthalten(const std::vector<std::uint32_t>& nummern, std::uint32_t nr) {
  return std::find(nummern.begin(), nummern.end(), nr) != nummern.end();
}

double energie(float lufs, float gain) {
  return std::pow(10.0, (static_cast<double>(lufs) + gain) / 10.0);
}

// The loudness of an energy as a 32-bit float: the boundaries are compared at that width.
float lufs(double energie) {
  return zu_f32(10.0 * std::log10(energie));
}

// The value of second m, when the track has one.
std::optional<float> wert_an(const Messung& messung, std::size_t m) {
  if (m >= messung.sekunden.size()) return std::nullopt;
  return messung.sekunden[m];
}

// Somebody speaks: a microphone track is clearly active, measured against its own loudness.
bool sprechsekunde(const std::vector<GewaehlteSpur>& spuren, std::size_t m) {
  return std::any_of(spuren.begin(), spuren.end(), [m](const GewaehlteSpur& s) {
    const auto l = wert_an(*s.messung, m);
    return s.ist_mikro() && l && *l > -55.0f && *l > s.messung->integriert - 10.0f;
  });
}

// Ascending, equal values in their order; a NaN (only absurd gains make one) goes last, so the
// sort sees a total order.
void aufsteigend(std::vector<float>& werte) {
  const auto zahlen_ende =
      std::stable_partition(werte.begin(), werte.end(), [](float w) { return !std::isnan(w); });
  std::stable_sort(werte.begin(), zahlen_ende);
}

// The entry at position round(anteil x (k - 1)), computed in 32-bit floats.
float an_stelle(const std::vector<float>& sortiert, float anteil) {
  const float stelle = std::round(anteil * static_cast<float>(sortiert.size() - 1));
  return sortiert[std::min(saettigen<std::size_t>(stelle), sortiert.size() - 1)];
}

double mittel(double summe, std::size_t anzahl) {
  return summe / static_cast<double>(anzahl);
}

// The loudness of the mix over its blocks (one a second): an absolute gate at -70, then a
// relative one 10 below the mean of what passed.
float gesamt_rechnen(const std::vector<double>& bloecke) {
  std::vector<double> hoerbar;
  double summe = 0.0;
  for (const double b : bloecke) {
    if (lufs(b) > stille) {
      hoerbar.push_back(b);
      summe += b;
    }
  }
  if (hoerbar.empty()) return stille;
  const double erstes = mittel(summe, hoerbar.size());
  const float schwelle = erstes > 0.0 ? lufs(erstes) - 10.0f : -130.0f;
  double zweite_summe = 0.0;
  std::size_t zweite_anzahl = 0;
  for (const double b : hoerbar) {
    if (lufs(b) > schwelle) {
      zweite_summe += b;
      ++zweite_anzahl;
    }
  }
  if (zweite_anzahl == 0) return stille;
  const double zweites = mittel(zweite_summe, zweite_anzahl);
  return zweites > 0.0 ? lufs(zweites) : ohne_energie;
}

float ziel_lufs(const std::string& rolle) {
  if (rolle == "mikro") return -17.0f;
  if (rolle == "stimmen") return -19.0f;
  if (rolle == "musik") return -29.0f;
  return -27.0f;
}

float start_gain(const Messung& messung, const std::string& rolle) {
  if (messung.integriert <= -69.0f) return 0.0f;
  return std::clamp(ziel_lufs(rolle) - messung.integriert, -40.0f, 30.0f);
}

// Lowers everything but the microphone until the voice leads by about 10 dB in the middle and
// 6 dB at the tight places: at most eight passes of at most 6 dB, to no less than -40.
void absenken(std::vector<SpurPegel>& arbeit, const std::vector<Messung>& mess,
              const std::vector<std::uint32_t>& gewaehlt) {
  for (int durchgang = 0; durchgang < 8; ++durchgang) {
    const Bericht b = bericht_rechnen(mess, arbeit, gewaehlt);
    if (!b.abstand || !b.abstandKnapp) return;
    float f = std::max(10.0f - *b.abstand, 6.0f - *b.abstandKnapp);
    if (!(f > 0.25f)) return;  // a NaN distance stops too
    f = std::min(f, 6.0f);
    for (SpurPegel& p : arbeit)
      if (p.rolle != "mikro") p.db = std::max(p.db - f, -40.0f);
  }
}

// Moves the whole mix towards -16 LUFS as far as no measured peak rises above +3 dBFS.
void normalisieren(std::vector<SpurPegel>& arbeit, const std::vector<GewaehlteSpur>& spuren,
                   const std::vector<Messung>& mess, const std::vector<std::uint32_t>& gewaehlt,
                   std::vector<std::string>& hinweise) {
  const Bericht b = bericht_rechnen(mess, arbeit, gewaehlt);
  if (!(b.gesamt > stille)) return;
  float raum = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < arbeit.size(); ++i) {
    const float spitze = spuren[i].messung->spitze;
    if (spitze > -100.0f) raum = std::min(raum, 3.0f - (arbeit[i].db + spitze));
  }
  const float gewuenscht = -16.0f - b.gesamt;
  const float hub = std::min(std::clamp(gewuenscht, -20.0f, 20.0f), raum);
  if (gewuenscht - 3.0f > hub) hinweise.push_back(text_waehlen(texte::laute_spitzen));
  for (SpurPegel& p : arbeit) p.db = std::clamp(p.db + hub, -40.0f, 30.0f);
}

}  // namespace

std::vector<GewaehlteSpur> gewaehlte_spuren(const std::vector<Messung>& mess,
                                            const std::vector<SpurPegel>& pegel,
                                            const std::vector<std::uint32_t>& gewaehlt) {
  std::vector<GewaehlteSpur> spuren;
  for (const Messung& m : mess) {
    if (!enthalten(gewaehlt, m.nr)) continue;
    const auto eintrag =
        std::find_if(pegel.begin(), pegel.end(), [&m](const SpurPegel& p) { return p.nr == m.nr; });
    spuren.push_back({&m, eintrag == pegel.end() ? nullptr : &*eintrag});
  }
  return spuren;
}

Bericht bericht_rechnen(const std::vector<Messung>& mess, const std::vector<SpurPegel>& pegel,
                        const std::vector<std::uint32_t>& gewaehlt) {
  const std::vector<GewaehlteSpur> spuren = gewaehlte_spuren(mess, pegel, gewaehlt);
  std::size_t sekunden = 0;
  for (const GewaehlteSpur& s : spuren) sekunden = std::max(sekunden, s.messung->sekunden.size());
  const bool mit_rest =
      std::any_of(spuren.begin(), spuren.end(), [](const auto& s) { return !s.ist_mikro(); });

  Bericht bericht;
  std::vector<double> bloecke;
  std::vector<float> abstaende;
  for (std::size_t m = 0; m < sekunden; ++m) {
    double stimme = 0.0, rest = 0.0;
    for (const GewaehlteSpur& s : spuren) {
      const auto l = wert_an(*s.messung, m);
      if (l && *l > stille) (s.ist_mikro() ? stimme : rest) += energie(*l, s.gain());
    }
    if (stimme + rest > 0.0) {
      bloecke.push_back(stimme + rest);
      if (lufs(stimme + rest) > -9.0f) ++bericht.lautSek;
    }
    if (mit_rest && sprechsekunde(spuren, m)) {
      const float q = stimme > 0.0 ? lufs(stimme) : ohne_energie;
      // A rest quieter than -60 counts as -60.
      const float r = rest > 0.0 ? std::max(lufs(rest), -60.0f) : -60.0f;
      abstaende.push_back(q - r);
    }
  }
  if (!abstaende.empty()) {
    aufsteigend(abstaende);
    bericht.abstand = an_stelle(abstaende, 0.5f);
    bericht.abstandKnapp = an_stelle(abstaende, 0.1f);
    bericht.sprechSek = static_cast<std::uint32_t>(
        std::min<std::size_t>(abstaende.size(), std::numeric_limits<std::uint32_t>::max()));
  }
  bericht.gesamt = gesamt_rechnen(bloecke);
  return bericht;
}

Vorschlag pegel_vorschlagen(const std::vector<Messung>& mess, const std::vector<SpurPegel>& rollen,
                            const std::vector<std::uint32_t>& gewaehlt) {
  const std::vector<GewaehlteSpur> spuren = gewaehlte_spuren(mess, rollen, gewaehlt);
  if (std::none_of(spuren.begin(), spuren.end(), [](const auto& s) { return s.ist_mikro(); }))
    return {
        rollen, bericht_rechnen(mess, rollen, gewaehlt), {text_waehlen(texte::mikrofon_markieren)}};

  Vorschlag vorschlag;
  std::vector<SpurPegel>& arbeit = vorschlag.pegel;
  for (const GewaehlteSpur& s : spuren) {
    const std::string rolle = s.eintrag ? s.eintrag->rolle : std::string();
    arbeit.push_back({s.messung->nr, start_gain(*s.messung, rolle), rolle});
    if (rolle == "mikro" && arbeit.back().db >= 29.5f)
      vorschlag.hinweise.push_back(text_waehlen(texte::mikrofon_extrem_leise));
  }
  absenken(arbeit, mess, gewaehlt);
  normalisieren(arbeit, spuren, mess, gewaehlt, vorschlag.hinweise);
  for (SpurPegel& p : arbeit) p.db = std::round(p.db * 2.0f) * 0.5f;

  vorschlag.bericht = bericht_rechnen(mess, arbeit, gewaehlt);
  if (const auto knapp = vorschlag.bericht.abstandKnapp; knapp && *knapp < 5.5f)
    vorschlag.hinweise.push_back(
        einsetzen(text_waehlen(texte::stimme_knapp), {dezimal(*knapp, 0)}));
  for (const SpurPegel& p : rollen)
    if (!enthalten(gewaehlt, p.nr)) arbeit.push_back(p);
  return vorschlag;
}

}  // namespace zarvik
