/*
 * Checks the media files that other tests build on by running ffprobe on them and searching its
 * output, and checks that begrenzt_laufen, which runs these commands, ends one that takes too
 * long.
 */
#include "tests/hilfen/fixturen.h"

#include <gtest/gtest.h>

namespace zarvik::pruefung {
namespace {

// The fixtures are what every later test relies on: check that ffprobe sees what they promise.
TEST(Fixturen, HoldWhatTheyPromise) {
  struct Fall {
    Fixtur f;
    const char* muster;
  };
  // The pattern may stand anywhere in the output, for any stream. For bild_fehlt the average rate
  // of 89/3, about 29.67, has to lie below the nominal 30/1.
  const Fall faelle[] = {
      {Fixtur::zwei_ton, "codec_type=audio"},
      {Fixtur::zwei_ton, "TAG:title=Spiel und Musik"},
      {Fixtur::nur_ton, "codec_type=audio"},
      {Fixtur::hdr, "color_transfer=smpte2084"},
      {Fixtur::hdr, "pix_fmt=yuv420p10le"},
      {Fixtur::interlaced, "field_order=tt"},
      {Fixtur::untertitel, "codec_name=ass"},
      {Fixtur::clip_breit, "width=640"},
      {Fixtur::clip_breit, "codec_type=audio"},
      {Fixtur::clip_stumm, "height=320"},
      {Fixtur::pcm_bluray, "codec_name=pcm_bluray"},
      {Fixtur::pcm_mov, "codec_name=pcm_s16le"},
      {Fixtur::flac_mkv, "codec_name=flac"},
      {Fixtur::bild_fehlt, "avg_frame_rate=89/3"},
      {Fixtur::bild_fehlt, "r_frame_rate=30/1"},
      {Fixtur::bildrate_vfr, "avg_frame_rate=2700/119"},
      {Fixtur::drei_ton, "codec_name=flac"},
  };
  for (const auto& f : faelle) {
    const Ausgang a =
        begrenzt_laufen({"ffprobe", "-v", "error", "-show_streams", fixtur(f.f).string()}, 60);
    // Without a successful run the output proves nothing, so the test stops and shows the error
    // text of ffprobe.
    ASSERT_EQ(a.code, 0) << a.fehler;
    EXPECT_NE(a.aus.find(f.muster), std::string::npos) << f.muster;
  }
  const Ausgang kein = begrenzt_laufen(
      {"ffprobe", "-v", "error", "-show_streams", fixtur(Fixtur::kein_video).string()});
  EXPECT_NE(kein.code, 0);
}

TEST(BegrenztLaufen, KillsAtTheTimeLimit) {
  // The command would run for 30 s against a limit of 1 s. A stopped command reports zeit_um and
  // the code -1.
  const Ausgang a = begrenzt_laufen({"sleep", "30"}, 1);
  EXPECT_TRUE(a.zeit_um);
  EXPECT_EQ(a.code, -1);
}

}  // namespace
}  // namespace zarvik::pruefung
