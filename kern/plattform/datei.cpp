#include "kern/plattform/datei.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zarvik::plattform {

int alles_schreiben(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::uint64_t dateigroesse(const std::filesystem::path& datei) {
  std::error_code fehler;
  const std::uintmax_t bytes = std::filesystem::file_size(datei, fehler);
  return fehler ? 0 : bytes;
}

}  // namespace zarvik::plattform
