/*
 * Plans the sound of an encode: which tracks are kept, their gains, the filter graph, the codec
 * arguments and a title with an estimated rate for each output track. ton_planen selects the
 * tracks and then either mixes them into one stream or codes them one by one. A mix is forced when
 * clips are joined, because the join needs a single stereo stream; that stream is then left for
 * the caller to map. Both ways share the gain, limiter and AAC rate rules.
 */
#include "kern/befehl/ton_plan.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kern/befehl/argumente.h"
#include "kern/befehl/regeln.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

// Holds peaks at 0.891 of full scale, about -1 dB. level=0 turns off the filter's automatic
// make-up gain, and latency=1 compensates its look-ahead delay so the sound stays in sync.
constexpr std::string_view begrenzer = "alimiter=limit=0.891:level=0:attack=5:release=50:latency=1";

// The PCM kinds that Debian's ffmpeg 5.1 can write into Matroska; it refuses the others
// (pcm_bluray, pcm_dvd, the planar and unsigned 16- to 32-bit kinds, …) at the header.
constexpr std::array<std::string_view, 12> pcm_in_matroska{
    "pcm_s16le", "pcm_s16be", "pcm_s24le", "pcm_s24be", "pcm_s32le", "pcm_s32be",
    "pcm_s64le", "pcm_u8",    "pcm_f32le", "pcm_f64le", "pcm_alaw",  "pcm_mulaw"};

// The first entry for the track's number wins, limited to -40..30 dB. A track without an entry has
// gain 0.
float pegel_von(const Tonspur& spur, const Einstellungen& e) {
  for (const SpurPegel& p : e.ton.pegel)
    if (p.nr == spur.nr) return std::clamp(p.db, -40.0f, 30.0f);
  return 0.0f;
}

// Gains are read as 32-bit floats and compared as such: 0.05 read in is a little above 0.05.
constexpr float schwelle = 0.05f;

bool wirkt(float pegel) {
  return std::fabs(pegel) >= schwelle;
}

std::string dezibel(float pegel) {
  return dezimal(pegel, 1) + "dB";
}

// The gain mark writes the sign always: "+6.0", "-3.5".
std::string mit_vorzeichen(float pegel) {
  const std::string text = dezimal(pegel, 1);
  return text.starts_with('-') ? text : "+" + text;
}

// nr counts the source's audio streams from 0, as ffmpeg's 0:a:N does, not all its streams.
std::string eingang(const Tonspur& spur) {
  return "[0:a:" + ganzzahl_text(spur.nr) + "]";
}

std::string gross(std::string_view text) {
  std::string aus(text);
  for (char& c : aus)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return aus;
}

std::string titel(std::string_view name, std::string_view marke, std::string_view beschreibung) {
  return std::string(name) + std::string(marke) + " · " + std::string(beschreibung);
}

std::string aac_text(std::uint32_t kbps) {
  return einsetzen(texte::aac_rate, {ganzzahl_text(kbps)});
}

// An estimate of 350 kbit/s per channel with at least two channels counted: mono and stereo give
// 700, six channels 2100.
std::uint32_t flac_kbps(std::uint32_t kanaele) {
  return std::max(kanaele, 2u) * 350;
}

// Debian's ffmpeg 5.1 writes FLAC into mp4 only with experimental features allowed.
void flac_zulassen(TonPlan& plan, const Einstellungen& e) {
  if (e.behaelter == Behaelter::mp4) anhaengen(plan.args, {"-strict", "experimental"});
}

// stelle is the index among the output's audio streams, which can differ from the source's nr when
// tracks are left out.
std::vector<std::string> aac_argumente(const std::string& stelle, std::uint32_t kbps) {
  return {"-c:a:" + stelle, "aac", "-b:a:" + stelle, ganzzahl_text(kbps) + "k"};
}

