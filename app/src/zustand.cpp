#include "app/src/zustand.h"

#include "kern/texte.h"

namespace zarvik {

Ergebnis<Werkzeug> werkzeug_holen(Zustand& z) {
  std::optional<Werkzeug> kopie =
      z.werkzeug.mit([](const std::optional<Werkzeug>& w) { return w; });
  if (!kopie) return Fehler{text_waehlen(texte::ffmpeg_fehlt_noch)};
  return std::move(*kopie);
}

namespace {

void ohne_id_merken(Laufliste& liste, const std::shared_ptr<LaufGriff>& griff) {
  std::erase_if(liste.ohne_id, [](const auto& w) { return w.expired(); });
  liste.ohne_id.push_back(griff);
}

}  // namespace

void alle_abbrechen(Laufliste& liste) {
  alle_abbrechen(liste.griffe);
  for (const auto& alt : liste.ohne_id)
    if (const auto griff = alt.lock()) lauf_abbrechen(*griff);
}

void lauf_anmelden(Zustand& z, const std::string& id, const std::shared_ptr<LaufGriff>& griff) {
  z.laeufe.mit([&](Laufliste& liste) {
    if (const auto alt = liste.griffe.find(id); alt != liste.griffe.end())
      ohne_id_merken(liste, alt->second);
    lauf_eintragen(liste.griffe, id, griff);
    if (liste.fenster_zerstoert) lauf_abbrechen(*griff);
  });
}

std::shared_ptr<LaufGriff> probe_anmelden(Zustand& z) {
  auto griff = std::make_shared<LaufGriff>();
  z.laeufe.mit([&](Laufliste& liste) {
    ohne_id_merken(liste, griff);
    if (liste.fenster_zerstoert) lauf_abbrechen(*griff);
  });
  return griff;
}

void lauf_abmelden(Zustand& z, const std::string& id, const std::shared_ptr<LaufGriff>& griff) {
  z.laeufe.mit([&](Laufliste& liste) { lauf_austragen(liste.griffe, id, griff); });
}

Anmeldung::Anmeldung(Zustand& z, std::string id)
    : z_(z), id_(std::move(id)), griff_(std::make_shared<LaufGriff>()) {
  lauf_anmelden(z_, id_, griff_);
}

Anmeldung::~Anmeldung() {
  abmelden();
}

void Anmeldung::abmelden() {
  if (!angemeldet_) return;
  angemeldet_ = false;
  lauf_abmelden(z_, id_, griff_);
}

}  // namespace zarvik
