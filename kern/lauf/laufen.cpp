#include "kern/lauf/laufen.h"

#include <array>
#include <chrono>
#include <thread>

#include "kern/lauf/fortschritt.h"
#include "kern/text.h"
#include "kern/texte.h"

namespace zarvik {

namespace {

// The child of one run in its handle's slot. The child stays there, and so stays killable,
// until it has been reaped; the slot's lock is never held while waiting for it.
class ImSlot {
 public:
  ImSlot(LaufGriff& griff, std::shared_ptr<plattform::Kind> kind)
      : griff_(griff), kind_(std::move(kind)) {
    {
      std::lock_guard sperre(griff_.kind_sperre);
      griff_.kind = kind_;
    }
    // A cancel that came after the first check found no child to kill.
    if (griff_.abbruch.load()) kind_->toeten();
  }
  ImSlot(const ImSlot&) = delete;
  ImSlot& operator=(const ImSlot&) = delete;

  // On a way out by exception: no child left running, unreaped or in the slot.
  ~ImSlot() {
    if (!beendet_) {
      kind_->toeten();
      (void)beenden();
    }
  }

  Ergebnis<plattform::Ende> beenden() {
    auto ende = kind_->warten();
    beendet_ = true;
    std::lock_guard sperre(griff_.kind_sperre);
    if (griff_.kind == kind_) griff_.kind.reset();
    return ende;
  }

 private:
  LaufGriff& griff_;
  std::shared_ptr<plattform::Kind> kind_;
  bool beendet_ = false;
};

// Reads the progress output to its end, one line at a time. From a line that is not UTF-8 on,
// nothing more is parsed, but the rest is still read so that ffmpeg never blocks or breaks on
// a pipe that nobody reads.
void fortschritt_lesen(plattform::Rohr& aus, double dauer, const FortschrittMelder& melden) {
  FortschrittLeser leser(dauer);
  const auto start = std::chrono::steady_clock::now();
  const auto verarbeiten = [&](std::string_view zeile) {
    if (!zeile.empty() && zeile.back() == '\r') zeile.remove_suffix(1);
    if (!ist_utf8(zeile)) return false;
    const std::chrono::duration<double> vergangen = std::chrono::steady_clock::now() - start;
    if (const auto stand = leser.zeile(zeile, vergangen.count())) melden(*stand);
    return true;
  };
  std::array<char, 8192> puffer;
  std::string zeile;
  bool lesbar = true;
  while (const std::size_t n = aus.lesen(puffer.data(), puffer.size())) {
    std::string_view stueck(puffer.data(), n);
    while (lesbar && !stueck.empty()) {
      const auto ende = stueck.find('\n');
      zeile.append(stueck.substr(0, ende));
      if (ende == std::string_view::npos) break;
      stueck.remove_prefix(ende + 1);
      lesbar = verarbeiten(zeile);
      zeile.clear();
    }
  }
  if (lesbar && !zeile.empty()) verarbeiten(zeile);
}

// ffmpeg writes no level with its lines; these words mark the ones that say why a run failed.
// Its closing line says only that it failed.
bool ist_fehlerzeile(std::string_view zeile) {
  if (trimmen(zeile) == "Conversion failed!") return false;
  const std::string klein = ascii_klein(zeile);
  for (const std::string_view wort : {"error", "failed", "invalid", "not supported", "could not",
                                      "cannot", "unable", "no space left"})
    if (klein.find(wort) != std::string::npos) return true;
  return false;
}

// ffmpeg 5.1 only logs a failed write of the output (a full disk shows up when the end is
// written) and still exits with 0.
bool ausgabe_gescheitert(std::string_view fehlerausgabe) {
  for (const std::string_view zeile : zeilen(fehlerausgabe))
    if (zeile.starts_with("Error writing trailer of ") || zeile.starts_with("Error closing file "))
      return true;
  return false;
}

plattform::Befehl ffmpeg_befehl(const std::filesystem::path& ffmpeg,
                                const std::vector<std::string>& argumente,
                                const std::optional<std::filesystem::path>& ordner) {
  plattform::Befehl befehl = plattform::werkzeug_befehl(ffmpeg);
  befehl.argumente = argumente;
  befehl.ordner = ordner;
  befehl.aus = plattform::Ausgabe::rohr;
  befehl.fehler = plattform::Ausgabe::rohr;
  return befehl;
}

}  // namespace

Ergebnis<std::string> laufen(const std::filesystem::path& ffmpeg,
                             const std::vector<std::string>& argumente, double dauer,
                             LaufGriff& griff, const FortschrittMelder& melden,
                             const std::optional<std::filesystem::path>& ordner,
                             plattform::Starter& starter) {
  if (griff.abbruch.load()) return Fehler{std::string(texte::abgebrochen)};
  auto gestartet = starter.starten(ffmpeg_befehl(ffmpeg, argumente, ordner));
  if (!gestartet) {
    return Fehler{text_waehlen(texte::ffmpeg_startet_nicht) + ": " + gestartet.fehler()};
  }
  std::shared_ptr<plattform::Kind> kind = std::move(gestartet).wert();
  auto aus = kind->aus_nehmen();
  auto fehler = kind->fehler_nehmen();

  std::string fehlertext;
  std::jthread leser;  // declared before the slot: on an exception the child dies first
  ImSlot slot(griff, kind);
  leser = std::jthread([&fehlertext, rohr = std::move(fehler)]() mutable {
    try {
      fehlertext = fehlerausgabe_sammeln(std::move(rohr));
    } catch (...) {
      fehlertext.clear();
    }
  });
  if (aus) fortschritt_lesen(*aus, dauer, melden);
  aus.reset();
  const auto ende = slot.beenden();
  leser.join();

  if (griff.abbruch.load()) return Fehler{std::string(texte::abgebrochen)};
  if (ende && ende.wert().erfolgreich() && !ausgabe_gescheitert(fehlertext)) return fehlertext;
  return Fehler{letzte_fehlerzeilen(fehlertext)};
}

std::string fehlerausgabe_sammeln(std::unique_ptr<plattform::Rohr> rohr) {
  std::string bytes;
  if (rohr) {
    std::array<char, 8192> puffer;
    while (const std::size_t n = rohr->lesen(puffer.data(), puffer.size()))
      bytes.append(puffer.data(), n);
  }
  return utf8_verlustig(bytes);
}

std::string letzte_fehlerzeilen(std::string_view fehlerausgabe) {
  std::vector<std::string> volle;
  std::size_t grund = 0;  // one past the last line that says why; 0: there is none
  for (const std::string_view zeile : zeilen(fehlerausgabe)) {
    if (trimmen(zeile).empty()) continue;
    volle.emplace_back(zeile);
    if (ist_fehlerzeile(zeile)) grund = volle.size();
  }
  const std::size_t anfang = volle.size() > 6 ? volle.size() - 6 : 0;
  std::vector<std::string> letzte(volle.begin() + static_cast<std::ptrdiff_t>(anfang), volle.end());
  // Statistics that ffmpeg prints after its reason must not push the reason out.
  if (grund != 0 && grund - 1 < anfang) letzte.front() = volle[grund - 1];
  return zusammenfuegen(letzte, "\n");
}

}  // namespace zarvik
