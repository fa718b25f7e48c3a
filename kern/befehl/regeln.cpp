/*
 * Derives from the source facts and the settings what an encode will produce: the used span, rate,
 * size, bit depth and whether clips are joined. The functions are pure and build on each other, so
 * a changed rule reaches every caller alike. The checks at the span and quality level return an
 * error text instead of adjusting the job.
 */
#include "kern/befehl/regeln.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kern/befehl/argumente.h"
#include "kern/codec.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

bool bleibt_hdr(const Info& info, const Einstellungen& e) {
  return info.hdr && !e.hdrZuSdr;
}

// The end the user gave lies at or before the start: the span would silently run to the end.
bool ende_vor_start(const Einstellungen& e) {
  const double start = e.start && *e.start > 0.0 ? *e.start : 0.0;
  return e.ende && !(*e.ende > start);
}

bool clip_ohne_laenge(const std::optional<Clip>& clip) {
  return clip && ohne_laenge(clip->dauer);
}

}  // namespace

// An end at or before the start falls back to the source's duration, and an end past the source is
// cut to it. With a duration of 100, start 10 and end 130 the length is min(130, 100) - 10 = 90. A
// start beyond the source gives 0, not a negative length.
Spanne schnitt_spanne(const Info& info, const Einstellungen& e) {
  Spanne s;
  s.geschnitten = e.start.has_value() || e.ende.has_value();
  s.start = e.start && *e.start > 0.0 ? *e.start : 0.0;
  const double d = info.dauer;
  const double ende = e.ende && *e.ende > s.start ? *e.ende : d;
  const double laenge = std::min(ende, std::max(d, s.start)) - s.start;
  s.laenge = laenge > 0.0 ? laenge : 0.0;
  return s;
}

// An unknown rate counts as 30. The cap needs a margin of more than half a frame: 60 capped at 30
// gives 30, while 30 capped at 29.97 stays 30.
double ausgabe_fps(const Info& info, const Einstellungen& e) {
  const double quelle = info.fps > 0.0 ? info.fps : 30.0;
  if (e.fpsMax && *e.fpsMax > 0.0 && quelle > *e.fpsMax + 0.5) return *e.fpsMax;
  return quelle;
}

bool bildrate_gesenkt(const Info& info, const Einstellungen& e) {
  return info.fps > 0.0 && ausgabe_fps(info, e) < info.fps - 0.5;
}

bool bildrate_schwankt(const Info& info) {
  if (info.vfr) return true;
  if (!(info.fps > 0.0)) return false;
  const auto ganz = [](double wert) { return std::fabs(wert - std::round(wert)) < 1e-6; };
  // 30000/1001 times 1.001 is 30 and passes as nominal; 27.3 gives 54.6 and 27.3273, so it counts
  // as varying.
  return !ganz(info.fps * 2.0) && !ganz(info.fps * 1.001);
}

// What the codec and the GPU can do comes before the wish. Where 10 bit is possible, a picture
// that stays HDR gets it even if the setting is off.
bool zehn_bit_entscheiden(const Info& info, const Einstellungen& e, const Kann& kann) {
  if (!codec_eintrag(e.codec).zehn_bit) return false;
  if (e.geraet == Geraet::gpu && !kann.nvenc10bit) return false;
  return e.zehnBit || bleibt_hdr(info, e);
}

bool wird_verkleinert(const Info& info, const Einstellungen& e) {
  return e.hoeheMax && *e.hoeheMax != 0 && *e.hoeheMax < info.hoehe;
}

Aufloesung ausgabe_aufloesung(const Info& info, const Einstellungen& e) {
  Aufloesung a;
  // Clearing the lowest bit makes a requested height even: 721 becomes 720.
  a.hoehe = wird_verkleinert(info, e) ? (*e.hoeheMax & ~1u) : info.hoehe;
  if (info.hoehe == 0) {
    a.breite = info.breite;
    return a;
  }
  // Rounding half the width and doubling it keeps the result even. 1920x1080 at height 480 gives
  // 426.67, then 427, then 854.
  const double halb = static_cast<double>(a.hoehe) * info.breite / info.hoehe * 0.5;
  a.breite = std::max(saettigen<std::uint32_t>(2.0 * runden_weg_von_null(halb)), 2u);
  return a;
}

// Clips are left out without an error when the picture stays HDR or is copied.
bool clips_genutzt(const Info& info, const Einstellungen& e) {
  return (e.intro || e.outro) && !bleibt_hdr(info, e) && !e.bildKopieren;
}

double ausgabe_dauer(const Info& info, const Einstellungen& e) {
  double dauer = schnitt_spanne(info, e).laenge;
  if (clips_genutzt(info, e)) {
    if (e.intro) dauer += e.intro->dauer;
    if (e.outro) dauer += e.outro->dauer;
  }
  return dauer;
}

bool ohne_laenge(double sekunden) {
  return !(sekunden > 0.0) || !std::isfinite(sekunden) || sekunden_argument(sekunden) == "0.000";
}

Ergebnis<void> laenge_pruefen(const Spanne& s) {
  if (ohne_laenge(s.laenge)) return Fehler{text_waehlen(texte::spanne_leer)};
  return {};
}

Ergebnis<void> spanne_pruefen(const Info& info, const Einstellungen& e) {
  Spanne s = schnitt_spanne(info, e);
  // The span would run to the end: it is none.
  if (ende_vor_start(e)) s.laenge = 0.0;
  // Untrimmed, the plain way reads to the end by itself; only the join needs the length.
  if (s.geschnitten || clips_genutzt(info, e)) {
    if (auto laenge = laenge_pruefen(s); !laenge) return laenge;
  }
  if (clips_genutzt(info, e) && (clip_ohne_laenge(e.intro) || clip_ohne_laenge(e.outro)))
    return Fehler{text_waehlen(texte::clip_ohne_laenge)};
  return {};
}

Ergebnis<void> qualitaet_pruefen(const Einstellungen& e, float q) {
  const float hoechster = codec_eintrag(e.codec).hoechste_qualitaet;
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!e.bildKopieren && !(q >= 0.0f && q <= hoechster))
    return Fehler{einsetzen(text_waehlen(texte::qualitaet_ausserhalb),
                            {ganzzahl_text(static_cast<int>(hoechster))})};
  return {};
}

bool hdr_wird_abgebildet(const Info& info, const Einstellungen& e, const Kann& kann) {
  return info.hdr && e.hdrZuSdr && kann.zscale;
}

std::string_view pixelformat(bool zehn_bit) {
  return zehn_bit ? "yuv420p10le" : "yuv420p";
}

}  // namespace zarvik
