/*
 * Gathers ffmpeg's `key=value` progress lines into one standing record and hands out a copy at
 * each `progress` line. Values carry over between blocks, so a missing or unreadable one keeps its
 * last reading.
 */
#include "kern/lauf/fortschritt.h"

#include "kern/text.h"
#include "kern/zahlen_lesen.h"

namespace zarvik {

std::optional<Fortschritt> FortschrittLeser::zeile(std::string_view zeile, double sekunden) {
  const auto gleich = zeile.find('=');
  if (gleich == std::string_view::npos) return std::nullopt;
  const std::string_view schluessel = zeile.substr(0, gleich);
  std::string_view wert = trimmen(zeile.substr(gleich + 1));
  // Both keys carry microseconds.
  if (schluessel == "out_time_us" || schluessel == "out_time_ms") {
    if (const auto us = gleitzahl_lesen(wert)) stand_.sek = *us / 1'000'000.0;
  } else if (schluessel == "total_size") {
    if (const auto bytes = ganzzahl_lesen(wert)) stand_.bytes = *bytes;
  } else if (schluessel == "speed") {
    while (!wert.empty() && wert.back() == 'x') wert.remove_suffix(1);
    if (const auto tempo = gleitzahl_lesen(wert)) stand_.tempo = *tempo;
  } else if (schluessel == "fps") {
    if (const auto fps = gleitzahl_lesen(wert)) stand_.fps = *fps;
  } else if (schluessel == "progress") {
    return block_melden(wert == "end", sekunden);
  }
  return std::nullopt;
}

Fortschritt FortschrittLeser::block_melden(bool letzter, double sekunden) {
  if (dauer_ > 0.0) {
    double anteil = stand_.sek / dauer_;
    if (anteil < 0.0) anteil = 0.0;
    if (anteil > 1.0) anteil = 1.0;  // NaN stays NaN
    stand_.anteil = anteil;
    // A quarter done after 30 s gives 30 / 0.25 - 30 = 90 s left. Up to 1 % the rest is given as
    // 0, because dividing by so small a share swings wildly.
    stand_.restSek = anteil > 0.01 ? sekunden / anteil - sekunden : 0.0;
  }
  // Stands outside the duration check, so a run of unknown length also ends at 1.
  if (letzter) {
    stand_.anteil = 1.0;
    stand_.restSek = 0.0;
  }
  return stand_;
}

}  // namespace zarvik
