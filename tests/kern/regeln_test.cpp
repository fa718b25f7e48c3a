/*
 * Checks how a source description and the chosen settings become output decisions: trimmed span,
 * frame rate, bit depth, size, total length and picture filters. The tests build an Info with
 * quelle(width, height, frame rate, duration), set fields of an Einstellungen and compare the
 * answer with fixed values, mostly row by row from a table. The filter list at the end shows the
 * same height rounding and rate cap that are tested on their own before it. spanne_pruefen refuses
 * spans that schnitt_spanne would quietly trim.
 */
#include "kern/befehl/regeln.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "kern/befehl/bildfilter.h"
#include "kern/codec.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

using pruefung::quelle;
using pruefung::Sprache;
// Marks a setting that was not given, which the tables keep apart from a given 0 or a negative
// value.
constexpr auto keins = std::nullopt;

// A negative start becomes 0 and an end past the duration is capped, so {10, 20, 60} gives start
// 10 and length 10. A start beyond the source keeps its value, and the length is 0 rather than
// negative: 70 of 60 seconds gives 70 and 0. geschnitten is true as soon as a bound was given,
// even if the whole source remains, as with {-5, keins, 60}.
TEST(SchnittSpanne, TrimsToTheSource) {
  struct Fall {
    std::optional<double> start, ende;
    double dauer;
    bool geschnitten;
    double s, l;
  };
  const Fall faelle[] = {
      {12.5, keins, 60, true, 12.5, 47.5}, {keins, 90, 60, true, 0, 60},
      {30, 20, 60, true, 30, 30},  // an end before the start is ignored
      {30, 30, 60, true, 30, 30},          {70, keins, 60, true, 70, 0},
      {60, keins, 60, true, 60, 0},        {-5, keins, 60, true, 0, 60},
      {10, 20, 60, true, 10, 10},          {keins, keins, 60, false, 0, 60},
      {keins, 5, 0, true, 0, 0},  // unknown duration
  };
  for (const Fall& f : faelle) {
    Einstellungen e;
    e.start = f.start;
    e.ende = f.ende;
    const Spanne s = schnitt_spanne(quelle(1920, 1080, 30, f.dauer), e);
    EXPECT_EQ(s.geschnitten, f.geschnitten) << f.start.value_or(-1) << " " << f.ende.value_or(-1);
    EXPECT_DOUBLE_EQ(s.start, f.s);
    EXPECT_DOUBLE_EQ(s.laenge, f.l);
  }
}

// The cap takes effect when the source is more than 0.5 above it. 59.94 is 0.44 above 59.5 and
// stays, but 0.54 above 59.4 and is lowered; 30.5 against 30 is exactly half a frame and stays. A
// cap of 0 or below counts as no cap.
TEST(AusgabeFps, CapsOnlyBeyondHalfAFrame) {
  struct Fall {
    double quelle;
    std::optional<double> max;
    double aus;
  };
  const Fall faelle[] = {
      {59.94, 60, 59.94}, {59.94, 59.5, 59.94}, {59.94, 59.4, 59.4},
      {59.94, 30, 30},    {0, 25, 25},  // unknown source rate counts as 30
      {0, keins, 30},     {25, 0, 25},          {25, -5, 25},
      {30.5, 30, 30.5},   {30.6, 30, 30},
  };
  for (const Fall& f : faelle) {
    Einstellungen e;
    e.fpsMax = f.max;
    EXPECT_DOUBLE_EQ(ausgabe_fps(quelle(1920, 1080, f.quelle, 10), e), f.aus)
        << f.quelle << " " << f.max.value_or(-1);
  }
}

