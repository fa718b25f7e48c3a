/*
 * Projects size, bitrate and duration of the finished encode without running anything.
 * kopie_schaetzen starts from the source's own bytes and swaps the audio share, while schaetzen
 * looks up the chosen level among the measured points and scales its bytes. Both take the source's
 * share of the span from quelle_bytes, and byte totals saturate instead of wrapping round.
 */
#include "kern/suche/schaetzung.h"

#include <algorithm>
#include <limits>

#include "kern/befehl/regeln.h"
#include "kern/befehl/ton_plan.h"
#include "kern/suche/schleife.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

double ton_bytes(double kbps, double sekunden) {
  return kbps * 1000.0 * 0.125 * sekunden;
}

// sekunden must be above 0; both callers check that first.
std::uint32_t kbps_von(double bytes, double sekunden) {
  return saettigen<std::uint32_t>(bytes * 8.0 / sekunden / 1000.0);
}

std::uint64_t summe(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

std::uint64_t quelle_bytes(const Info& info, const Einstellungen& e) {
  // Written as a negation so that a NaN duration also yields the whole size.
  if (!(info.dauer > 0.0)) return info.groesse;
  const double anteil = std::min(schnitt_spanne(info, e).laenge / info.dauer, 1.0);
  return saettigen<std::uint64_t>(static_cast<double>(info.groesse) * anteil);
}

Suchergebnis kopie_schaetzen(const Info& info, const Einstellungen& e) {
  const double spanne = schnitt_spanne(info, e).laenge;
  Suchergebnis r;
  r.quelleBytes = quelle_bytes(info, e);
  r.tonKbps = ton_kbps_summe(info, e);
  double quelle_kbps = 0.0;
  for (const Tonspur& spur : info.ton) quelle_kbps += spur.kbps;
  const double ton_unterschied = static_cast<double>(r.tonKbps) - quelle_kbps;
  // Source audio of 320 kbps planned down to 128 over 100 s takes 2,400,000 bytes off; a cut
  // larger than the source ends at 0.
  r.bytes = saettigen<std::uint64_t>(
      std::max(0.0, ton_bytes(ton_unterschied, spanne) + static_cast<double>(r.quelleBytes)));
  if (spanne > 0.0) {
    const std::uint32_t gesamt = kbps_von(static_cast<double>(r.bytes), spanne);
    r.videoKbps = gesamt > r.tonKbps ? gesamt - r.tonKbps : 0;
  }
  r.dauerSek = spanne / 40.0;
  return r;
}

Suchergebnis schaetzen(const Info& info, const Einstellungen& e, Suchbefund befund) {
  const double spanne = schnitt_spanne(info, e).laenge;
  const double dauer = std::max(ausgabe_dauer(info, e), spanne);
  Punkt gewaehlt;  // none matches a value that was never tested: no bytes, no scores
  const auto treffer = std::find_if(befund.punkte.begin(), befund.punkte.end(),
                                    [&](const Punkt& p) { return p.q == befund.q; });
  if (treffer != befund.punkte.end()) gewaehlt = *treffer;

  Suchergebnis r;
  r.q = befund.q;
  r.ziel = befund.ziel;
  r.vmaf = gewaehlt.vmaf;
  r.vmafMin = gewaehlt.vmafMin;
  r.tonKbps = ton_kbps_summe(info, e);
  // 10 MB over a 100 s span become 12 MB for 120 s of output; the floor of 0.001 avoids a division
  // by zero.
  const std::uint64_t video = saettigen<std::uint64_t>(dauer * static_cast<double>(gewaehlt.bytes) /
                                                       std::max(spanne, 0.001));
  r.bytes = summe(video, saettigen<std::uint64_t>(ton_bytes(r.tonKbps, dauer)));
  if (dauer > 0.0) r.videoKbps = kbps_von(static_cast<double>(video), dauer);
  const double tempo =
      befund.kodiersekunden > 0.0 ? befund.kodierbilder / befund.kodiersekunden : 0.0;
  // 3000 frames at a tempo of 50 per second take 60 s, and the 5 % on top makes 63. Without a
  // measured tempo the field keeps its default.
  if (tempo > 0.0) r.dauerSek = ausgabe_fps(info, e) * dauer / tempo * 1.05;
  r.quelleBytes = quelle_bytes(info, e);
  // A source size of 0 gives nothing to compare with, so it leaves the flag false.
  r.lohntNicht = r.quelleBytes != 0 &&
                 0.9 * static_cast<double>(r.quelleBytes) <= static_cast<double>(r.bytes);
  if (befund.punkte.size() >= 2) punkte_sortieren(befund.punkte);
  r.punkte = std::move(befund.punkte);
  r.zielVerfehlt = befund.zielVerfehlt;
  r.proben = befund.proben;
  return r;
}

}  // namespace zarvik
