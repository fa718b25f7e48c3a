/*
 * Measures what one quality value costs and how good it looks. Each sample is encoded, its file
 * size taken and, if scoring is available, a second ffmpeg run compares it with its reference and
 * the score is read from that run's log. The sizes and scores are then condensed into one point.
 * The ffmpeg argument lists, the log reading and the arithmetic are free functions without state;
 * the running sums live in the context passed in.
 */
#include "kern/suche/stufe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "kern/befehl/argumente.h"
#include "kern/befehl/regeln.h"
#include "kern/befehl/video_argumente.h"
#include "kern/lauf/laufen.h"
#include "kern/plattform/datei.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"
#include "kern/zahlen_lesen.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// Called before the sample's encode: the text counts it from 1, while the share counts only the
// samples already finished. Points collected in `stand` are left alone, so each report still
// carries them.
void fortschritt_melden(SuchKontext& k, float q, std::size_t i, Stand& stand,
                        std::uint64_t vorher) {
  const std::size_t n = k.proben.size();
  stand.schritt = einsetzen(text_waehlen(texte::stufe_testen),
                            {dezimal(q, 0), ganzzahl_text(i + 1), ganzzahl_text(n)});
  stand.anteil = test_anteil(i, n, vorher);
  k.melden(stand);
}

}  // namespace

fs::path referenz_pfad(const fs::path& ordner, std::size_t i) {
  return ordner / ("referenz-" + ganzzahl_text(i) + ".mkv");
}

fs::path probe_pfad(const fs::path& ordner, std::size_t i) {
  return ordner / ("probe-" + ganzzahl_text(i) + ".mkv");
}

Ergebnis<Punkt> stufe_testen(SuchKontext& k, float q, Stand& stand, std::uint64_t vorher) {
  std::uint64_t bytes = 0;
  std::vector<float> werte;
  for (std::size_t i = 0; i < k.proben.size(); ++i) {
    const Ausschnitt& probe = k.proben[i];
    // Checked once per sample, so a cancellation between two runs starts no further encode.
    if (k.griff.abbruch.load()) return abbruch();
    fortschritt_melden(k, q, i, stand, vorher);

    // The name depends on the sample only, so each level overwrites the encodes of the level
    // before.
    const fs::path ausgabe = probe_pfad(k.ordner, i);
    const auto beginn = std::chrono::steady_clock::now();
    const auto kodiert = ohne_fortschritt_laufen(
        k.ffmpeg, probe_befehl(probe.pfad, k.info, k.e, k.kann, q, ausgabe), k.griff);
    if (!kodiert) return kodiert.fehlschlag();
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - beginn;
    // Only the encode is timed, not the scoring below, and a failed encode adds to neither sum.
    // Both sums run on across all levels of the search.
    k.kodiersekunden += dauer.count();
    k.kodierbilder += k.fps * probe.dauer;
    const std::uint64_t groesse = plattform::dateigroesse(ausgabe);

    if (k.kann.vmaf) {
      const auto gemessen = ohne_fortschritt_laufen(
          k.ffmpeg,
          vmaf_befehl(ausgabe, probe.pfad, k.hoehe, k.zehn_bit, k.n_subsample, k.n_threads),
          k.griff);
      if (!gemessen) return gemessen.fehlschlag();
      const auto wert = vmaf_lesen(gemessen.wert());
      if (!wert) return Fehler{text_waehlen(texte::vmaf_ohne_wert)};
      // Without libvmaf the list stays empty, and the point then gets no scores and cannot pass.
      werte.push_back(*wert);
    }
    bytes += groesse;
  }
  return punkt_bilden(q, bytes, k.probensekunden, k.spanne, werte, k.ziel);
}

double test_anteil(std::size_t i, std::size_t n, std::uint64_t vorher) {
  const double tests =
      static_cast<double>(i) / static_cast<double>(n) + static_cast<double>(vorher);
  // The second of two samples after two finished levels gives 2.5 / 7 = 0.357, so a share of about
  // 0.454. An eighth level would exceed the seven planned for; the 0.98 cap holds it at 0.983.
  return std::min(tests / 7.0, 0.98) * 0.85 + 0.15;
}