// The tolerance has to be tight: 30000/1001 is 29.97003 and counts as steady, while 2997/100, only
// 0.00003 away, counts as varying. The vfr flag decides by itself, even at an even 30, and an
// unknown rate of 0 is not taken as varying.
TEST(BildrateSchwankt, AverageAwayFromTheNominalRate) {
  struct Fall {
    double fps;
    bool vfr;
    bool schwankt;
  };
  const Fall faelle[] = {
      {30.0, false, false},
      {25.0, false, false},
      {12.5, false, false},
      {30000.0 / 1001, false, false},
      {24000.0 / 1001, false, false},
      {60000.0 / 1001, false, false},
      {0.0, false, false},
      {89.0 / 3, false, true},
      {29.99, false, true},
      {2997.0 / 100, false, true},
      {30.0, true, true},
  };
  for (const Fall& f : faelle) {
    Info info = quelle(320, 240, f.fps, 10);
    info.vfr = f.vfr;
    EXPECT_EQ(bildrate_schwankt(info), f.schwankt) << f.fps << " vfr " << f.vfr;
  }
}

// HDR that is kept asks for 10 bits even without the wish; once it is converted to SDR, only the
// wish counts. On the GPU nvenc10bit must be there as well, while AV1 on the CPU does without it.
// H.264 stays at 8 bits although its row sets every other reason for 10.
TEST(ZehnBit, NeedsCodecDeviceAndWish) {
  struct Fall {
    Codec codec;
    Geraet geraet;
    bool nvenc10bit, zehn_bit, hdr, hdr_zu_sdr;
    bool aus;
  };
  const Fall faelle[] = {
      {Codec::hevc, Geraet::gpu, true, false, true, false, true},  // HDR stays HDR
      {Codec::hevc, Geraet::gpu, true, false, true, true, false},
      {Codec::hevc, Geraet::gpu, false, true, false, false, false},
      {Codec::h264, Geraet::cpu, true, true, true, false, false},
      {Codec::av1, Geraet::cpu, false, true, false, false, true},
      {Codec::av1, Geraet::cpu, false, false, false, false, false},
  };
  for (const Fall& f : faelle) {
    Einstellungen e = pruefung::einstellungen(f.codec, f.geraet);
    e.zehnBit = f.zehn_bit;
    e.hdrZuSdr = f.hdr_zu_sdr;
    Info info = quelle(1920, 1080, 30, 10);
    info.hdr = f.hdr;
    Kann kann;
    kann.nvenc10bit = f.nvenc10bit;
    EXPECT_EQ(zehn_bit_entscheiden(info, e, kann), f.aus) << name(f.codec) << name(f.geraet);
  }
}

// A cap below the source height is brought down to an even number, and the width follows the
// aspect ratio: 721 becomes 720, and 1920 * 720 / 1080 is 1280. Without a cap an odd height such
// as 563 stays. The width is at least 2, so 1x1000 at height 2 does not end up with width 0. A cap
// of 0 is ignored.
TEST(AusgabeAufloesung, EvenWidthRoundedHalfAwayFromZero) {
  struct Fall {
    std::uint32_t breite, hoehe;
    std::optional<std::uint32_t> max;
    std::uint32_t h, w;
  };
  const Fall faelle[] = {
      {1920, 1080, 721, 720, 1280},
      {1920, 1080, 1080, 1080, 1920},
      {1920, 1080, 0, 1080, 1920},
      {1000, 563, keins, 563, 1000},
      {999, 563, keins, 563, 1000},
      {997, 563, keins, 563, 998},  // 498.5 rounds away from zero, not to the even 498
      {640, 0, 480, 0, 640},
      {1, 1000, 2, 2, 2},
      {3, 1, keins, 1, 4},
  };
  for (const Fall& f : faelle) {
    Einstellungen e;
    e.hoeheMax = f.max;
    const Aufloesung a = ausgabe_aufloesung(quelle(f.breite, f.hoehe, 30, 10), e);
    EXPECT_EQ(a.hoehe, f.h) << f.breite << "x" << f.hoehe;
    EXPECT_EQ(a.breite, f.w) << f.breite << "x" << f.hoehe;
  }
}

