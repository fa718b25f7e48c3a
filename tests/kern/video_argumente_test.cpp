/*
 * Checks the argument list that video_argumente builds for the picture from the source's data, the
 * job's settings, the abilities of the ffmpeg at hand and a quality value. The first tests compare
 * whole lists for x265, x264, SVT-AV1 and NVENC, so a changed order fails too. The later ones pick
 * single values out of the list with wert_nach and hat, and walk through limits, defaults and
 * rounding. The tests at the end look only at the colour tags, which follow the rest of the list.
 */
#include "kern/befehl/video_argumente.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

using Liste = std::vector<std::string>;
using pruefung::einstellungen;
using pruefung::quelle;

// The value after `option`, or nothing when the option is missing.
std::optional<std::string> wert_nach(const Liste& a, const std::string& option) {
  const auto it = std::find(a.begin(), a.end(), option);
  // An option at the very end has no value to return, so it counts as missing.
  if (it == a.end() || it + 1 == a.end()) return std::nullopt;
  return *(it + 1);
}

bool hat(const Liste& a, const std::string& option) {
  return std::find(a.begin(), a.end(), option) != a.end();
}

// The keyframe distance is five seconds of frames, 25 × 5 = 125. Without a strength in the
// settings adaptive quantisation runs at 1.0. The hvc1 tag is the one Apple's players expect for
// HEVC in mp4.
TEST(VideoArgumente, X265) {
  const Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  EXPECT_EQ(video_argumente(quelle(1920, 1080, 25, 10), e, Kann{}, 24),
            (Liste{"-c:v", "libx265", "-preset", "veryslow", "-crf", "24", "-x265-params",
                   "log-level=error:keyint=125:rc-lookahead=32:aq-mode=3:aq-strength=1.0",
                   "-pix_fmt", "yuv420p10le", "-profile:v", "main10", "-tag:v", "hvc1"}));
}

// The same helper yields a 10-bit format for HEVC above, but x264 gets yuv420p and no profile. The
// retro scenario stretches the keyframe distance to eight seconds, 30 × 8 = 240, and adds the
// animation tuning.
TEST(VideoArgumente, X264IsAlways8Bit) {
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  e.szenario = Szenario::retro;
  e.gruendlichkeit = 3;
  EXPECT_EQ(video_argumente(quelle(1280, 720, 30, 10), e, Kann{}, 22),
            (Liste{"-c:v", "libx264", "-preset", "fast", "-crf", "22", "-g", "240", "-rc-lookahead",
                   "32", "-pix_fmt", "yuv420p", "-tune", "animation"}));
}

// Retro gives 60 × 8 = 480 frames between keyframes and scm=2, SVT-AV1's screen content setting.
// The camera scenario gives 60 × 4 = 240 and leaves scm out. 10 bits change nothing but the pixel
// format.
TEST(VideoArgumente, SvtAv1) {
  Einstellungen e = einstellungen(Codec::av1, Geraet::cpu);
  e.szenario = Szenario::retro;
  e.zehnBit = false;
  EXPECT_EQ(video_argumente(quelle(1920, 1080, 60, 10), e, Kann{}, 32),
            (Liste{"-c:v", "libsvtav1", "-preset", "4", "-crf", "32", "-svtav1-params",
                   "keyint=480:enable-overlays=1:scd=1:scm=2", "-pix_fmt", "yuv420p"}));
  e.szenario = Szenario::kamera;
  e.zehnBit = true;
  e.gruendlichkeit = 1;
  EXPECT_EQ(video_argumente(quelle(1920, 1080, 60, 10), e, Kann{}, 32),
            (Liste{"-c:v", "libsvtav1", "-preset", "10", "-crf", "32", "-svtav1-params",
                   "keyint=240:enable-overlays=1:scd=1", "-pix_fmt", "yuv420p10le"}));
}

