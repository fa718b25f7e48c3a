#pragma once
// The two tools out of the downloaded build's archive (tar.xz, read with libarchive). They are
// written under temporary names in the target folder and moved into place only as a complete
// pair, so a broken or partial download never spoils a pair that works.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "kern/ergebnis.h"

namespace zarvik {

// The two files the download installs, each under this name in the target folder.
inline constexpr std::array<std::string_view, 2> werkzeugnamen = {"ffmpeg", "ffprobe"};

// The tool (its place in `werkzeugnamen`) that an archive entry is by its name: the name
// contains "/bin/" and its last part is exactly the tool's name. Any other entry is none.
std::optional<std::size_t> werkzeug_im_archiv(std::string_view eintragsname);

// No build's ffmpeg comes near this; a larger entry is refused rather than filling the disk.
inline constexpr std::uint64_t groesste_werkzeugdatei = std::uint64_t{512} << 20;

// The unpacked tools, each under its temporary name (mode 0755) until `einsetzen`.
class Werkzeugpaar {
 public:
  explicit Werkzeugpaar(std::filesystem::path ziel) : ziel_(std::move(ziel)) {}
  Werkzeugpaar(Werkzeugpaar&& anderes) noexcept;
  Werkzeugpaar& operator=(Werkzeugpaar&&) = delete;
  Werkzeugpaar(const Werkzeugpaar&) = delete;
  Werkzeugpaar& operator=(const Werkzeugpaar&) = delete;
  // Deletes the temporary files that were not moved into place.
  ~Werkzeugpaar();

  // Takes `datei` as the tool's new file; an earlier one of the same tool is deleted.
  void setzen(std::size_t werkzeug, std::filesystem::path datei);

  // Moves both into place under their names, replacing what is there. Without both, fails with
  // the missing-files text and moves nothing.
  Ergebnis<void> einsetzen();

 private:
  std::filesystem::path ziel_;
  std::array<std::optional<std::filesystem::path>, werkzeugnamen.size()> neu_;
};

// Reads every entry of the archive and unpacks the tools into `ziel`. Links, devices and every
// other entry that is not a plain file are never unpacked; the file name is always the tool's
// own, so nothing is written outside `ziel`, whatever the entry's name says.
// Errors: "Archiv kaputt: " and the reader's description; an entry over the size limit; the
// system's description when a file cannot be written.
Ergebnis<Werkzeugpaar> werkzeuge_auspacken(const std::filesystem::path& archiv,
                                           const std::filesystem::path& ziel);

}  // namespace zarvik
