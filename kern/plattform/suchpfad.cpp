/*
 * Splits PATH into folders and tries them in order until one holds an executable regular file.
 */
#include "kern/plattform/suchpfad.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zarvik::plattform {

namespace fs = std::filesystem;

std::optional<std::vector<fs::path>> suchpfad_ordner() {
  const char* wert = std::getenv("PATH");
  // An unset PATH gives no list, while an empty one gives an empty list.
  if (wert == nullptr) return std::nullopt;
  std::vector<fs::path> ordner;
  std::string_view rest = wert;
  while (true) {
    const auto trenner = rest.find(':');
    const std::string_view eintrag = rest.substr(0, trenner);
    // "/a::/b" gives /a and /b.
    if (!eintrag.empty()) ordner.emplace_back(eintrag);
    if (trenner == std::string_view::npos) break;
    rest.remove_prefix(trenner + 1);
  }
  return ordner;
}

bool ist_programm(const fs::path& pfad) {
  std::error_code fehler;
  // Folders often carry the execute bit too, hence the file check. The error code keeps a missing
  // path from throwing.
  return fs::is_regular_file(pfad, fehler) && access(pfad.c_str(), X_OK) == 0;
}

std::optional<fs::path> programm_finden(std::string_view name) {
  const auto ordner = suchpfad_ordner();
  if (!ordner) return std::nullopt;
  for (const fs::path& o : *ordner) {
    fs::path kandidat = o / name;
    if (ist_programm(kandidat)) return kandidat;
  }
  return std::nullopt;
}

}  // namespace zarvik::plattform