// Every track gets its own chain ending in [amN], and a last chain joins these into [ton]. Track 0
// at +6 dB and track 1 unchanged give
// "[0:a:0]volume=6.0dB[am0];[0:a:1]anull[am1];[am0][am1]amix=inputs=2…[ton]". Needs at least one
// track, since it reads front() unchecked; ton_planen sees to that.
TonPlan gemischt_planen(const std::vector<Tonspur>& gewaehlt, const Einstellungen& e,
                        bool zwangsmischung) {
  std::vector<std::string> ketten;
  std::string marken;
  bool angepasst = false;
  std::uint32_t kanaele = 0;
  Tonspur fakten = gewaehlt.front();
  bool alle_verlustfrei = true;
  for (std::size_t i = 0; i < gewaehlt.size(); ++i) {
    const Tonspur& spur = gewaehlt[i];
    const float pegel = pegel_von(spur, e);
    angepasst = angepasst || wirkt(pegel);
    const std::string marke = "[am" + ganzzahl_text(i) + "]";
    // A track without an effective gain still passes through anull, because the joining chain
    // expects a label from each track.
    ketten.push_back(eingang(spur) + (wirkt(pegel) ? "volume=" + dezibel(pegel) : "anull") + marke);
    marken += marke;
    kanaele = std::max(kanaele, spur.kanaele);
    fakten.kbps = std::max(fakten.kbps, spur.kbps);
    alle_verlustfrei = alle_verlustfrei && ist_verlustfrei(spur.codec);
  }
  if (gewaehlt.size() >= 2) {
    // normalize=0 keeps amix from turning every input down, so the sum can exceed full scale and
    // the limiter has to catch it.
    ketten.push_back(marken + "amix=inputs=" + ganzzahl_text(gewaehlt.size()) +
                     ":normalize=0:dropout_transition=0," + std::string(begrenzer) + "[ton]");
  } else if (pegel_von(gewaehlt.front(), e) > schwelle) {
    ketten.push_back(marken + std::string(begrenzer) + "[ton]");
  } else {
    ketten.push_back(marken + "anull[ton]");
  }

  TonPlan plan;
  plan.filterComplex = zusammenfuegen(ketten, ";");
  const std::string name =
      text_waehlen(gewaehlt.size() == 1 ? texte::ton_name : texte::gemischt_name);
  const std::string marke = angepasst ? text_waehlen(texte::lautstaerken_angepasst) : "";
  const bool modus_aac = e.ton.modus == TonModus::aac;
  if (zwangsmischung) {
    // The forced mix gets no -map: the label goes to the caller without brackets. It is AAC in
    // every mode, with its rate worked out for two channels.
    plan.einzeln = "ton";
    const std::uint32_t kbps = aac_kbps(e.ton.kbps, modus_aac, fakten, 2);
    anhaengen(plan.args, aac_argumente("0", kbps));
    plan.spuren.emplace_back(titel(name, marke, aac_text(kbps)), kbps);
    return plan;
  }
  plan.args = {"-map", "[ton]"};
  // In original mode the mix becomes FLAC only if all its tracks were lossless; a single lossy one
  // makes it AAC.
  if (e.ton.modus == TonModus::flac || (e.ton.modus == TonModus::original && alle_verlustfrei)) {
    anhaengen(plan.args, {"-c:a:0", "flac"});
    flac_zulassen(plan, e);
    plan.spuren.emplace_back(titel(name, marke, text_waehlen(texte::flac_gewaehlt)),
                             flac_kbps(kanaele));
  } else {
    const std::uint32_t kbps = aac_kbps(e.ton.kbps, modus_aac, fakten, kanaele);
    anhaengen(plan.args, aac_argumente("0", kbps));
    plan.spuren.emplace_back(titel(name, marke, aac_text(kbps)), kbps);
  }
  return plan;
}

// How one kept track is coded: its codec arguments, description and estimated rate.
struct Kodierung {
  std::vector<std::string> args;
  std::string beschreibung;
  std::uint32_t kbps = 0;
  bool flac = false;  // the output track is FLAC, encoded or copied
};

// The order of the cases decides: FLAC mode first, then a plain copy, then FLAC for a lossless
// source that cannot be copied, and AAC for the rest. A gain rules out the copy, since filtered
// sound has to be encoded again.
Kodierung spur_kodieren(const Tonspur& spur, const Einstellungen& e, bool gepegelt,
                        const std::string& stelle) {
  const std::string codec = "-c:a:" + stelle;
  const bool original = e.ton.modus == TonModus::original;
  if (e.ton.modus == TonModus::flac)
    return {{codec, "flac"}, text_waehlen(texte::flac_gewaehlt), flac_kbps(spur.kanaele), true};
  if (original && !gepegelt && kopierbar(spur.codec, e.behaelter))
    return {{codec, "copy"},
            einsetzen(text_waehlen(texte::uebernommen), {gross(spur.codec)}),
            spur.kbps != 0 ? spur.kbps : 256,
            spur.codec == "flac"};
  if (original && ist_verlustfrei(spur.codec))
    return {{codec, "flac"}, text_waehlen(texte::flac_wie_original), flac_kbps(spur.kanaele), true};
  const std::uint32_t kbps = aac_kbps(e.ton.kbps, e.ton.modus == TonModus::aac, spur, spur.kanaele);
  return {aac_argumente(stelle, kbps), aac_text(kbps), kbps};
}

