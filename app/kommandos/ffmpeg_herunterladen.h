#pragma once
// The one-click ffmpeg: the public Linux build downloaded over HTTPS, checked against the
// checksum list published beside it, and its ffmpeg and ffprobe unpacked into a folder where
// the tool search looks first. Progress goes to the page as the event "laden".

#include <filesystem>
#include <string_view>

#include "kern/ergebnis.h"

namespace zarvik {

class Anwendung;

// Beside the archive in the same release folder.
inline constexpr std::string_view pruefsummen_name = "checksums.sha256";
// Each download's own archive in the target folder while it runs and while it is unpacked, named
// after this with "XXXXXX" made unique.
inline constexpr std::string_view archivvorlage = "ffmpeg-download-XXXXXX.tar.xz";

// Blocking, on a pool thread; cannot be cancelled, but gives up once the window is destroyed.
// Errors: the folder's creation (the system's text); the checksum list ("Prüfsummenliste nicht
// geladen: …", no entry, a mismatch); the request ("Download fehlgeschlagen: …"), the body
// ("Download abgebrochen: …", also when it stalls), an archive over the limit and the archive
// file (the system's text); the unpacking (auspacken.h). On every way out the archive is deleted,
// and on every failure the tools that were in `ziel` stay as they were.
Ergebnis<void> ffmpeg_herunterladen(Anwendung& app, const std::filesystem::path& ziel);

}  // namespace zarvik
