#pragma once
// The one byte range a client asks for with "Range", read against the size of what is served.
// A player seeks and loops through these, so a local video is only usable with them.

#include <cstdint>
#include <string_view>

namespace zarvik {

struct Bytebereich {
  enum class Art {
    ganz,          // no usable range asked for: the whole content, 200
    teil,          // the bytes von..bis (both included), 206
    unerfuellbar,  // the range starts past the end, 416
  };
  Art art = Art::ganz;
  std::uint64_t von = 0;
  std::uint64_t bis = 0;
};

// "bytes=A-B", "bytes=A-" and "bytes=-N" as in HTTP (the unit in any case, no blank inside);
// an end past the content is cut to it. A header that is empty, of another unit, malformed
// (B before A, a sign, a blank) or asks for several ranges is ignored (the whole content), as
// HTTP allows.
Bytebereich bytebereich_lesen(std::string_view kopf, std::uint64_t groesse);

}  // namespace zarvik
