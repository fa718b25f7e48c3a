#pragma once
// The one-click ffmpeg: the public Linux build downloaded over HTTPS, checked against the
// checksum list published beside it, and its ffmpeg and ffprobe unpacked into a folder where
// the tool search looks first. Progress goes to the page as the event "laden".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kern/ergebnis.h"

namespace zarvik {

class Anwendung;

inline constexpr std::string_view ffmpeg_adresse =
    "https://github.com/BtbN/FFmpeg-Builds/releases/download/latest/"
    "ffmpeg-master-latest-linux64-gpl.tar.xz";
// Beside the archive in the same release folder.
inline constexpr std::string_view pruefsummen_name = "checksums.sha256";
// The download while it runs and while it is unpacked, in the target folder.
inline constexpr std::string_view archivname = "ffmpeg-download.tar.xz";

// Where the build comes from. The window program always uses the fixed address and the system's
// certificate authorities; only the test host replaces them, for a local server.
struct Ladequelle {
  std::string adresse{ffmpeg_adresse};
  std::optional<std::filesystem::path> ca;
};

// Blocking, on a pool thread; cannot be cancelled, but gives up once the window is destroyed.
// Errors, each with what stays on disk: the folder's creation (the system's text); the checksum
// list ("Prüfsummenliste nicht geladen: …", no entry, a mismatch; the archive stays); the request
// ("Download fehlgeschlagen: …"), the body ("Download abgebrochen: …") and the archive file (the
// system's text), all leaving the partial archive; the unpacking (auspacken.h). The tools that
// were in `ziel` stay as they were on every failure.
Ergebnis<void> ffmpeg_herunterladen(Anwendung& app, const std::filesystem::path& ziel);

}  // namespace zarvik
