// Still frames with Debian's ffmpeg on generated clips: the argument list, a real JPEG of the
// asked width, the error when nothing comes out, and a frame larger than a pipe's buffer.

#include "kern/vorschau/standbild.h"

#include <gtest/gtest.h>

#include "kern/texte.h"
#include "tests/hilfen/bilder.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;
using pruefung::fixtur;

// Both calls of standbild_lesen in this file pass this as their last argument, one of them through
// the fixture's lesen.
constexpr std::chrono::minutes frist(1);

TEST(StandbildArgumente, AnInputSeekWithTwoDecimalsAndOneJpegToStandardOutput) {
  // -ss stands before -i, so ffmpeg seeks in the input instead of decoding up to that time. 2.675
  // has no exact double; the stored value lies just below it, so two decimals give 2.67.
  EXPECT_EQ(
      standbild_befehl("/v/a.mkv", 2.675, "scale=192:-2:flags=bicubic"),
      (std::vector<std::string>{"-hide_banner", "-loglevel", "error", "-ss", "2.67", "-i",
                                "/v/a.mkv", "-frames:v", "1", "-vf", "scale=192:-2:flags=bicubic",
                                "-f", "image2pipe", "-c:v", "mjpeg", "-q:v", "4", "-"}));
  // 1.125 is exact in binary and so a true tie, which goes to the even digit: 1.12. The time is at
  // index 4, behind -hide_banner, -loglevel error and -ss.
  const std::pair<double, const char*> sekunden[] = {{1.125, "1.12"}, {0.5, "0.50"}, {0, "0.00"}};
  for (const auto& [sek, text] : sekunden) EXPECT_EQ(standbild_befehl("/a", sek, "f")[4], text);
}

TEST(StandbildFilter, TheWidthBetween64And1920Or480) {
  // Widths are clamped: 10 becomes 64 and 4000 becomes 1920, while 64, 65 and 1920 pass unchanged.
  // A missing width gives 480. The -2 makes ffmpeg derive the height from the aspect ratio and
  // keep it even.
  const std::pair<std::optional<std::uint32_t>, const char*> faelle[] = {
      {192, "scale=192:-2:flags=bicubic"},   {10, "scale=64:-2:flags=bicubic"},
      {64, "scale=64:-2:flags=bicubic"},     {65, "scale=65:-2:flags=bicubic"},
      {4000, "scale=1920:-2:flags=bicubic"}, {1920, "scale=1920:-2:flags=bicubic"},
      {{}, "scale=480:-2:flags=bicubic"},
  };
  for (const auto& [breite, filter] : faelle) EXPECT_EQ(standbild_filter(breite), filter);
}

class Standbild : public ::testing::Test {
 protected:
  // Members are initialised in the order of declaration and ffmpeg is built from this folder, so
  // ordner must stay above it.
  const fs::path ordner = pruefung::test_ordner();
  const fs::path ffmpeg =
      pruefung::begrenztes_werkzeug(ordner / "bin", "ffmpeg", 60, pruefung::kodierer_speicher_mb());
  LaufGriff griff;

  // Writes the filter by hand instead of calling standbild_filter, so the width reaches ffmpeg
  // unclamped.
  Ergebnis<std::string> lesen(const fs::path& video, double sek, std::uint32_t breite) {
    return standbild_lesen(ffmpeg, video.string(), sek,
                           "scale=" + std::to_string(breite) + ":-2:flags=bicubic", griff, frist);
  }
};

TEST_F(Standbild, AFrameIsAJpegDataUrlOfTheAskedWidth) {
  const auto bild = lesen(fixtur(Fixtur::zwei_ton), 1.5, 192);
  ASSERT_TRUE(bild) << bild.fehler();
  // /9j/ is base64 for FF D8 FF, the bytes a JPEG begins with, so this checks the data as well as
  // the declared type.
  EXPECT_TRUE(bild.wert().starts_with("data:image/jpeg;base64,/9j/")) << bild.wert().substr(0, 40);
  const auto masse =
      pruefung::bild_pruefen(pruefung::daten_url_bytes(bild.wert()), ordner / "bild.jpg");
  EXPECT_EQ(masse.codec, "mjpeg");
  EXPECT_EQ(masse.breite, 192u);
  EXPECT_EQ(masse.hoehe, 144u);  // 320x240 scaled, the height even
}

