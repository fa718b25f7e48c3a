#include "kern/plattform/datei.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

GehalteneDatei::~GehalteneDatei() {
  if (fd_ >= 0) ::close(fd_);
}

int GehalteneDatei::anlegen(const std::filesystem::path& pfad) {
  if (fd_ >= 0) return EBUSY;
  const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  // Someone tidying up may have seen the file before it was held, locked it first and deleted
  // it: then the lock fails, or the name no longer names this file.
  struct stat eigen {
  }, unter_dem_namen{};
  const bool gehalten = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &eigen) == 0 &&
                        ::stat(pfad.c_str(), &unter_dem_namen) == 0 &&
                        eigen.st_ino == unter_dem_namen.st_ino &&
                        eigen.st_dev == unter_dem_namen.st_dev;
  if (!gehalten) {
    ::close(fd);
    return EEXIST;
  }
  fd_ = fd;
  return 0;
}

void entfernen_wenn_frei(const std::filesystem::path& halter, const std::filesystem::path& datei) {
  // Locked while deleting, so that no maker can take the file in between.
  const int fd = ::open(halter.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  ::unlink(datei.c_str());
  if (fd >= 0) ::close(fd);
}

}  // namespace zarvik::plattform
