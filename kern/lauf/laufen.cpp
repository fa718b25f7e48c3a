#include "kern/lauf/laufen.h"

#include <array>
#include <chrono>
#include <deque>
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
  if (ende && ende.wert().erfolgreich()) return fehlertext;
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
  std::deque<std::string_view> letzte;
  for (const std::string_view zeile : zeilen(fehlerausgabe)) {
    if (trimmen(zeile).empty()) continue;
    letzte.push_back(zeile);
    if (letzte.size() > 6) letzte.pop_front();
  }
  return zusammenfuegen(std::vector<std::string>(letzte.begin(), letzte.end()), "\n");
}

}  // namespace zarvik
