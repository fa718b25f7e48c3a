#include "kern/plattform/datei.h"

#include <system_error>

namespace zarvik::plattform {

std::uint64_t dateigroesse(const std::filesystem::path& datei) {
  std::error_code fehler;
  const std::uintmax_t bytes = std::filesystem::file_size(datei, fehler);
  return fehler ? 0 : bytes;
}

}  // namespace zarvik::plattform
