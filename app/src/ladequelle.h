#pragma once
// Where the one-click ffmpeg comes from, as the running application carries it for the command
// `ffmpeg_laden` (app/kommandos/ffmpeg_herunterladen.h), and when a fetch of it has stalled.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zarvik {

inline constexpr std::string_view ffmpeg_adresse =
    "https://github.com/BtbN/FFmpeg-Builds/releases/download/latest/"
    "ffmpeg-master-latest-linux64-gpl.tar.xz";
// The real archive has some 100–150 MB; a few times that leaves room for the builds to grow, while
// an endless or hostile body ends after half a gigabyte.
inline constexpr std::uint64_t groesstes_archiv = std::uint64_t{512} << 20;

// A fetch that brings fewer than `bytes` within `frist`, at any time from its start, has stalled
// and ends. No real download is that slow (2 KiB/s), while a server that stops sending is given
// up on well before anyone would wait for it.
struct Stillstand {
  std::uint64_t bytes = 64 * 1024;
  std::chrono::seconds frist{30};
};

// The window program always uses the fixed address, the system's certificate authorities and
// these limits; only the test host and tests replace them, for a local server.
struct Ladequelle {
  std::string adresse{ffmpeg_adresse};
  std::optional<std::filesystem::path> ca;
  std::uint64_t hoechstens = groesstes_archiv;  // bytes of the archive
  Stillstand stillstand = {};                   // of both fetches
};

}  // namespace zarvik
