#include "kern/lauf/laufen.h"

#include <array>
#include <chrono>
#include <thread>

#include "kern/lauf/fehlerende.h"
#include "kern/lauf/fortschritt.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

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

// Why a run failed: the last lines of its error output or, when it printed none, how it ended.
std::string fehlschlag_text(const Ergebnis<plattform::Ende>& ende, const Fehlerende& fehlertext) {
  std::string zeilen = utf8_verlustig(fehlertext.letzte_zeilen());
  if (!zeilen.empty()) return zeilen;
  if (!ende) return ende.fehler();
  if (ende.wert().signal != 0)
    return einsetzen(text_waehlen(texte::ffmpeg_stumm_signal), {ganzzahl_text(ende.wert().signal)});
  return einsetzen(text_waehlen(texte::ffmpeg_stumm_status), {ganzzahl_text(ende.wert().code)});
}

plattform::Startangaben ffmpeg_angaben(const std::filesystem::path& ffmpeg,
                                       const std::vector<std::string>& argumente,
                                       const std::optional<std::filesystem::path>& ordner) {
  plattform::Startangaben angaben = plattform::werkzeug_befehl(ffmpeg);
  angaben.argumente = argumente;
  angaben.ordner = ordner;
  angaben.aus = plattform::Umleitung::rohr;
  angaben.fehler = plattform::Umleitung::rohr;
  return angaben;
}

}  // namespace

Ergebnis<std::string> laufen(const std::filesystem::path& ffmpeg,
                             const std::vector<std::string>& argumente, double dauer,
                             LaufGriff& griff, const FortschrittMelder& melden,
                             const std::optional<std::filesystem::path>& ordner,
                             plattform::Starter& starter) {
  if (griff.abbruch.load()) return abbruch();
  auto gestartet = starter.starten(ffmpeg_angaben(ffmpeg, argumente, ordner));
  if (!gestartet) {
    return Fehler{text_waehlen(texte::ffmpeg_startet_nicht) + ": " + gestartet.fehler()};
  }
  std::shared_ptr<plattform::Kind> kind = std::move(gestartet).wert();
  auto aus = kind->aus_nehmen();
  auto fehler = kind->fehler_nehmen();

  Fehlerende fehlertext;
  std::jthread leser;  // declared before the slot: on an exception the child dies first
  ImSlot slot(griff, kind);
  leser = std::jthread([&fehlertext, rohr = std::move(fehler)]() mutable {
    try {
      fehlertext = fehlerende_sammeln(std::move(rohr));
    } catch (...) {
      fehlertext = Fehlerende();
    }
  });
  if (aus) fortschritt_lesen(*aus, dauer, melden);
  aus.reset();
  const auto ende = slot.beenden();
  leser.join();

  if (griff.abbruch.load()) return abbruch();
  if (ende && ende.wert().erfolgreich() && !fehlertext.ausgabe_gescheitert())
    return fehlertext.text();
  return Fehler{fehlschlag_text(ende, fehlertext)};
}

Ergebnis<std::string> ohne_fortschritt_laufen(const std::filesystem::path& ffmpeg,
                                              const std::vector<std::string>& argumente,
                                              LaufGriff& griff) {
  return laufen(ffmpeg, argumente, 0.0, griff, [](const Fortschritt&) {});
}

}  // namespace zarvik