// -b:v 0 lifts the bitrate target, so that -cq alone steers the quality in vbr mode.
TEST(VideoArgumente, Nvenc) {
  Kann kann;
  kann.nvenc10bit = true;
  Einstellungen e = einstellungen(Codec::hevc, Geraet::gpu);
  e.gruendlichkeit = 4;
  // Strength 0 removes the spatial quantisation together with its strength, while the temporal one
  // stays.
  e.aqStaerke = 0;
  EXPECT_EQ(
      video_argumente(quelle(1920, 1080, 30, 10), e, kann, 26),
      (Liste{"-c:v",         "hevc_nvenc", "-preset",       "p4",     "-tune",       "hq",
             "-rc",          "vbr",        "-cq",           "26",     "-b:v",        "0",
             "-multipass",   "qres",       "-rc-lookahead", "32",     "-g",          "150",
             "-temporal-aq", "1",          "-bf",           "3",      "-b_ref_mode", "middle",
             "-pix_fmt",     "p010le",     "-profile:v",    "main10", "-tag:v",      "hvc1"}));

  // A new settings object brings back the default effort and strength. The card can do 10 bits,
  // yet H.264 stays at yuv420p with the high profile. Action raises the lookahead from 32 to 48,
  // but keeps five seconds between keyframes.
  e = einstellungen(Codec::h264, Geraet::gpu);
  e.szenario = Szenario::action;
  EXPECT_EQ(
      video_argumente(quelle(1920, 1080, 30, 10), e, kann, 24),
      (Liste{"-c:v",        "h264_nvenc", "-preset",       "p7",     "-tune",        "hq",
             "-rc",         "vbr",        "-cq",           "24",     "-b:v",         "0",
             "-multipass",  "fullres",    "-rc-lookahead", "48",     "-g",           "150",
             "-spatial-aq", "1",          "-aq-strength",  "8",      "-temporal-aq", "1",
             "-bf",         "3",          "-b_ref_mode",   "middle", "-pix_fmt",     "yuv420p",
             "-profile:v",  "high"}));
}

// B-frames for AV1 depend on an ability of the card, so both options must appear and vanish
// together. The HEVC and H.264 lists above have them without that ability being set.
TEST(VideoArgumente, Av1NvencBframesOnlyWhenTheCardCan) {
  const Einstellungen e = einstellungen(Codec::av1, Geraet::gpu);
  Kann kann;
  const Liste ohne = video_argumente(quelle(1920, 1080, 30, 10), e, kann, 30);
  EXPECT_FALSE(hat(ohne, "-bf"));
  EXPECT_FALSE(hat(ohne, "-b_ref_mode"));
  EXPECT_EQ(wert_nach(ohne, "-pix_fmt"), "yuv420p");  // no 10-bit NVENC
  EXPECT_FALSE(hat(ohne, "-profile:v"));
  kann.av1NvencBframes = true;
  const Liste mit = video_argumente(quelle(1920, 1080, 30, 10), e, kann, 30);
  EXPECT_EQ(wert_nach(mit, "-bf"), "3");
  EXPECT_EQ(wert_nach(mit, "-b_ref_mode"), "middle");
}

// The text is the strength divided by 8 with one decimal, where ties go to the even digit: 2 / 8 =
// 0.25 becomes 0.2 and 6 / 8 = 0.75 becomes 0.8. So 8 stands for 1.0.
TEST(VideoArgumente, X265AqStrengthTexts) {
  const char* texte[] = {"0.1", "0.2", "0.4", "0.5", "0.6", "0.8", "0.9", "1.0",
                         "1.1", "1.2", "1.4", "1.5", "1.6", "1.8", "1.9"};
  Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  for (std::uint32_t a = 1; a <= 15; ++a) {
    e.aqStaerke = a;
    const auto params =
        wert_nach(video_argumente(quelle(640, 360, 25, 10), e, Kann{}, 24), "-x265-params");
    EXPECT_EQ(params, "log-level=error:keyint=125:rc-lookahead=32:aq-mode=3:aq-strength=" +
                          std::string(texte[a - 1]))
        << a;
  }
  // Values above 15 are held at 15, and 15 / 8 = 1.875 is written as 1.9.
  e.aqStaerke = 40;
  EXPECT_TRUE(wert_nach(video_argumente(quelle(640, 360, 25, 10), e, Kann{}, 24), "-x265-params")
                  ->ends_with(":aq-strength=1.9"));
  // Zero switches the mode itself off and leaves out the strength.
  e.aqStaerke = 0;
  EXPECT_TRUE(wert_nach(video_argumente(quelle(640, 360, 25, 10), e, Kann{}, 24), "-x265-params")
                  ->ends_with(":rc-lookahead=32:aq-mode=0"));
}

// NVENC takes the number as it is, without the division used for x265, within 1 to 15. Zero is not
// raised to 1; it drops the spatial options.
TEST(VideoArgumente, AqLimits) {
  Einstellungen e = einstellungen(Codec::av1, Geraet::gpu);
  const Info info = quelle(1920, 1080, 30, 10);
  e.aqStaerke = 40;
  EXPECT_EQ(wert_nach(video_argumente(info, e, Kann{}, 30), "-aq-strength"), "15");
  e.aqStaerke = 1;
  EXPECT_EQ(wert_nach(video_argumente(info, e, Kann{}, 30), "-aq-strength"), "1");
  e.aqStaerke = 0;
  const Liste aus = video_argumente(info, e, Kann{}, 30);
  EXPECT_FALSE(hat(aus, "-spatial-aq"));
  EXPECT_FALSE(hat(aus, "-aq-strength"));
  EXPECT_EQ(wert_nach(aus, "-temporal-aq"), "1");
  // The strength has to be cleared first, since the scenario only supplies one when the user has
  // set none. The camera scenario gives 10, where action gave 8.
  e.aqStaerke.reset();
  e.szenario = Szenario::kamera;
  EXPECT_EQ(wert_nach(video_argumente(info, e, Kann{}, 30), "-aq-strength"), "10");
}

