#include "kern/lauf/fehlerende.h"

#include <array>
#include <vector>

#include "kern/text.h"

namespace zarvik {

namespace {

constexpr std::size_t gezeigte_zeilen = 6;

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
bool meldet_schreibfehler(std::string_view zeile) {
  return zeile.starts_with("Error writing trailer of ") || zeile.starts_with("Error closing file ");
}

}  // namespace

void Fehlerende::anhaengen(std::string_view stueck) {
  ende_.append(stueck);
  if (ende_.size() > 2 * grenze_) {
    ende_.erase(0, ende_.size() - grenze_);
    abgeschnitten_ = true;
  }
  while (!stueck.empty()) {
    const std::size_t umbruch = stueck.find('\n');
    const std::string_view teil = stueck.substr(0, umbruch);
    zeile_.append(teil.substr(0, grenze_ - std::min(grenze_, zeile_.size())));
    if (umbruch == std::string_view::npos) break;
    zeile_fertig();
    stueck.remove_prefix(umbruch + 1);
  }
}

void Fehlerende::abschliessen() {
  if (!zeile_.empty()) zeile_fertig();
}

void Fehlerende::zeile_fertig() {
  std::string zeile = std::move(zeile_);
  zeile_.clear();
  if (zeile.ends_with('\r')) zeile.pop_back();
  if (meldet_schreibfehler(zeile)) ausgabe_gescheitert_ = true;
  if (trimmen(zeile).empty()) return;
  ++zeilen_;
  if (ist_fehlerzeile(zeile)) {
    grund_ = zeile;
    grund_nummer_ = zeilen_;
  }
  letzte_.push_back(std::move(zeile));
  if (letzte_.size() > gezeigte_zeilen) letzte_.pop_front();
}

std::string Fehlerende::text() const {
  std::string_view ende = ende_;
  if (ende.size() > grenze_ || abgeschnitten_) {
    if (ende.size() > grenze_) ende.remove_prefix(ende.size() - grenze_);
    // A character cut in two at the front is no character.
    while (!ende.empty() && (static_cast<unsigned char>(ende.front()) & 0xC0) == 0x80)
      ende.remove_prefix(1);
  }
  return utf8_verlustig(ende);
}

std::string Fehlerende::letzte_zeilen() const {
  std::vector<std::string> letzte(letzte_.begin(), letzte_.end());
  const std::uint64_t erste_nummer = zeilen_ - letzte.size() + 1;
  if (grund_nummer_ != 0 && grund_nummer_ < erste_nummer) letzte.front() = grund_;
  return zusammenfuegen(letzte, "\n");
}

Fehlerende fehlerende_sammeln(std::unique_ptr<plattform::Rohr> rohr) {
  Fehlerende ende;
  if (rohr) {
    std::array<char, 8192> puffer;
    while (const std::size_t n = rohr->lesen(puffer.data(), puffer.size()))
      ende.anhaengen(std::string_view(puffer.data(), n));
  }
  ende.abschliessen();
  return ende;
}

std::string letzte_fehlerzeilen(std::string_view fehler) {
  Fehlerende ende(fehler.size() + 1);
  ende.anhaengen(fehler);
  ende.abschliessen();
  return ende.letzte_zeilen();
}

}  // namespace zarvik
