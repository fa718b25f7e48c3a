/*
 * Writes, reads and lists files for the tests and finds running processes by searching /proc. The
 * process search reads each command line through datei_lesen, which yields an empty string for a
 * file it cannot open, so a process that ends during the scan simply does not match.
 */
#include "tests/hilfen/dateien.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zarvik::test {

namespace fs = std::filesystem;

void datei_schreiben(const fs::path& pfad, const std::string& inhalt) {
  fs::create_directories(pfad.parent_path());
  std::ofstream(pfad, std::ios::binary) << inhalt;
}

std::string datei_lesen(const fs::path& pfad) {
  std::ifstream ein(pfad, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

std::vector<std::string> ordner_inhalt(const fs::path& ordner) {
  std::vector<std::string> namen;
  if (fs::is_directory(ordner))
    for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename());
  std::sort(namen.begin(), namen.end());
  return namen;
}

std::vector<std::string> prozesse_mit(const fs::path& ordner) {
  std::vector<std::string> treffer;
  for (const auto& eintrag : fs::directory_iterator("/proc")) {
    const std::string name = eintrag.path().filename();
    // Only the entries named by digits alone are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string zeile = datei_lesen(eintrag.path() / "cmdline");
    // The kernel separates the arguments with zero bytes.
    std::replace(zeile.begin(), zeile.end(), '\0', ' ');
    if (zeile.find(ordner.string()) != std::string::npos) treffer.push_back(name + ": " + zeile);
  }
  return treffer;
}

}  // namespace zarvik::test