// Output index o and source number nr run separately: keeping only source track 2 maps 0:a:2 but
// sets -c:a:0. Only tracks with an effective gain enter the filter graph, so without gains
// filterComplex stays unset.
TonPlan einzeln_planen(const std::vector<Tonspur>& gewaehlt, const Einstellungen& e) {
  TonPlan plan;
  std::vector<std::string> ketten;
  bool flac = false;
  for (std::size_t o = 0; o < gewaehlt.size(); ++o) {
    const Tonspur& spur = gewaehlt[o];
    const std::string stelle = ganzzahl_text(o);
    const float pegel = pegel_von(spur, e);
    if (wirkt(pegel)) {
      const std::string marke = "[as" + stelle + "]";
      // Only a boost can push peaks over the limit, so a cut goes without the limiter.
      ketten.push_back(eingang(spur) + "volume=" + dezibel(pegel) +
                       (pegel > 0.0f ? "," + std::string(begrenzer) : "") + marke);
      anhaengen(plan.args, {"-map", marke});
    } else {
      anhaengen(plan.args, {"-map", "0:a:" + ganzzahl_text(spur.nr)});
    }
    const Kodierung k = spur_kodieren(spur, e, wirkt(pegel), stelle);
    anhaengen(plan.args, k.args);
    flac = flac || k.flac;

    const std::string name = spur.titel.empty() ? einsetzen(text_waehlen(texte::spur_name),
                                                            {ganzzahl_text(spur.nr + 1ull)})
                                                : spur.titel;
    const std::string marke =
        wirkt(pegel) ? einsetzen(texte::pegel_marke, {mit_vorzeichen(pegel)}) : "";
    plan.spuren.emplace_back(titel(name, marke, k.beschreibung), k.kbps);
  }
  if (gewaehlt.size() > 1) anhaengen(plan.args, {"-disposition:a:0", "default"});
  // Done once after the loop, so several FLAC tracks do not repeat the option.
  if (flac) flac_zulassen(plan, e);
  if (!ketten.empty()) plan.filterComplex = zusammenfuegen(ketten, ";");
  return plan;
}

}  // namespace

// An empty list of numbers means all tracks. Otherwise the result keeps the source's order and
// holds a track once even if it is listed twice; numbers that match nothing are ignored, so the
// result can be empty.
std::vector<Tonspur> spuren_waehlen(const std::vector<Tonspur>& spuren,
                                    const std::vector<std::int32_t>& nummern) {
  if (nummern.empty()) return spuren;
  std::vector<Tonspur> gewaehlt;
  for (const Tonspur& spur : spuren) {
    const bool gelistet = std::any_of(nummern.begin(), nummern.end(), [&](std::int32_t n) {
      // The sign is tested before the cast, which would turn -1 into 4294967295.
      return n >= 0 && static_cast<std::uint32_t>(n) == spur.nr;
    });
    if (gelistet) gewaehlt.push_back(spur);
  }
  return gewaehlt;
}

bool ist_verlustfrei(std::string_view codec) {
  return codec.starts_with("pcm_") || codec == "flac" || codec == "alac" || codec == "truehd" ||
         codec == "mlp";
}

bool kopierbar(std::string_view codec, Behaelter behaelter) {
  if (codec == "aac" || codec == "mp3" || codec == "flac" || codec == "alac") return true;
  return behaelter == Behaelter::mkv &&
         std::find(pcm_in_matroska.begin(), pcm_in_matroska.end(), codec) != pcm_in_matroska.end();
}

// In AAC mode kbps counts per channel pair and is at least 96: 192 for six channels gives 3 * 192
// = 576. Otherwise the channel count sets a floor, a lossy source's higher rate raises it, and the
// result moves up to the next step: stereo at 300 gives 320. A lossless source's rate is ignored,
// as it says nothing about the AAC needed. This second way ends at 640.
std::uint32_t aac_kbps(std::uint32_t kbps, bool modus_aac, const Tonspur& fakten,
                       std::uint32_t kanaele) {
  if (modus_aac) {
    // kbps is the rate per two channels; single precision, half away from zero.
    const float wert =
        static_cast<float>(std::max(kanaele, 2u)) * 0.5f * static_cast<float>(std::max(kbps, 96u));
    return runden_saettigen<std::uint32_t>(wert);
  }
  std::uint32_t wert = kanaele < 2 ? 160 : kanaele == 2 ? 256 : kanaele <= 6 ? 448 : 640;
  if (fakten.kbps != 0 && !ist_verlustfrei(fakten.codec)) wert = std::max(wert, fakten.kbps);
  for (std::uint32_t raster : {160u, 192u, 224u, 256u, 320u, 384u, 448u, 512u})
    if (wert <= raster) return raster;
  return 640;
}

// With no track left, "-an" turns the sound off. Under a forced mix the plan stays empty instead,
// with einzeln unset, which tells the caller that there is no source sound to join.
TonPlan ton_planen(const std::vector<Tonspur>& spuren, const Einstellungen& e,
                   bool zwangsmischung) {
  const std::vector<Tonspur> gewaehlt = spuren_waehlen(spuren, e.ton.spuren);
  if (gewaehlt.empty()) {
    TonPlan plan;
    if (!zwangsmischung) plan.args = {"-an"};
    return plan;
  }
  if (zwangsmischung || (gewaehlt.size() >= 2 && e.ton.mischen))
    return gemischt_planen(gewaehlt, e, zwangsmischung);
  return einzeln_planen(gewaehlt, e);
}

TonPlan ton_planen_auftrag(const Info& info, const Einstellungen& e) {
  return ton_planen(info.ton, e, clips_genutzt(info, e));
}

// Adds up the rates of the same plan that the encode uses, so the sum follows gains, mixing and
// joined clips; it is 0 without sound.
std::uint32_t ton_kbps_summe(const Info& info, const Einstellungen& e) {
  std::uint32_t summe = 0;
  for (const auto& spur : ton_planen_auftrag(info, e).spuren) summe += spur.second;
  return summe;
}

}  // namespace zarvik