// The steps share one Info and one Einstellungen, so their order matters. The total length is the
// span plus the clips in use: 60, then 65 with the intro, then 67.5 with the outro, and back to 60
// when copying the picture drops both.
TEST(ClipsGenutzt, NotWithCopiedPictureOrKeptHdr) {
  Info info = quelle(1920, 1080, 30, 100);
  Einstellungen e;
  e.start = 10;
  e.ende = 70;
  EXPECT_FALSE(clips_genutzt(info, e));
  EXPECT_DOUBLE_EQ(ausgabe_dauer(info, e), 60);
  e.intro = pruefung::clip("/c/intro.mp4", 5, true);
  EXPECT_TRUE(clips_genutzt(info, e));
  EXPECT_DOUBLE_EQ(ausgabe_dauer(info, e), 65);
  e.outro = pruefung::clip("/c/outro.mp4", 2.5, false);
  EXPECT_DOUBLE_EQ(ausgabe_dauer(info, e), 67.5);
  e.bildKopieren = true;
  EXPECT_FALSE(clips_genutzt(info, e));
  EXPECT_DOUBLE_EQ(ausgabe_dauer(info, e), 60);
  e.bildKopieren = false;
  info.hdr = true;
  EXPECT_FALSE(clips_genutzt(info, e));
  e.hdrZuSdr = true;
  EXPECT_TRUE(clips_genutzt(info, e));
  // The end of 70 is now capped at 50, which leaves a span of 40, and the clips add 5 and 2.5.
  info.dauer = 50;
  EXPECT_DOUBLE_EQ(ausgabe_dauer(info, e), 47.5);
}

TEST(SpannePruefen, RefusesASpanWithoutLength) {
  struct Fall {
    std::optional<double> start, ende;
    double dauer;
    bool mit_intro;
    bool ok;
  };
  // The limit lies where the length rounds to zero at three decimals: 59.9996 of 60 leaves 0.0004
  // and is refused, 59.999 leaves 0.001 and passes.
  const Fall faelle[] = {
      {10, 20, 60, false, true},
      {70, keins, 60, false, false},
      {60, keins, 60, false, false},
      {59.9996, keins, 60, false, false},  // "0.000"
      {59.999, keins, 60, false, true},
      {keins, 5, 0, false, false},
      {keins, keins, 0, false, true},  // the plain way reads to the end by itself
      {keins, keins, 0, true, false},  // the join must know the main part's length
      {keins, keins, 60, true, true},
      {70, keins, 60, true, false},
      // A given end at or before the start would otherwise run silently to the source's end.
      {30, 20, 60, false, false},
      {20, 20, 60, false, false},
      {keins, 0, 60, false, false},
      {-5, 0, 60, false, false},
      {keins, -1, 60, true, false},
      {keins, 90, 60, false, true},
  };
  for (const Fall& f : faelle) {
    Einstellungen e;
    e.start = f.start;
    e.ende = f.ende;
    if (f.mit_intro) e.intro = pruefung::clip("/c/intro.mp4", 2, true);
    const auto r = spanne_pruefen(quelle(1920, 1080, 30, f.dauer), e);
    EXPECT_EQ(r.ok(), f.ok) << f.start.value_or(-1) << " " << f.ende.value_or(-1) << " " << f.dauer;
  }
}

TEST(SpannePruefen, AUsedClipNeedsAFiniteLength) {
  const Info info = quelle(1920, 1080, 30, 60);
  for (const double dauer : {-1.0, 0.0, 0.0004, std::numeric_limits<double>::infinity()}) {
    for (const bool outro : {false, true}) {
      // Fresh settings for each pass, since bildKopieren set further down would otherwise hide the
      // next bad length.
      Einstellungen e;
      (outro ? e.outro : e.intro) = pruefung::clip("/c/clip.mp4", dauer, true);
      EXPECT_EQ(spanne_pruefen(info, e).fehler(), "Intro oder Outro hat keine gültige Länge.")
          << dauer << " " << outro;
      e.bildKopieren = true;  // not joined: its length plays no part
      EXPECT_TRUE(spanne_pruefen(info, e).ok()) << dauer;
    }
  }
  Einstellungen e;
  e.intro = pruefung::clip("/c/clip.mp4", -1, false);
  // Messages are in English while this object lives. The next test expects German first, so the
  // switch must end with the scope.
  const Sprache englisch(true);
  EXPECT_EQ(spanne_pruefen(info, e).fehler(), "The intro or outro has no valid length.");
}

