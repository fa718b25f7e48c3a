/*
 * Turns the settings of one job into the ffmpeg options for its picture encoder. The scenario's
 * defaults are looked up first, then werte() lays the page's own values over them and cuts them to
 * range, and one of four builders writes the result in its encoder's option names. The builders
 * compute presets and table indexes from those values without checking again, so they must be
 * given what werte() returns. The colour options are appended last, by the same rules for every
 * encoder. No state is kept between calls.
 */
#include "kern/befehl/video_argumente.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "kern/befehl/argumente.h"
#include "kern/befehl/regeln.h"
#include "kern/codec.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

// The key frame distance stays in seconds here and becomes a frame count in werte(), once the
// output's frame rate is known.
struct Vorgabe {
  float keyint_sek;
  std::uint32_t lookahead;
  std::uint32_t aq;
  bool bildschirm;  // SVT-AV1's screen-content mode
};

Vorgabe vorgabe(Szenario s) {
  switch (s) {
    case Szenario::ruhig:
      return {10.0f, 32, 6, true};
    case Szenario::retro:
      return {8.0f, 32, 4, true};
    case Szenario::normal:
      return {5.0f, 32, 8, false};
    case Szenario::action:
      return {5.0f, 48, 8, false};
    case Szenario::kamera:
      return {4.0f, 32, 10, false};
  }
  // Same values as normal. The switch names every scenario, so this line only serves a value
  // outside the enum.
  return {5.0f, 32, 8, false};
}

constexpr std::array<const char*, 7> x26x_preset{"veryfast", "faster", "fast",    "medium",
                                                 "slow",     "slower", "veryslow"};

// The settings after the scenario's defaults and the limits have been applied.
struct Werte {
  std::uint32_t gop = 1;
  std::uint32_t lookahead = 0;
  std::optional<std::uint32_t> aq;  // nothing: AQ off
  std::uint32_t aufwand = 1;        // 1..7
  bool zehn_bit = false;
  std::string q;
};

Werte werte(const Info& info, const Einstellungen& e, const Kann& kann, float q) {
  const Vorgabe v = vorgabe(e.szenario);
  Werte w;
  const float k = e.keyintSek ? std::clamp(*e.keyintSek, 0.5f, 20.0f) : v.keyint_sek;
  // Key frame distance in frames: 5 s at 60 fps gives 300. The lower bound catches products that
  // round to 0, such as 0.5 s at 0.5 fps.
  w.gop = std::max(runden_saettigen<std::uint32_t>(k * ausgabe_fps(info, e)), 1u);
  w.lookahead = e.lookahead ? std::min(*e.lookahead, 250u) : v.lookahead;
  // An absent strength takes the scenario's, 0 leaves aq empty and so turns it off, and a larger
  // one is capped: 20 becomes 15.
  if (!e.aqStaerke) {
    w.aq = v.aq;
  } else if (*e.aqStaerke != 0) {
    w.aq = std::min(*e.aqStaerke, 15u);
  }
  // x26x_preset is indexed with aufwand - 1, so this clamp keeps the index within its seven
  // entries: 0 becomes 1 (veryfast), 9 becomes 7 (veryslow).
  w.aufwand = std::clamp<std::uint32_t>(e.gruendlichkeit, 1, 7);
  w.zehn_bit = zehn_bit_entscheiden(info, e, kann);
  w.q = dezimal(q, 0);
  return w;
}

// Narrows the value for x264 and x265 only: 250 becomes 60 and 0 becomes 10, while nvenc() passes
// on w.lookahead as it stands.
std::uint32_t x26x_lookahead(const Werte& w) {
  return std::clamp(w.lookahead, 10u, 60u);
}

// The lists are written one option and its value per line.
// clang-format off
std::vector<std::string> x264(const Einstellungen& e, const Werte& w) {
  std::vector<std::string> a = {
      "-c:v", std::string(codec_eintrag(Codec::h264).prozessor),
      "-preset", x26x_preset[w.aufwand - 1],
      "-crf", w.q,
      "-g", ganzzahl_text(w.gop),
      "-rc-lookahead", ganzzahl_text(x26x_lookahead(w)),
      "-pix_fmt", "yuv420p"};
  if (e.szenario == Szenario::retro) anhaengen(a, {"-tune", "animation"});
  return a;
}

std::vector<std::string> x265(const Werte& w) {
  std::string params = "log-level=error:keyint=" + ganzzahl_text(w.gop) +
                       ":rc-lookahead=" + ganzzahl_text(x26x_lookahead(w));
  // Dividing by 8 maps the strength to x265's factor: 8 gives 1.0, 12 gives 1.5. Mode 0 has to be
  // spelled out because x265 uses AQ by default.
  params += w.aq ? ":aq-mode=3:aq-strength=" + dezimal(*w.aq / 8.0, 1) : ":aq-mode=0";
  // Without the hvc1 tag ffmpeg labels HEVC in MP4 as hev1, which some players refuse.
  return {
      "-c:v", std::string(codec_eintrag(Codec::hevc).prozessor),
      "-preset", x26x_preset[w.aufwand - 1],
      "-crf", w.q,
      "-x265-params", params,
      "-pix_fmt", std::string(pixelformat(w.zehn_bit)),
      "-profile:v", w.zehn_bit ? "main10" : "main",
      "-tag:v", "hvc1"};
}

