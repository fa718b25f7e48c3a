#include "kern/zielpfad.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "kern/codec.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// Far more than any folder holds of one name; a file system that calls every name taken
// must not keep the caller searching for good.
constexpr std::uint64_t hoechster_zaehler = 1000;

fs::path ordner_waehlen(const Info& info, const Einstellungen& e) {
  if (const auto ordner = gewaehlter_ordner(e)) return fs::path(*ordner);
  return fs::path(info.pfad).parent_path();
}

// The last component up to its last dot; a leading dot is no extension.
std::string stamm(std::string_view name) {
  while (name.ends_with('/')) name.remove_suffix(1);
  const std::size_t schnitt = name.rfind('/');
  if (schnitt != std::string_view::npos) name.remove_prefix(schnitt + 1);
  if (name.empty() || name == "." || name == "..") return "video";
  const std::size_t punkt = name.rfind('.');
  if (punkt == std::string_view::npos || punkt == 0) return std::string(name);
  return std::string(name.substr(0, punkt));
}

std::string anhang(const Einstellungen& e) {
  const std::string_view zusatz = trimmen(e.zusatz);
  std::string tag = " ";
  if (!zusatz.empty()) return tag.append(zusatz);
  if (e.bildKopieren) return tag.append("(Zarvik)");
  return tag.append("(Zarvik ").append(codec_eintrag(e.codec).anzeige).append(")");
}

bool frei(const fs::path& kandidat, const fs::path& quelle) {
  if (kandidat == quelle) return false;
  std::error_code fehler;
  // The partial file is looked at itself, not through a link: a dangling link still takes it.
  return !fs::exists(fs::status(kandidat, fehler)) &&
         !fs::exists(fs::symlink_status(teilpfad(kandidat), fehler));
}

}  // namespace

fs::path teilpfad(const fs::path& ziel) {
  fs::path teil = ziel;
  teil += ".teil";
  return teil;
}

std::optional<std::string> gewaehlter_ordner(const Einstellungen& e) {
  // Only the test for blankness trims; a given folder is used as it is.
  if (e.ordner && !trimmen(*e.ordner).empty()) return e.ordner;
  return std::nullopt;
}

Ergebnis<fs::path> zielpfad_finden(const Info& info, const Einstellungen& e) {
  const fs::path ordner = ordner_waehlen(info, e);
  const fs::path quelle(info.pfad);
  const std::string name = stamm(info.name) + anhang(e);
  const std::string endung = e.behaelter == Behaelter::mkv ? "mkv" : "mp4";
  fs::path kandidat = ordner / (name + "." + endung);
  for (std::uint64_t n = 2; !frei(kandidat, quelle); ++n) {
    if (n > hoechster_zaehler) return Fehler{text_waehlen(texte::kein_freier_name)};
    kandidat = ordner / (name + " (" + ganzzahl_text(n) + ")." + endung);
  }
  return kandidat;
}

}  // namespace zarvik