// The same wish is held to different ranges: 10 to 60 for x264, and at most 250 for NVENC, where 0
// remains 0. Without a wish both get 32.
TEST(VideoArgumente, LookaheadLimits) {
  struct Fall {
    std::optional<std::uint32_t> lookahead;
    const char* x264;
    const char* nvenc;
  };
  const Fall faelle[] = {
      {5, "10", "5"},      {0, "10", "0"},     {45, "45", "45"},           {100, "60", "100"},
      {1000, "60", "250"}, {250, "60", "250"}, {std::nullopt, "32", "32"},
  };
  const Info info = quelle(1920, 1080, 30, 10);
  for (const Fall& f : faelle) {
    Einstellungen cpu = einstellungen(Codec::h264, Geraet::cpu);
    Einstellungen gpu = einstellungen(Codec::h264, Geraet::gpu);
    cpu.lookahead = gpu.lookahead = f.lookahead;
    EXPECT_EQ(wert_nach(video_argumente(info, cpu, Kann{}, 22), "-rc-lookahead"), f.x264);
    EXPECT_EQ(wert_nach(video_argumente(info, gpu, Kann{}, 22), "-rc-lookahead"), f.nvenc);
  }
}

// Efforts run from 1 to 7, and values outside act like the nearest end. SVT-AV1 presets fall as
// the effort rises, 11 - 4 = 7 for effort 4, whereas NVENC's rise with it. The second
// full-resolution pass starts at effort 5.
TEST(VideoArgumente, EffortLimits) {
  struct Fall {
    std::uint8_t g;
    const char *x26x, *svt, *nvenc, *multipass;
  };
  const Fall faelle[] = {
      {0, "veryfast", "10", "p1", "qres"},     {1, "veryfast", "10", "p1", "qres"},
      {4, "medium", "7", "p4", "qres"},        {5, "slow", "6", "p5", "fullres"},
      {7, "veryslow", "4", "p7", "fullres"},   {8, "veryslow", "4", "p7", "fullres"},
      {255, "veryslow", "4", "p7", "fullres"},
  };
  const Info info = quelle(1920, 1080, 30, 10);
  for (const Fall& f : faelle) {
    Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
    e.gruendlichkeit = f.g;
    // The cast makes the message show a number, as an 8-bit value would be printed as a character.
    EXPECT_EQ(wert_nach(video_argumente(info, e, Kann{}, 24), "-preset"), f.x26x) << int(f.g);
    e.codec = Codec::av1;
    EXPECT_EQ(wert_nach(video_argumente(info, e, Kann{}, 24), "-preset"), f.svt) << int(f.g);
    // The codec is still AV1 here, so only the device changes from the step before.
    e.geraet = Geraet::gpu;
    const Liste nv = video_argumente(info, e, Kann{}, 24);
    EXPECT_EQ(wert_nach(nv, "-preset"), f.nvenc) << int(f.g);
    EXPECT_EQ(wert_nach(nv, "-multipass"), f.multipass) << int(f.g);
  }
}

// The wish is held between 0.5 and 20 seconds before it is multiplied by the frame rate: 0.1 s at
// 30 gives 0.5 × 30 = 15, and 100 s gives 20 × 30 = 600. Infinite values end at the same limits.
// Without a wish it is five seconds.
TEST(VideoArgumente, KeyframeSeconds) {
  constexpr float unendlich = std::numeric_limits<float>::infinity();
  struct Fall {
    std::optional<float> sek;
    double fps;
    std::optional<double> fps_max;
    const char* gop;
  };
  const Fall faelle[] = {
      {0.1f, 30, std::nullopt, "15"},          {100, 30, std::nullopt, "600"},
      {unendlich, 30, std::nullopt, "600"},    {-unendlich, 30, std::nullopt, "15"},
      {std::nullopt, 0, std::nullopt, "150"},   // unknown rate counts as 30
      {std::nullopt, 60, 24, "120"},            // the capped output rate counts
      {0.5f, 29.97, std::nullopt, "15"},        // 14.985 rounds up
      {std::nullopt, 0.01, std::nullopt, "1"},  // never below one frame
      {2.5f, 25, std::nullopt, "63"},           // 62.5 rounds away from zero
  };
  for (const Fall& f : faelle) {
    Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
    e.keyintSek = f.sek;
    e.fpsMax = f.fps_max;
    EXPECT_EQ(wert_nach(video_argumente(quelle(1920, 1080, f.fps, 10), e, Kann{}, 22), "-g"), f.gop)
        << f.sek.value_or(-1) << " @ " << f.fps;
  }
}

