#pragma once
// Files on disk: writing to an open descriptor, a file's size, and files held by their maker
// while it works on them.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zarvik::plattform {

// Writes all of `bytes`, repeating writes that were short or interrupted. 0, or the errno.
int alles_schreiben(int fd, std::string_view bytes);

// The size of the file that `datei` names, links followed; 0 when it cannot be read.
std::uint64_t dateigroesse(const std::filesystem::path& datei);

// A file made by this object alone and held by it for its life (an exclusive lock on it), so
// that whoever tidies up can see that its maker is still at work on it.
class GehalteneDatei {
 public:
  GehalteneDatei() = default;
  GehalteneDatei(const GehalteneDatei&) = delete;
  GehalteneDatei& operator=(const GehalteneDatei&) = delete;
  ~GehalteneDatei();

  // Creates `pfad`, empty and exclusively, and holds it. 0, or the errno: EEXIST when anything of
  // that name exists, or when someone tidying up took the new file away at once.
  int anlegen(const std::filesystem::path& pfad);

 private:
  int fd_ = -1;
};

// Deletes `datei` unless a GehalteneDatei holds `halter` (the file it belongs to, or itself).
// Failures are ignored.
void entfernen_wenn_frei(const std::filesystem::path& halter, const std::filesystem::path& datei);

}  // namespace zarvik::plattform
