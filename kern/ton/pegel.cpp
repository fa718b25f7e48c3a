/*
 * Turns ffmpeg's printed meter values into one Messung per track. Bytes are joined into lines, a
 * frame line sets the current time, and the momentary values after it are gathered as energy under
 * that second, while the integrated loudness and the peak are single running values. Only the
 * closing step averages the energies and converts them and the peak into decibels, so it must come
 * after the last piece.
 */
#include "kern/ton/pegel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"
#include "kern/zahlen_lesen.h"

namespace zarvik {

namespace {

constexpr std::string_view bild_anfang = "frame:";
constexpr std::string_view zeit_marke = "pts_time:";
constexpr std::string_view momentan_anfang = "lavfi.r128.M=";
constexpr std::string_view integriert_anfang = "lavfi.r128.I=";
constexpr std::string_view spitze_anfang = "lavfi.r128.sample_peak=";

constexpr float stille = -70.0f;
constexpr float meter_stille = -120.0f;

std::optional<double> zahl(std::string_view text) {
  return gleitzahl_lesen(trimmen(text));
}

// The time of a frame line: the text after "pts_time:", up to a further one if it follows.
std::optional<double> bildzeit(std::string_view zeile) {
  const std::size_t marke = zeile.find(zeit_marke);
  if (marke == std::string_view::npos) return std::nullopt;
  std::string_view wert = zeile.substr(marke + zeit_marke.size());
  return zahl(wert.substr(0, wert.find(zeit_marke)));
}

}  // namespace

std::size_t sekunden_grenze(double dauer) {
  constexpr std::size_t woche = 7 * 24 * 3600;
  constexpr std::size_t spielraum = 60;
  if (!(dauer > 0.0)) return woche;
  // Rounding up keeps a second that has only begun: 90.2 gives 91 + 60 = 151. The week caps the
  // duration before the slack is added.
  return std::min(saettigen<std::size_t>(std::ceil(dauer)), woche) + spielraum;
}

void PegelLeser::stueck(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t ende = bytes.find('\n');
    if (ende == std::string_view::npos) {
      rest_.append(bytes);
      return;
    }
    // A line lying wholly inside one piece is passed on without copying; only a line split across
    // pieces goes through rest_, which is cleared once its end has arrived.
    if (rest_.empty()) {
      zeile(bytes.substr(0, ende));
    } else {
      rest_.append(bytes.substr(0, ende));
      zeile(rest_);
      rest_.clear();
    }
    bytes.remove_prefix(ende + 1);
  }
}

void PegelLeser::zeile(std::string_view zeile) {
  if (kaputt_) return;
  if (zeile.ends_with('\r')) zeile.remove_suffix(1);
  if (!ist_utf8(zeile)) {
    kaputt_ = true;
    return;
  }
  if (zeile.starts_with(bild_anfang)) {
    // An unreadable time keeps the previous one, so the values that follow still land in the last
    // known second.
    if (const auto t = bildzeit(zeile)) zeit_ = *t;
  } else if (zeile.starts_with(momentan_anfang)) {
    momentan(zeile.substr(momentan_anfang.size()));
  } else if (zeile.starts_with(integriert_anfang)) {
    if (const auto i = zahl(zeile.substr(integriert_anfang.size()))) integriert_ = zu_f32(*i);
  } else if (zeile.starts_with(spitze_anfang)) {
    const double p = zahl(zeile.substr(spitze_anfang.size())).value_or(0.0);
    if (p > spitze_) spitze_ = p;
  }
}

void PegelLeser::momentan(std::string_view wert) {
  float m = zu_f32(zahl(wert).value_or(meter_stille));
  // Negated so that NaN becomes -120 too; such a reading still counts and lowers the second's
  // mean.
  if (!(m >= meter_stille)) m = meter_stille;
  // A time that is not a number counts as 0; +infinity saturates beyond the bound.
  const double t = std::isnan(zeit_) ? 0.0 : std::max(zeit_, 0.0);
  const auto k = saettigen<std::size_t>(std::floor(t));
  // Checked before the resize, so a time in the log cannot make the vector longer than grenze_.
  // Seconds skipped over are created empty and later read as -70.
  if (k >= grenze_) return;
  if (k >= sekunden_.size()) sekunden_.resize(k + 1);
  // Energies are averaged, not decibels: -20 and -40 in one second give (0.01 + 0.0001) / 2, about
  // -23, rather than -30.
  sekunden_[k].energie += std::pow(10.0, static_cast<double>(m) / 10.0);
  ++sekunden_[k].anzahl;
}

Messung PegelLeser::ende() {
  if (!rest_.empty()) {
    zeile(rest_);
    rest_.clear();
  }
  Messung m;
  m.nr = nr_;
  m.integriert = stille;
  m.spitze = meter_stille;
  if (kaputt_) return m;

  m.sekunden.reserve(sekunden_.size());
  std::size_t aktiv = 0;
  for (const Sekunde& s : sekunden_) {
    float wert = stille;
    const double mittel = s.anzahl == 0 ? 0.0 : s.energie / s.anzahl;
    if (mittel > 0.0) wert = zu_f32(10.0 * std::log10(mittel));
    if (!(wert >= stille)) wert = stille;
    if (wert > -50.0f) ++aktiv;
    m.sekunden.push_back(wert);
  }
  if (!m.sekunden.empty())
    m.aktiv = static_cast<float>(aktiv) / static_cast<float>(m.sekunden.size());
  // The peak is an amplitude, hence 20 instead of 10: 0.5 gives about -6 dBFS. Without a positive
  // peak the -120 stays.
  if (spitze_ > 0.0) m.spitze = zu_f32(20.0 * std::log10(spitze_));
  if (integriert_ >= stille) m.integriert = integriert_;
  return m;
}

Messung pegel_auswerten(std::uint32_t nr, std::string_view text, std::size_t grenze) {
  PegelLeser leser(nr, grenze);
  leser.stueck(text);
  return leser.ende();
}

std::string pegel_datei(std::uint32_t nr) {
  return "pegel-" + ganzzahl_text(nr) + ".txt";
}

Ergebnis<std::vector<Messung>> pegel_lesen(const std::filesystem::path& ordner,
                                           const std::vector<std::uint32_t>& nummern,
                                           std::size_t grenze) {
  std::vector<Messung> messungen;
  messungen.reserve(nummern.size());
  std::array<char, 65536> puffer;
  for (const std::uint32_t nr : nummern) {
    PegelLeser leser(nr, grenze);
    const std::filesystem::path pfad = ordner / pegel_datei(nr);
    std::ifstream datei(pfad, std::ios::binary);
    // The last read usually comes up short and sets eof and fail together, yet its gcount bytes
    // are still handed on. A file that did not open never enters the loop and so has no eof, which
    // the check below turns into the error.
    while (datei) {
      datei.read(puffer.data(), puffer.size());
      leser.stueck(std::string_view(puffer.data(), static_cast<std::size_t>(datei.gcount())));
    }
    // Missing, broken off while reading or not ffmpeg's text: no measurement at all, and
    // certainly not one of silence.
    if (!datei.eof() || datei.bad() || !leser.lesbar())
      return Fehler{einsetzen(text_waehlen(texte::messdatei_fehlt), {pfad.filename().string()})};
    messungen.push_back(leser.ende());
  }
  return messungen;
}

}  // namespace zarvik
