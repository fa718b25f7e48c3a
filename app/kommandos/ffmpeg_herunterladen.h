#pragma once
// The one-click ffmpeg: the public Linux build downloaded over HTTPS, checked against the
// checksum list published beside it, and its ffmpeg and ffprobe unpacked into a folder where
// the tool search looks first. Progress goes to the page as the event "laden".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/kommandos/https_abruf.h"
#include "kern/ergebnis.h"

namespace zarvik {

class Anwendung;

inline constexpr std::string_view ffmpeg_adresse =
    "https://github.com/BtbN/FFmpeg-Builds/releases/download/latest/"
    "ffmpeg-master-latest-linux64-gpl.tar.xz";
// Beside the archive in the same release folder.
inline constexpr std::string_view pruefsummen_name = "checksums.sha256";
// Each download's own archive in the target folder while it runs and while it is unpacked, named
// after this with "XXXXXX" made unique.
inline constexpr std::string_view archivvorlage = "ffmpeg-download-XXXXXX.tar.xz";
// The real archive has some 100–150 MB; a few times that leaves room for the builds to grow, while
// an endless or hostile body ends after half a gigabyte.
inline constexpr std::uint64_t groesstes_archiv = std::uint64_t{512} << 20;

// Where the build comes from. The window program always uses the fixed address, the system's
// certificate authorities and these limits; only the test host and tests replace them, for a
// local server.
struct Ladequelle {
  std::string adresse{ffmpeg_adresse};
  std::optional<std::filesystem::path> ca;
  std::uint64_t hoechstens = groesstes_archiv;  // bytes of the archive
  Stillstand stillstand = {};                   // of both fetches
};

// Blocking, on a pool thread; cannot be cancelled, but gives up once the window is destroyed.
// Errors: the folder's creation (the system's text); the checksum list ("Prüfsummenliste nicht
// geladen: …", no entry, a mismatch); the request ("Download fehlgeschlagen: …"), the body
// ("Download abgebrochen: …", also when it stalls), an archive over the limit and the archive
// file (the system's text); the unpacking (auspacken.h). On every way out the archive is deleted,
// and on every failure the tools that were in `ziel` stay as they were.
Ergebnis<void> ffmpeg_herunterladen(Anwendung& app, const std::filesystem::path& ziel);

}  // namespace zarvik