std::vector<std::string> svt_av1(const Einstellungen& e, const Werte& w) {
  std::string params = "keyint=" + ganzzahl_text(w.gop) + ":enable-overlays=1:scd=1";
  if (vorgabe(e.szenario).bildschirm) params += ":scm=2";
  // SVT-AV1 numbers its presets from slow to fast, hence the subtraction: aufwand 7 gives preset
  // 4, aufwand 1 gives preset 10.
  return {
      "-c:v", std::string(codec_eintrag(Codec::av1).prozessor),
      "-preset", ganzzahl_text(11 - w.aufwand),
      "-crf", w.q,
      "-svtav1-params", params,
      "-pix_fmt", std::string(pixelformat(w.zehn_bit))};
}
// clang-format on

std::vector<std::string> nvenc(const Einstellungen& e, const Kann& kann, const Werte& w) {
  // clang-format off
  std::vector<std::string> a = {
      "-c:v", std::string(codec_eintrag(e.codec).nvenc),
      "-preset", "p" + ganzzahl_text(w.aufwand),
      "-tune", "hq",
      "-rc", "vbr",
      "-cq", w.q,
      "-b:v", "0",
      "-multipass", w.aufwand <= 4 ? "qres" : "fullres",
      "-rc-lookahead", ganzzahl_text(w.lookahead),
      "-g", ganzzahl_text(w.gop)};
  // clang-format on
  if (w.aq) anhaengen(a, {"-spatial-aq", "1", "-aq-strength", ganzzahl_text(*w.aq)});
  anhaengen(a, {"-temporal-aq", "1"});
  // H.264 and HEVC get B-frames unconditionally, AV1 only when the capability flag is set.
  if (e.codec != Codec::av1 || kann.av1NvencBframes)
    anhaengen(a, {"-bf", "3", "-b_ref_mode", "middle"});
  anhaengen(a, {"-pix_fmt", w.zehn_bit ? "p010le" : "yuv420p"});
  if (e.codec == Codec::h264) anhaengen(a, {"-profile:v", "high"});
  if (e.codec == Codec::hevc)
    anhaengen(a, {"-profile:v", w.zehn_bit ? "main10" : "main", "-tag:v", "hvc1"});
  return a;
}

bool tag_bekannt(const std::string& wert) {
  return !wert.empty() && wert != "unknown" && wert != "reserved";
}

// ffprobe names the two BT.470 curves after their systems; "-color_trc" knows them only by their
// gamma and refuses the probe's names, which fails the encode.
std::string kurve_als_option(const std::string& name) {
  if (name == "bt470m") return "gamma22";
  if (name == "bt470bg") return "gamma28";
  return name;
}

void farben_anhaengen(const Info& info, const Einstellungen& e, const Kann& kann,
                      std::vector<std::string>& a) {
  // Tone mapping turns the picture into BT.709, so the source's tags would describe it wrongly;
  // the early return keeps them out.
  if (hdr_wird_abgebildet(info, e, kann)) {
    anhaengen(a, {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"});
    return;
  }
  // Each tag is judged alone: an unknown one is left out and the others are still written.
  if (tag_bekannt(info.farbePrim)) anhaengen(a, {"-color_primaries", info.farbePrim});
  if (tag_bekannt(info.farbeTrc)) anhaengen(a, {"-color_trc", kurve_als_option(info.farbeTrc)});
  // Every encoder here writes YUV: an RGB source's matrix ("gbr", which the option refuses
  // too) does not describe the output.
  if (tag_bekannt(info.farbeMatrix) && info.farbeMatrix != "gbr")
    anhaengen(a, {"-colorspace", info.farbeMatrix});
}

}  // namespace

std::vector<std::string> video_argumente(const Info& info, const Einstellungen& e, const Kann& kann,
                                         float q) {
  const Werte w = werte(info, e, kann, q);
  std::vector<std::string> a;
  // The device is asked before the codec because nvenc() serves all three codecs through the codec
  // table. On the processor the last branch is AV1.
  if (e.geraet == Geraet::gpu) {
    a = nvenc(e, kann, w);
  } else if (e.codec == Codec::h264) {
    a = x264(e, w);
  } else if (e.codec == Codec::hevc) {
    a = x265(w);
  } else {
    a = svt_av1(e, w);
  }
  farben_anhaengen(info, e, kann, a);
  return a;
}

}  // namespace zarvik
