/*
 * Runs one quality search from start to finish and turns the chosen value into an estimate of the
 * whole encode. One context carries the samples, settings and running sums through the level
 * tests, and one progress state is filled along the way and handed to the caller's callback.
 * Cutting has to come first, because the tests read the files it writes, and those files may go
 * only after the last test. A copied picture skips all of this.
 */
#include "kern/suche/suche.h"

#include <algorithm>
#include <system_error>

#include "kern/befehl/argumente.h"
#include "kern/befehl/bildfilter.h"
#include "kern/befehl/regeln.h"
#include "kern/codec.h"
#include "kern/lauf/laenge.h"
#include "kern/lauf/laufen.h"
#include "kern/plattform/kerne.h"
#include "kern/suche/schaetzung.h"
#include "kern/suche/schleife.h"
#include "kern/suche/tabellen.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// Cuts the planned samples one after the other and returns them in plan order. The index in the
// plan names the file, and the cleanup relies on the same numbering. The first failed cut ends the
// loop, and the files written so far stay in the folder.
Ergebnis<std::vector<Ausschnitt>> proben_schneiden(const Suchauftrag& a,
                                                   const std::vector<Probenstelle>& plan,
                                                   LaufGriff& griff, Stand& stand,
                                                   const SuchMelder& melden) {
  std::vector<Ausschnitt> proben;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const fs::path referenz = referenz_pfad(a.ordner, i);
    // Its progress tells how much of the sample the source gave.
    std::vector<std::string> schnitt =
        referenz_befehl(a.info, a.e, a.werkzeug.kann, plan[i], referenz);
    // Inserted behind the first argument, so these stay global options ahead of the input.
    // `pipe:1` sends the progress to standard output.
    schnitt.insert(schnitt.begin() + 1, {"-progress", "pipe:1"});
    double geschrieben = 0.0;
    // The callback is empty because progress within a cut is not reported; only the length written
    // is wanted from it.
    const auto lauf = laufen(a.werkzeug.ffmpeg, schnitt, plan[i].laenge, griff,
                             laenge_merken([](const Fortschritt&) {}, geschrieben));
    if (!lauf) return lauf.fehlschlag();
    // A cut off or damaged source ends the cut early, with exit code 0.
    if (deutlich_kuerzer(geschrieben, plan[i].laenge, ausgabe_fps(a.info, a.e)))
      return Fehler{einsetzen(text_waehlen(texte::quelle_zu_kurz),
                              {dezimal(plan[i].start + geschrieben, 1), dezimal(a.info.dauer, 1)})};
    proben.push_back({referenz, plan[i].laenge});
    // Cutting fills the first 0.15 of the progress, where the level tests take over: after two of
    // four samples the share is 0.075.
    stand.anteil = static_cast<double>(i + 1) * 0.15 / static_cast<double>(plan.size());
    melden(stand);
  }
  return proben;
}

// One level only, for the estimate: a fixed value, or the formula's value without libvmaf. Its
// point is not reported as a point of the search.
Ergebnis<Suchbefund> einzeln_testen(SuchKontext& k, float q, Stand& stand) {
  auto punkt = stufe_testen(k, q, stand, 0);
  if (!punkt) return punkt.fehlschlag();
  Suchbefund befund;
  befund.q = q;
  befund.punkte.push_back(punkt.wert());
  return befund;
}

// Picks one of three ways: a fixed value is tested once, a target without libvmaf is turned into a
// value by formula and tested once, and a target with libvmaf goes through the search loop. In the
// first two the missed mark is not set, as nothing was measured against a target.
Ergebnis<Suchbefund> wert_suchen(SuchKontext& k, Stand& stand) {
  const Qualitaetsgrenzen g = qualitaet_grenzen(k.e.codec, k.e.geraet);
  if (const auto* fest = std::get_if<Fest>(&k.e.qualitaet)) {
    // suchen refuses a value outside the encoder's range; here it would be tested as limited.
    return einzeln_testen(k, std::clamp(fest->wert, 0.0f, 63.0f), stand);
  }
  if (!k.kann.vmaf) {
    // A lower target allows a higher value: 90 gives the start value plus 8, while 97 gives 3.2
    // less than the start. The result is then held within the encoder's range and rounded.
    const float q = g.start + (95.0f - k.ziel) * 1.6f;
    return einzeln_testen(k, std::round(std::min(g.hoechste, std::max(g.niedrigste, q))), stand);
  }
  // Each finished level is reported at once with all points so far, in test order. A failed test
  // adds no point, and its error is passed through the loop to the caller.
  auto punkte = werte_eingrenzen(g, k.ziel, [&](float q, std::uint64_t vorher) {
    auto punkt = stufe_testen(k, q, stand, vorher);
    if (punkt) {
      stand.punkte.push_back(punkt.wert());
      k.melden(stand);
    }
    return punkt;
  });
  if (!punkte) return punkte.fehlschlag();
  // Has to run before the points are moved into the result below.
  const Wahl wahl = wert_waehlen(punkte.wert(), g);
  Suchbefund befund;
  befund.q = wahl.q;
  befund.zielVerfehlt = wahl.zielVerfehlt;
  befund.punkte = std::move(punkte).wert();
  return befund;
}

