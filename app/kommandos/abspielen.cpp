/*
 * Plays a preview piece and tells the page which player took it. The path must first pass
 * vorschau_datei; after that VLC is tried if wanted, and the default program otherwise.
 */
#include "app/kommandos/abspielen.h"

#include <cstdlib>
#include <system_error>

#include "app/kommandos/antwort_json.h"
#include "app/src/vorschau_bereich.h"
#include "kern/plattform/oeffnen.h"
#include "kern/plattform/prozess.h"
#include "kern/text.h"
#include "kern/texte.h"

namespace zarvik {

namespace fs = std::filesystem;

std::vector<fs::path> vlc_kandidaten() {
  std::vector<fs::path> kandidaten;
  for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    const char* wert = std::getenv(variable);
    // An unset variable adds no candidate, so the list holds one to four paths.
    if (wert != nullptr && ist_utf8(wert))
      kandidaten.push_back(fs::path(wert) / "VideoLAN" / "VLC" / "vlc.exe");
  }
  kandidaten.emplace_back("/usr/bin/vlc");
  return kandidaten;
}

std::optional<fs::path> vlc_finden() {
  for (const fs::path& kandidat : vlc_kandidaten()) {
    std::error_code fehler;
    static_cast<void>(fs::status(kandidat, fehler));  // its metadata can be read: it exists
    if (!fehler) return kandidat;
  }
  return std::nullopt;
}

Rueckgabe abspielen(Anwendung&, const Parameter& parameter) {
  const std::string pfad = parameter.lesen("pfad", lesen::pfad);
  const bool vlc = parameter.lesen("vlc", lesen::wahrheit);
  const auto datei = vorschau_datei(pfad);
  if (!datei) return Fehler{text_waehlen(texte::nur_vorschaudateien)};
  // With no VLC found, control falls through to the default player and the answer is "standard". A
  // VLC that is found but does not start is an error instead, without that second try.
  if (vlc) {
    if (const auto programm = vlc_finden()) {
      // The file goes in as an argument of its own, so spaces in its path need no quoting.
      auto gestartet = plattform::abgeloest_starten(
          *programm, {"--no-one-instance", "--play-and-pause", datei->string()});
      if (!gestartet)
        return Fehler{text_waehlen(texte::vlc_startet_nicht) + ": " + gestartet.fehler()};
      return antwort_json("vlc");
    }
  }
  auto geoeffnet = plattform::mit_standardprogramm_oeffnen(*datei);
  if (!geoeffnet) return Fehler{geoeffnet.fehler()};
  return antwort_json("standard");
}

}  // namespace zarvik
