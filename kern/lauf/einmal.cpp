#include "kern/lauf/einmal.h"

#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

Einmalausgang gestoppt(std::string text) {
  return {Fehler{std::move(text)}, true};
}

std::string keine_antwort(const plattform::Befehl& befehl, std::chrono::milliseconds frist) {
  const auto sekunden = std::chrono::ceil<std::chrono::seconds>(frist).count();
  return einsetzen(text_waehlen(texte::keine_antwort),
                   {befehl.programm.filename().string(), ganzzahl_text(sekunden)});
}

}  // namespace

Einmalausgang einmal_laufen(const plattform::Befehl& befehl, LaufGriff& griff,
                            std::chrono::milliseconds frist) {
  if (griff.abbruch) return gestoppt(std::string(texte::abgebrochen));
  auto lauf = plattform::einmal_laufen(befehl, frist, [&griff](const auto& kind) {
    std::lock_guard sperre(griff.kind_sperre);
    griff.kind = kind;
    if (griff.abbruch) kind->toeten();  // cancelled while it started
  });
  {
    std::lock_guard sperre(griff.kind_sperre);
    griff.kind.reset();
  }
  if (griff.abbruch) return gestoppt(std::string(texte::abgebrochen));
  if (lauf && lauf.wert().zeit_um) return gestoppt(keine_antwort(befehl, frist));
  return {std::move(lauf), false};
}

}  // namespace zarvik
