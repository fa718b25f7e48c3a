#pragma once
// The three codecs with everything that differs between them, in one table: the page's name for
// each, the tag in the output's name, the two encoders, the bit-depth rule, the quality range and
// defaults, and what the capability probe tries.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "kern/kann.h"
#include "kern/lesen.h"

namespace zarvik {

enum class Codec { av1, hevc, h264 };
enum class Geraet { gpu, cpu };

// The quality values (CRF or CQ) that the search tries on one device: lower is better and
// bigger. The start is also the value in target mode before a search has found one (the plan's
// command line); the page offers the same three as the range and default of a fixed value.
struct Qualitaetsgrenzen {
  float niedrigste;
  float hoechste;
  float start;
};

struct CodecEintrag {
  Codec codec;
  std::string_view name;       // in the page's settings
  std::string_view anzeige;    // in the output's file name: "(Zarvik AV1)"
  std::string_view nvenc;      // the graphics card's encoder
  std::string_view prozessor;  // the processor's encoder
  bool zehn_bit;               // its encoders here can write 10 bit
  float hoechste_qualitaet;    // CRF and CQ run from 0 to this
  Qualitaetsgrenzen gpu;
  Qualitaetsgrenzen cpu;
  // The probe: the capability flag of each encoder, and the processor encoder's quickest
  // settings for its test encode.
  bool Kann::*kann_nvenc;
  bool Kann::*kann_prozessor;
  std::span<const std::string_view> prozessor_test;
};

namespace codec_detail {
inline constexpr std::array<std::string_view, 2> svt_test{"-preset", "12"};
inline constexpr std::array<std::string_view, 4> x265_test{"-preset", "ultrafast", "-x265-params",
                                                           "log-level=none"};
inline constexpr std::array<std::string_view, 2> x264_test{"-preset", "ultrafast"};
}  // namespace codec_detail

// In the probe's order.
inline constexpr std::array<CodecEintrag, 3> codecs{{
    {Codec::av1,
     "av1",
     "AV1",
     "av1_nvenc",
     "libsvtav1",
     true,
     63.0f,
     {14, 48, 30},
     {16, 55, 32},
     &Kann::av1Nvenc,
     &Kann::svtav1,
     codec_detail::svt_test},
    {Codec::hevc,
     "hevc",
     "HEVC",
     "hevc_nvenc",
     "libx265",
     true,
     51.0f,
     {14, 40, 26},
     {14, 38, 24},
     &Kann::hevcNvenc,
     &Kann::x265,
     codec_detail::x265_test},
    {Codec::h264,
     "h264",
     "H.264",
     "h264_nvenc",
     "libx264",
     false,
     51.0f,
     {14, 38, 24},
     {14, 36, 22},
     &Kann::h264Nvenc,
     &Kann::x264,
     codec_detail::x264_test},
}};

constexpr const CodecEintrag& codec_eintrag(Codec c) {
  for (const CodecEintrag& e : codecs)
    if (e.codec == c) return e;
  return codecs.front();
}

// The page's names, for the settings' reader.
inline constexpr auto codec_werte = [] {
  std::array<lesen::Wert<Codec>, codecs.size()> werte{};
  for (std::size_t i = 0; i < codecs.size(); ++i) werte[i] = {codecs[i].name, codecs[i].codec};
  return werte;
}();

constexpr std::string_view name(Codec c) {
  return codec_eintrag(c).name;
}

constexpr const Qualitaetsgrenzen& qualitaet_grenzen(Codec c, Geraet g) {
  return g == Geraet::gpu ? codec_eintrag(c).gpu : codec_eintrag(c).cpu;
}

// The default quality value of the codec on the device.
constexpr float vorgabe_qualitaet(Codec c, Geraet g) {
  return qualitaet_grenzen(c, g).start;
}

}  // namespace zarvik
