#pragma once
// The audio part of an encode: which tracks, mixed or apart, with which gain and coding.

#include <cstdint>
#include <string_view>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

// With `zwangsmischung` every chosen track goes into one stream labelled "ton" that the caller
// maps itself (the join needs one sound stream). The titles follow the language flag.
TonPlan ton_planen(const std::vector<Tonspur>& spuren, const Einstellungen& e, bool zwangsmischung);
// The plan of the whole job: mixed when intro or outro are joined.
TonPlan ton_planen_auftrag(const Info& info, const Einstellungen& e);
// Sum of the plan's bitrates in kbit/s, wrapping.
std::uint32_t ton_kbps_summe(const Info& info, const Einstellungen& e);

// The tracks whose nr is listed, in the source's order, each once; all when the list is empty.
std::vector<Tonspur> spuren_waehlen(const std::vector<Tonspur>& spuren,
                                    const std::vector<std::int32_t>& nummern);
// The AAC bitrate of one output; `fakten` gives the source's codec and kbps.
std::uint32_t aac_kbps(std::uint32_t kbps, bool modus_aac, const Tonspur& fakten,
                       std::uint32_t kanaele);
bool ist_verlustfrei(std::string_view codec);
// Whether a track of this codec may be copied unchanged into the container.
bool kopierbar(std::string_view codec, Behaelter behaelter);

}  // namespace zarvik