TEST_F(Standbild, NothingWrittenIsNoPictureInBothLanguages) {
  const fs::path text = fixtur(Fixtur::kein_video);
  // A time past the end, a file without video and a missing file must all give the same short
  // text; ffmpeg's own message does not show through.
  for (const bool englisch : {false, true}) {
    pruefung::Sprache sprache(englisch);
    const std::string kein_bild = englisch ? "no picture" : "kein Bild";
    const auto hinter_dem_ende = lesen(fixtur(Fixtur::zwei_ton), 60, 192);
    ASSERT_FALSE(hinter_dem_ende);
    EXPECT_EQ(hinter_dem_ende.fehler(), kein_bild);
    const auto kein_video = lesen(text, 0, 192);
    ASSERT_FALSE(kein_video);
    EXPECT_EQ(kein_video.fehler(), kein_bild);
    const auto fehlt = lesen(ordner / "fehlt.mkv", 0, 192);
    ASSERT_FALSE(fehlt);
    EXPECT_EQ(fehlt.fehler(), kein_bild);
  }
}

TEST_F(Standbild, AToolThatCannotStartGivesTheSystemsTextAlone) {
  // The folder "fehlt" is not created here, so the program itself is missing. That must stay
  // distinct from "no picture", which means that ffmpeg ran and wrote nothing.
  const auto bild = standbild_lesen(ordner / "fehlt" / "ffmpeg", fixtur(Fixtur::zwei_ton).string(),
                                    1, "scale=64:-2", griff, frist);
  ASSERT_FALSE(bild);
  EXPECT_EQ(bild.fehler(), "No such file or directory");
}

TEST_F(Standbild, ACancelledHandleStartsNothing) {
  // The cancel comes before the read, so the handle has to carry it into a later call.
  // abgebrochen() tells this result apart from a failure.
  lauf_abbrechen(griff);
  const auto bild = lesen(fixtur(Fixtur::zwei_ton), 1, 192);
  ASSERT_FALSE(bild);
  EXPECT_TRUE(bild.abgebrochen());
  EXPECT_EQ(bild.fehler(), "abgebrochen");
}

// A 1920-wide frame is far larger than a pipe holds: ffmpeg must be read while it writes.
TEST_F(Standbild, AFullHdFrameOfA4kClipComesWhole) {
  pruefung::Wachhund hund(120);
  const fs::path video = ordner / "4k.mkv";
  // Noise that changes from frame to frame compresses badly, which keeps the JPEG large. The clip
  // lasts one second, so the read at 0.5 s falls inside it.
  const auto gemacht = pruefung::begrenzt_laufen(
      {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
       "testsrc2=size=3840x2160:rate=5:duration=1,noise=alls=30:allf=t", "-c:v", "libx264",
       "-preset", "ultrafast", "-pix_fmt", "yuv420p", video.string()},
      120);
  ASSERT_EQ(gemacht.code, 0) << gemacht.fehler;
  const auto bild = lesen(video, 0.5, 1920);
  ASSERT_TRUE(bild) << bild.fehler();
  const std::string bytes = pruefung::daten_url_bytes(bild.wert());
  // 256 KiB is four times the usual 64 KiB of a Linux pipe. Waiting for ffmpeg to exit before
  // reading would block both sides.
  EXPECT_GT(bytes.size(), 256u * 1024u);
  const auto masse = pruefung::bild_pruefen(bytes, ordner / "bild.jpg");
  EXPECT_EQ(masse.breite, 1920u);
  EXPECT_EQ(masse.hoehe, 1080u);
}

}  // namespace
}  // namespace zarvik