// Here a tie goes to the even number, 26.5 to 26 and 27.5 to 28, unlike the keyframe distance,
// where 62.5 becomes 63. Both encoder families must show the same number for one quality value.
TEST(VideoArgumente, QualityTextTiesToEven) {
  struct Fall {
    float q;
    const char* text;
  };
  const Fall faelle[] = {{30, "30"}, {27.4f, "27"}, {27.5f, "28"}, {26.5f, "26"}, {26.51f, "27"}};
  for (const Fall& f : faelle) {
    const Einstellungen cpu = einstellungen(Codec::av1, Geraet::cpu);
    const Einstellungen gpu = einstellungen(Codec::av1, Geraet::gpu);
    EXPECT_EQ(wert_nach(video_argumente(quelle(640, 360, 30, 10), cpu, Kann{}, f.q), "-crf"),
              f.text);
    EXPECT_EQ(wert_nach(video_argumente(quelle(640, 360, 30, 10), gpu, Kann{}, f.q), "-cq"),
              f.text);
  }
}

TEST(VideoArgumente, ColourTags) {
  Info info = quelle(1920, 1080, 30, 10);
  const Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  // Returns what follows the hvc1 tag, the last argument before the colours. It reads info by
  // reference, so each change below takes effect in the next call. It relies on the list
  // containing hvc1, as it does for these HEVC settings.
  const auto ende = [&](const Kann& kann, const Einstellungen& es) {
    const Liste a = video_argumente(info, es, kann, 24);
    const auto nach_tag = std::find(a.begin(), a.end(), "hvc1") + 1;
    return Liste(nach_tag, a.end());
  };
  EXPECT_EQ(ende(Kann{}, e), Liste{});
  info.farbePrim = "bt2020";
  // "unknown" and "reserved" say nothing about the picture, so each leaves out its own tag while
  // the others stay.
  info.farbeTrc = "unknown";
  EXPECT_EQ(ende(Kann{}, e), (Liste{"-color_primaries", "bt2020"}));
  info.farbeTrc = "reserved";
  info.farbeMatrix = "bt2020nc";
  EXPECT_EQ(ende(Kann{}, e), (Liste{"-color_primaries", "bt2020", "-colorspace", "bt2020nc"}));
  info.farbeTrc = "smpte2084";
  info.hdr = true;
  const Liste eigene{"-color_primaries", "bt2020",      "-color_trc",
                     "smpte2084",        "-colorspace", "bt2020nc"};
  EXPECT_EQ(ende(Kann{}, e), eigene);
  Einstellungen sdr = e;
  sdr.hdrZuSdr = true;
  EXPECT_EQ(ende(Kann{}, sdr), eigene);  // without zscale nothing is tone-mapped
  Kann zscale;
  zscale.zscale = true;
  // Once the picture is really tone-mapped, the source's tags would be wrong, so all three change
  // to bt709.
  EXPECT_EQ(ende(zscale, sdr),
            (Liste{"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"}));
}

// ffprobe and ffmpeg's colour options spell two transfer curves differently; a name that the
// option refuses fails the whole encode.
TEST(VideoArgumente, ColourTagsAsTheOptionsSpellThem) {
  struct Fall {
    const char *prim, *trc, *matrix;
    Liste tags;
  };
  // Only the transfer curve is renamed, bt470bg to gamma28 and bt470m to gamma22; the primaries
  // and the matrix keep the same words. smpte170m passes through unchanged in all three places.
  const Fall faelle[] = {
      {"bt470bg",
       "bt470bg",
       "bt470bg",
       {"-color_primaries", "bt470bg", "-color_trc", "gamma28", "-colorspace", "bt470bg"}},
      {"bt470m",
       "bt470m",
       "fcc",
       {"-color_primaries", "bt470m", "-color_trc", "gamma22", "-colorspace", "fcc"}},
      {"smpte170m",
       "smpte170m",
       "smpte170m",
       {"-color_primaries", "smpte170m", "-color_trc", "smpte170m", "-colorspace", "smpte170m"}},
      // The output is always YUV: the source's RGB matrix does not describe it.
      {"bt709", "iec61966-2-1", "gbr", {"-color_primaries", "bt709", "-color_trc", "iec61966-2-1"}},
  };
  const Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  for (const Fall& f : faelle) {
    Info info = quelle(720, 576, 25, 10);
    info.farbePrim = f.prim;
    info.farbeTrc = f.trc;
    info.farbeMatrix = f.matrix;
    const Liste a = video_argumente(info, e, Kann{}, 24);
    const auto nach_tag = std::find(a.begin(), a.end(), "hvc1") + 1;
    EXPECT_EQ(Liste(nach_tag, a.end()), f.tags) << f.trc << " " << f.matrix;
  }
}

}  // namespace
}  // namespace zarvik
