#include "app/src/vorschau_bereich.h"

#include <algorithm>
#include <system_error>

#include "app/src/arbeitsordner.h"

namespace zarvik {

namespace fs = std::filesystem;

std::optional<fs::path> vorschau_datei(const fs::path& pfad) {
  // The system would see a path with a NUL cut short at it, and so another file.
  if (!pfad.is_absolute() || pfad.native().find('\0') != std::string::npos) return std::nullopt;
  const auto ordner = anwendungsordner();
  if (!ordner) return std::nullopt;
  std::error_code fehler;
  const fs::path basis = fs::canonical(*ordner / "vorschau", fehler);
  if (fehler) return std::nullopt;
  fs::path datei = fs::canonical(pfad, fehler);
  if (fehler || !fs::is_regular_file(datei, fehler)) return std::nullopt;
  const auto [b, d] = std::mismatch(basis.begin(), basis.end(), datei.begin(), datei.end());
  if (b != basis.end() || d == datei.end()) return std::nullopt;
  return datei;
}

}  // namespace zarvik