TEST(SpannePruefen, SaysWhyInBothLanguages) {
  Einstellungen e;
  e.start = 70;
  const Info info = quelle(1920, 1080, 30, 60);
  EXPECT_EQ(spanne_pruefen(info, e).fehler(),
            "Der gewählte Abschnitt hat keine Länge: Der Start liegt nicht vor dem Ende, oder "
            "die Länge des Videos ist unbekannt.");
  const Sprache englisch(true);
  EXPECT_EQ(spanne_pruefen(info, e).fehler(),
            "The chosen section has no length: the start is not before the end, or the video’s "
            "length is unknown.");
}

TEST(Bildfilter, EntriesInOrder) {
  // Ends in "format=" so that each expectation can add its own pixel format, 10 or 8 bits.
  const std::string abbildung =
      "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
      "zscale=t=bt709:m=bt709:r=tv,format=";
  Kann mit_zscale;
  mit_zscale.zscale = true;
  mit_zscale.nvenc10bit = true;

  Info info = quelle(1920, 1080, 59.94, 10);
  Einstellungen e = pruefung::einstellungen(Codec::hevc, Geraet::cpu);
  // Nothing needs changing here, so the list is empty rather than filled with filters that do
  // nothing.
  EXPECT_TRUE(bildfilter(info, e, mit_zscale).empty());

  info.interlaced = true;
  info.hdr = true;
  e.hdrZuSdr = true;
  e.hoeheMax = 721;
  e.fpsMax = 30;
  EXPECT_EQ(bildfilter(info, e, mit_zscale),
            (std::vector<std::string>{"bwdif=mode=send_frame", abbildung + "yuv420p10le",
                                      "scale=-2:720:flags=lanczos", "fps=30"}));

  // Each change shows in the expected list: 8-bit output, no deinterlacing although the source is
  // marked interlaced, and the area scaler for the retro scenario instead of lanczos.
  e.zehnBit = false;
  e.entflechten = false;
  e.szenario = Szenario::retro;
  e.fpsMax = 29.97;
  EXPECT_EQ(
      bildfilter(info, e, mit_zscale),
      (std::vector<std::string>{abbildung + "yuv420p", "scale=-2:720:flags=area", "fps=29.97"}));

  // Without zscale nothing is tone-mapped; a forced deinterlace works on progressive sources.
  info.interlaced = false;
  e.entflechten = true;
  // A cap equal to the source height adds no scale entry, and a cap of 60 above 59.94 adds no rate
  // entry.
  e.hoeheMax = 1080;
  e.fpsMax = 60;
  EXPECT_EQ(bildfilter(info, e, Kann{}), (std::vector<std::string>{"bwdif=mode=send_frame"}));
}

TEST(Bildfilter, NoRateFilterForAnUnknownSourceRate) {
  Einstellungen e;
  e.fpsMax = 25;
  // ausgabe_fps would answer 25 for such a source, counting the 0 as 30, yet the filter list stays
  // empty.
  EXPECT_TRUE(bildfilter(quelle(1920, 1080, 0, 10), e, Kann{}).empty());
  EXPECT_EQ(bildfilter(quelle(1920, 1080, 30000.0 / 1001, 10), e, Kann{}),
            (std::vector<std::string>{"fps=25"}));
}

}  // namespace
}  // namespace zarvik