Punkt punkt_bilden(float q, std::uint64_t probenbytes, double probensekunden, double spanne,
                   const std::vector<float>& werte, float ziel) {
  Punkt p;
  p.q = q;
  // 3,000,000 bytes from 15 s of samples become 120,000,000 for a span of 600 s.
  p.bytes = saettigen<std::uint64_t>(static_cast<double>(probenbytes) / probensekunden * spanne);
  if (!werte.empty()) {
    float summe = 0.0f;
    float kleinster = 100.0f;
    // A NaN score still turns the sum and so the mean into NaN, which fails the comparison with
    // the target.
    for (const float wert : werte) {
      summe += wert;
      kleinster = std::fmin(kleinster, wert);  // a value that is no number is passed over
    }
    p.vmaf = summe / static_cast<float>(werte.size());
    p.vmafMin = kleinster;
  }
  // With a target of 95, scores of 99, 98 and 91 have a mean of 96 but fail, as 91 is below 92. A
  // target of 0 marks a fixed value, for which no point is ever `ok`.
  p.ok = ziel > 0.0f && p.vmaf >= ziel && p.vmafMin >= ziel - 3.0f;
  return p;
}

std::uint32_t vmaf_schritt(double bilder) {
  // 12 s at 25 fps are 300 frames and use every third; 8 s at 30 fps are 240 and use all of them.
  return bilder >= 270.0 ? 3 : 1;
}

std::vector<std::string> probe_befehl(const fs::path& referenz, const Info& info,
                                      const Einstellungen& e, const Kann& kann, float q,
                                      const fs::path& ausgabe) {
  // `-y` is needed because the file of the previous level is still there, and `-nostdin` leaves no
  // way to answer a prompt.
  std::vector<std::string> a = {"-hide_banner",
                                "-nostdin",
                                "-y",
                                "-loglevel",
                                "error",
                                "-i",
                                pfad_argument(referenz.string()),
                                "-map",
                                "0:v:0"};
  anhaengen(a, video_argumente(info, e, kann, q));
  anhaengen(a, {"-an", "-f", "matroska", pfad_argument(ausgabe.string())});
  return a;
}

std::vector<std::string> vmaf_befehl(const fs::path& kodiert, const fs::path& referenz,
                                     std::uint32_t hoehe, bool zehn_bit, std::uint32_t n_subsample,
                                     std::uint64_t n_threads) {
  const std::string format = "format=" + std::string(pixelformat(zehn_bit));
  // Both inputs get the same chain, since libvmaf needs equal sizes and formats. The width -2
  // keeps the aspect ratio and an even number.
  const std::string f = hoehe > 1080 ? "scale=-2:1080:flags=bicubic," + format : format;
  const std::string graph =
      "[0:v]setpts=PTS-STARTPTS," + f + "[a];[1:v]setpts=PTS-STARTPTS," + f +
      "[b];[a][b]libvmaf=model=version=vmaf_v0.6.1:n_subsample=" + ganzzahl_text(n_subsample) +
      ":n_threads=" + ganzzahl_text(n_threads);
  // The log level must stay at info: at error, as in the sample encode, the score line would not
  // be printed.
  return {"-hide_banner",
          "-nostdin",
          "-loglevel",
          "info",
          "-i",
          pfad_argument(kodiert.string()),
          "-i",
          pfad_argument(referenz.string()),
          "-lavfi",
          graph,
          "-f",
          "null",
          "-"};
}

std::optional<float> vmaf_lesen(std::string_view log) {
  constexpr std::string_view marke = "VMAF score:";
  const std::vector<std::string_view> liste = zeilen(log);
  for (auto zeile = liste.rbegin(); zeile != liste.rend(); ++zeile) {
    const std::size_t fund = zeile->find(marke);
    if (fund == std::string_view::npos) continue;
    std::string_view rest = zeile->substr(fund + marke.size());
    // If two reports share a line, the text is cut at the second mark: "VMAF score: 93.2VMAF
    // score: 94.0" gives 93.2. Without a second mark the whole rest is kept.
    rest = rest.substr(0, rest.find(marke));
    const auto wert = gleitzahl_lesen(trimmen(rest));
    if (!wert) continue;
    const float score = zu_f32(*wert);
    // Otherwise the loop goes on to earlier lines, as it does for text that is not a number.
    if (std::isfinite(score)) return score;  // a score that is no finite number is none
  }
  return std::nullopt;
}

}  // namespace zarvik
