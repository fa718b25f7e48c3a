#pragma once
// The loudness report of the chosen tracks and the gain suggestion that keeps the microphone in
// front. Pure functions of their inputs; loudness in LUFS, peaks in dBFS, gains in dB.

#include <cstdint>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/messung.h"

namespace zarvik {

// One chosen track: its measurement and its entry of the level list (null when it has none).
struct GewaehlteSpur {
  const Messung* messung = nullptr;
  const SpurPegel* eintrag = nullptr;
  float gain() const { return eintrag ? eintrag->db : 0.0f; }
  bool ist_mikro() const { return eintrag && eintrag->rolle == "mikro"; }
};

// The measurements whose nr is in `gewaehlt`, in the order of `mess`, each with the first level
// entry of the same nr. Numbers without a measurement are passed over.
std::vector<GewaehlteSpur> gewaehlte_spuren(const std::vector<Messung>& mess,
                                            const std::vector<SpurPegel>& pegel,
                                            const std::vector<std::uint32_t>& gewaehlt);

// How far the microphone group stands above the rest in the speech seconds (median and 10th
// percentile), the gated loudness of the whole mix and the number of very loud seconds, with
// the gains of `pegel`.
Bericht bericht_rechnen(const std::vector<Messung>& mess, const std::vector<SpurPegel>& pegel,
                        const std::vector<std::uint32_t>& gewaehlt);

// Gains per role, lowered for everything but the microphone until the voice leads, then the mix
// moved towards -16 LUFS within the peaks' room, in half decibels; with the report of the result
// and hints in the language of the moment.
Vorschlag pegel_vorschlagen(const std::vector<Messung>& mess, const std::vector<SpurPegel>& rollen,
                            const std::vector<std::uint32_t>& gewaehlt);

}  // namespace zarvik