// Deletes as far as possible: a file that cannot be removed does not spoil a finished search. The
// folder itself stays.
void aufraeumen(const fs::path& ordner, std::size_t proben) {
  for (std::size_t i = 0; i < proben; ++i) {
    std::error_code egal;
    fs::remove(probe_pfad(ordner, i), egal);
    fs::remove(referenz_pfad(ordner, i), egal);
  }
}

}  // namespace

float suchziel(const Einstellungen& e) {
  const auto* ziel = std::get_if<Ziel>(&e.qualitaet);
  if (ziel == nullptr) return 0.0f;
  // The limit applies after the correction: 99 with a correction of 1, say, would be 100, and is
  // searched as 99.5.
  return std::clamp(ziel->vmaf + suchwerte(e.szenario).vmaf_korrektur, 80.0f, 99.5f);
}

std::vector<std::string> referenz_befehl(const Info& info, const Einstellungen& e, const Kann& kann,
                                         const Probenstelle& stelle, const fs::path& referenz) {
  std::vector<std::string> filter = bildfilter(info, e, kann);
  // The format comes last, so that no picture filter can change it afterwards. The same decision
  // sets the format of the VMAF comparison, so reference and comparison agree on the bit depth.
  filter.push_back("format=" + std::string(pixelformat(zehn_bit_entscheiden(info, e, kann))));
  // clang-format off
  return {
      "-hide_banner", "-nostdin", "-y", "-loglevel", "error",
      "-ss", sekunden_argument(stelle.start),
      "-i", pfad_argument(info.pfad),
      "-t", sekunden_argument(stelle.laenge),
      "-map", "0:" + ganzzahl_text(info.videoIndex),
      "-vf", zusammenfuegen(filter, ","),
      "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16", "-slicecrc", "0",
      "-an", "-f", "matroska", pfad_argument(referenz.string())};
  // clang-format on
}

Ergebnis<Suchergebnis> qualitaet_suchen(const Suchauftrag& a, LaufGriff& griff,
                                        const SuchMelder& melden, plattform::Wachhalter& wach) {
  // Held as a local object, so every return below, errors included, ends the lock.
  plattform::WachBleiben wach_bleiben(wach);
  const Info& info = a.info;
  const Einstellungen& e = a.e;
  const Kann& kann = a.werkzeug.kann;
  if (e.bildKopieren) return kopie_schaetzen(info, e);

  const Spanne spanne = schnitt_spanne(info, e);
  const std::uint32_t hoehe = ausgabe_aufloesung(info, e).hoehe;
  auto plan = proben_planen(spanne, e.szenario, hoehe);
  if (!plan) return plan.fehlschlag();
  std::error_code fehler;
  // A folder that already exists is no error here.
  fs::create_directories(a.ordner, fehler);
  if (fehler) return Fehler{text_waehlen(texte::arbeitsordner) + ": " + fehler.message()};

  Stand stand;
  stand.schritt = text_waehlen(texte::proben_ausschneiden);
  melden(stand);
  auto proben = proben_schneiden(a, plan.wert(), griff, stand, melden);
  if (!proben) return proben.fehlschlag();

  // The context keeps references to the job's info, settings and abilities and to `griff`, which
  // all outlive it. The summed sample length is not set here and starts at 0.
  SuchKontext k{.proben = std::move(proben).wert(),
                .griff = griff,
                .melden = melden,
                .ordner = a.ordner,
                .ffmpeg = a.werkzeug.ffmpeg,
                .info = info,
                .e = e,
                .kann = kann,
                .fps = ausgabe_fps(info, e),
                .hoehe = hoehe,
                .zehn_bit = zehn_bit_entscheiden(info, e, kann),
                .n_threads = std::min<std::uint64_t>(plattform::kerne_zaehlen(), 32),
                .spanne = spanne.laenge,
                .ziel = suchziel(e)};
  // The first sample's length decides the frame step for all samples and levels, which keeps their
  // scores comparable. This needs at least one sample.
  k.n_subsample = vmaf_schritt(k.proben[0].dauer * k.fps);
  // Must be complete before the first test, which divides by this sum to scale the bytes to the
  // span.
  for (const Ausschnitt& probe : k.proben) k.probensekunden += probe.dauer;

  auto befund = wert_suchen(k, stand);
  if (!befund) return befund.fehlschlag();
  aufraeumen(a.ordner, k.proben.size());
  // The search fills in only the value, the points and the missed mark. The rest is added here,
  // before the findings are moved into the estimate.
  befund.wert().ziel = k.ziel;
  befund.wert().proben = k.proben.size();
  befund.wert().kodiersekunden = k.kodiersekunden;
  befund.wert().kodierbilder = k.kodierbilder;
  Suchergebnis ergebnis = schaetzen(info, e, std::move(befund).wert());

  stand.schritt = text_waehlen(texte::fertig);
  stand.anteil = 1.0;
  melden(stand);
  return ergebnis;
}

}  // namespace zarvik
