/*
 * Runs one child process to its end, its time limit or a cancel, keeping it in the job handle
 * meanwhile so that a cancel can reach it.
 */
#include "kern/lauf/einmal.h"

#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

Einmalausgang gestoppt(Fehler fehler) {
  return {std::move(fehler), true};
}

std::string keine_antwort(const plattform::Startangaben& angaben, std::chrono::milliseconds frist) {
  // Rounds up, so a limit of 1500 ms is reported as 2 seconds, not 1.
  const auto sekunden = std::chrono::ceil<std::chrono::seconds>(frist).count();
  return einsetzen(text_waehlen(texte::keine_antwort),
                   {angaben.programm.filename().string(), ganzzahl_text(sekunden)});
}

}  // namespace

Einmalausgang einmal_laufen(const plattform::Startangaben& angaben, LaufGriff& griff,
                            std::chrono::milliseconds frist) {
  if (griff.abbruch) return gestoppt(abbruch());
  auto lauf = plattform::einmal_laufen(angaben, frist, [&griff](const auto& kind) {
    std::lock_guard sperre(griff.kind_sperre);
    griff.kind = kind;
    if (griff.abbruch) kind->toeten();  // cancelled while it started
  });
  {
    // Emptied under the lock, so a late cancel finds no finished child.
    std::lock_guard sperre(griff.kind_sperre);
    griff.kind.reset();
  }
  // Asked before the time limit, so a run that met both counts as cancelled.
  if (griff.abbruch) return gestoppt(abbruch());
  if (lauf && lauf.wert().zeit_um) return gestoppt(Fehler{keine_antwort(angaben, frist)});
  return {std::move(lauf), false};
}

}  // namespace zarvik
