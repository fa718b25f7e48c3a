/*
 * Pins down the ffmpeg argument lists that the builders return, without running ffmpeg. The first
 * tests compare a complete list, so a change of order or value anywhere in it shows up; the later
 * ones look up an option or cut out a slice to check a single rule. Finished jobs go through
 * befehl_fuer_auftrag, previews through befehl_bauen with options. Slices rely on the fixed shape
 * of a list: six opening arguments, then the inputs with their options, then mapping and encoding,
 * and the output path at the very end.
 */
#include "kern/befehl/befehl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kern/befehl/argumente.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

using Liste = std::vector<std::string>;
using pruefung::einstellungen;
using pruefung::quelle;
using pruefung::tonspur;

// -progress pipe:1 writes progress to stdout, and -nostdin keeps ffmpeg from reading keys. With
// these six entries, begin() + 6 in the tests below is the first argument that depends on the job.
const Liste anfang = {"-hide_banner", "-nostdin", "-y", "-nostats", "-progress", "pipe:1"};
// Gives each part of a join the same rate, sample format and layout, so that concat gets matching
// audio from all of them.
const std::string resampler = "aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo";

Liste verketten(std::initializer_list<Liste> teile) {
  Liste a;
  for (const Liste& t : teile) a.insert(a.end(), t.begin(), t.end());
  return a;
}

// Looks at the first occurrence only. An absent option and one at the end of the list both give an
// empty string, so the tests check for absence with anzahl.
std::string wert_nach(const Liste& a, const std::string& option) {
  const auto it = std::find(a.begin(), a.end(), option);
  return it == a.end() || it + 1 == a.end() ? "" : *(it + 1);
}

std::size_t anzahl(const Liste& a, const std::string& wert) {
  return static_cast<std::size_t>(std::count(a.begin(), a.end(), wert));
}

// The golden lists are grouped by what the arguments do.
// clang-format off
TEST(BefehlBauen, GpuAv1) {
  Info info = quelle(1920, 1080, 30, 60);
  info.ton = {tonspur(0, "aac", 2, 128)};
  const Einstellungen e = einstellungen(Codec::av1, Geraet::gpu);
  Kann kann;
  kann.nvenc10bit = true;
  kann.av1NvencBframes = true;
  const std::string aus = "/videos/quelle (Zarvik AV1).mp4";
  // -b:v 0 takes away the bitrate target, so that -cq steers the quality. The key frame distance
  // follows the frame rate: 30 fps * 5 s = 150 here, and 25 fps * 5 s = 125 in the x264 and x265
  // lists below.
  EXPECT_EQ(befehl_fuer_auftrag(info, e, kann, 30, aus),
            verketten({anfang, {
                "-hwaccel", "auto",
                "-i", "/videos/quelle.mkv",
                "-map", "0:0",
                "-c:v", "av1_nvenc", "-preset", "p7", "-tune", "hq", "-rc", "vbr", "-cq", "30",
                "-b:v", "0", "-multipass", "fullres", "-rc-lookahead", "32", "-g", "150",
                "-spatial-aq", "1", "-aq-strength", "8", "-temporal-aq", "1",
                "-bf", "3", "-b_ref_mode", "middle", "-pix_fmt", "p010le",
                "-map", "0:a:0", "-c:a:0", "copy",
                "-map_metadata", "0", "-map_chapters", "0", "-max_muxing_queue_size", "4096",
                "-movflags", "+faststart", "-f", "mp4", aus}}));
}

TEST(BefehlBauen, JoinWithIntroAndOutro) {
  Info info = quelle(1920, 1080, 30, 60.5);
  info.ton = {tonspur(0, "aac", 2, 128)};
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  e.hoeheMax = 720;
  e.intro = pruefung::clip("/clips/intro.mp4", 3.2, true);
  e.outro = pruefung::clip("/clips/outro.mp4", 5, false);
  // Fits a picture into 1280x720 without distortion and fills the rest with black. setsar=1 gives
  // each part square pixels, as concat refuses parts whose size or pixel shape differs.
  const std::string kasten =
      "scale=1280:720:force_original_aspect_ratio=decrease:flags=lanczos,"
      "pad=1280:720:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1";
  // Each part supplies one picture chain and one sound chain. apad extends the sound without end
  // and atrim cuts it to the part's length, 60.5 s for the main part, so short sound cannot shift
  // what follows. The outro has no sound and gets anullsrc instead. The main file is input 0 and
  // the clips follow as 1 and 2, while the concat line puts the intro first.
  const std::string graph =
      "[0:a:0]anull[am0];"
      "[am0]anull[ton];"
      "[0:0]scale=-2:720:flags=lanczos," + kasten + ",format=yuv420p[vh];"
      "[ton]" + resampler + ",apad,atrim=duration=60.500[ah];"
      "[1:v:0]" + kasten + ",fps=30,format=yuv420p[vin];"
      "[1:a:0]" + resampler + ",apad,atrim=duration=3.200[ain];"
      "[2:v:0]" + kasten + ",fps=30,format=yuv420p[vout];"
      "anullsrc=r=48000:cl=stereo,atrim=duration=5.000[aout];"
      "[vin][ain][vh][ah][vout][aout]concat=n=3:v=1:a=1[vk][ak]";
  // Chapters are dropped with -1, since the intro moves the times they refer to.
  EXPECT_EQ(befehl_fuer_auftrag(info, e, Kann{}, 22, "/aus/x.mp4"),
            verketten({anfang, {
                "-i", "/videos/quelle.mkv",
                "-i", "/clips/intro.mp4",
                "-i", "/clips/outro.mp4",
                "-filter_complex", graph,
                "-map", "[vk]", "-map", "[ak]",
                "-c:v", "libx264", "-preset", "veryslow", "-crf", "22", "-g", "150",
                "-rc-lookahead", "32", "-pix_fmt", "yuv420p",
                "-c:a:0", "aac", "-b:a:0", "256k",
                "-map_metadata", "0", "-map_chapters", "-1", "-max_muxing_queue_size", "4096",
                "-movflags", "+faststart", "-f", "mp4", "/aus/x.mp4"}}));
}

TEST(BefehlBauen, X264TrimmedWithSubtitles) {
  Info info = quelle(1280, 720, 25, 100);
  info.ton = {tonspur(0, "aac", 2, 160, "Kommentar")};
  info.untertitel = 2;
  // Matroska has no mapping for mov_text, so that stream becomes srt, while ass is copied.
  info.untertitelCodecs = {"mov_text", "ass"};
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  // The length passed on is 20 - 12.5 = 7.5 s. -ss and -t stand before -i, so they limit what is
  // read from the source rather than what is written.
  e.start = 12.5;
  e.ende = 20;
  e.behaelter = Behaelter::mkv;
  e.untertitel = true;
  e.gruendlichkeit = 5;
  EXPECT_EQ(befehl_fuer_auftrag(info, e, Kann{}, 21, "/aus/x.mkv"),
            verketten({anfang, {
                "-ss", "12.500", "-t", "7.500",
                "-i", "/videos/quelle.mkv",
                "-map", "0:0",
                "-c:v", "libx264", "-preset", "slow", "-crf", "21", "-g", "125",
                "-rc-lookahead", "32", "-pix_fmt", "yuv420p",
                "-map", "0:a:0", "-c:a:0", "copy",
                "-map", "0:s:0", "-c:s:0", "srt",
                "-map", "0:s:1", "-c:s:1", "copy",
                "-map_metadata", "0", "-map_chapters", "-1", "-max_muxing_queue_size", "4096",
                "-f", "matroska", "/aus/x.mkv"}}));
}

TEST(BefehlBauen, X265WithFiltersAndTwoTracks) {
  Info info = quelle(720, 576, 25, 100);
  // bwdif has to come before the scaler, which would otherwise blend lines of the two fields into
  // each other.
  info.interlaced = true;
  info.farbePrim = "bt470bg";
  info.farbeTrc = "smpte170m";
  info.farbeMatrix = "bt470bg";
  info.ton = {tonspur(0, "aac", 2, 128, "Sprecher"), tonspur(1, "ac3", 6, 448)};
  Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  e.hoeheMax = 480;
  e.gruendlichkeit = 6;
  e.behaelter = Behaelter::mkv;
  // The level applies to track 1. A filtered track cannot be copied, so it runs through the graph
  // and is encoded as aac, while the untouched track 0 is copied.
  e.ton.pegel = {{1, -3.5f, "spiel"}};
  EXPECT_EQ(befehl_fuer_auftrag(info, e, Kann{}, 24, "/aus/x.mkv"),
            verketten({anfang, {
                "-i", "/videos/quelle.mkv",
                "-filter_complex", "[0:a:1]volume=-3.5dB[as1]",
                "-map", "0:0",
                "-vf", "bwdif=mode=send_frame,scale=-2:480:flags=lanczos",
                "-c:v", "libx265", "-preset", "slower", "-crf", "24",
                "-x265-params", "log-level=error:keyint=125:rc-lookahead=32:aq-mode=3:aq-strength=1.0",
                "-pix_fmt", "yuv420p10le", "-profile:v", "main10", "-tag:v", "hvc1",
                "-color_primaries", "bt470bg", "-color_trc", "smpte170m", "-colorspace", "bt470bg",
                "-map", "0:a:0", "-c:a:0", "copy",
                "-map", "[as1]", "-c:a:1", "aac", "-b:a:1", "448k",
                "-disposition:a:0", "default",
                "-map_metadata", "0", "-map_chapters", "0", "-max_muxing_queue_size", "4096",
                "-f", "matroska", "/aus/x.mkv"}}));
}

TEST(BefehlBauen, SvtAv1ToneMappedHdr) {
  Info info = quelle(3840, 2160, 50, 100);
  info.hdr = true;
  info.farbePrim = "bt2020";
  info.farbeTrc = "smpte2084";
  info.farbeMatrix = "bt2020nc";
  info.videoIndex = 1;
  // This PCM goes into mp4 as FLAC, without loss; -strict experimental is there because ffmpeg may
  // treat FLAC in mp4 as experimental.
  info.ton = {tonspur(0, "pcm_s24le", 2, 2304)};
  Einstellungen e = einstellungen(Codec::av1, Geraet::cpu);
  e.szenario = Szenario::ruhig;
  e.hdrZuSdr = true;
  e.hoeheMax = 1080;
  e.fpsMax = 25;
  e.gruendlichkeit = 2;
  Kann kann;
  kann.zscale = true;
  // Tone mapping works on linear light in floating point, so zscale first undoes the transfer
  // curve, and the chain returns to 10-bit yuv before it scales and lowers the rate. The colour
  // tags say bt709, not the source's bt2020, because they describe the converted picture.
  EXPECT_EQ(befehl_fuer_auftrag(info, e, kann, 30, "/aus/x.mp4"),
            verketten({anfang, {
                "-i", "/videos/quelle.mkv",
                "-map", "0:1",
                "-vf", "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                       "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,"
                       "format=yuv420p10le,scale=-2:1080:flags=lanczos,fps=25",
                "-c:v", "libsvtav1", "-preset", "9", "-crf", "30",
                "-svtav1-params", "keyint=250:enable-overlays=1:scd=1:scm=2",
                "-pix_fmt", "yuv420p10le",
                "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709",
                "-map", "0:a:0", "-c:a:0", "flac", "-strict", "experimental",
                "-map_metadata", "0", "-map_chapters", "0", "-max_muxing_queue_size", "4096",
                "-movflags", "+faststart", "-f", "mp4", "/aus/x.mp4"}}));
}
// clang-format on

TEST(BefehlBauen, EndAloneStillTrims) {
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  // The end equals the source's duration of 60 s, so nothing is really cut. It still counts as a
  // trim: -t is written and the chapters are dropped.
  e.ende = 60;
  const Liste a = befehl_fuer_auftrag(quelle(1920, 1080, 30, 60), e, Kann{}, 22, "/aus/x.mp4");
  EXPECT_EQ(Liste(a.begin() + 6, a.begin() + 10),
            (Liste{"-t", "60.000", "-i", "/videos/quelle.mkv"}));
  EXPECT_EQ(wert_nach(a, "-map_chapters"), "-1");
  EXPECT_EQ(anzahl(a, "-ss"), 0u);
}

TEST(BefehlBauen, CopiedPicture) {
  Info info = quelle(1920, 1080, 30, 60);
  info.vcodec = "hevc";
  // Asks for av1, a smaller height and an intro, all of which the copied picture overrides:
  // without decoding and encoding it cannot be scaled or joined through a filter graph.
  Einstellungen e = einstellungen(Codec::av1, Geraet::gpu);
  e.bildKopieren = true;
  e.intro = pruefung::clip("/clips/intro.mp4", 3, true);
  e.hoeheMax = 720;
  const Liste mp4 = befehl_fuer_auftrag(info, e, Kann{}, 30, "/aus/x.mp4");
  EXPECT_EQ(Liste(mp4.begin() + 6, mp4.begin() + 16),
            (Liste{"-hwaccel", "auto", "-i", "/videos/quelle.mkv", "-map", "0:0", "-c:v", "copy",
                   "-tag:v", "hvc1"}));
  EXPECT_EQ(anzahl(mp4, "-i"), 1u);  // the intro is not joined to a copied picture
  EXPECT_EQ(anzahl(mp4, "-vf"), 0u);
  EXPECT_EQ(wert_nach(mp4, "-map_chapters"), "0");
  // The tag depends on the container and on the source's codec, not on e.codec: hevc in mkv and
  // h264 in mp4 both go without it.
  e.behaelter = Behaelter::mkv;
  const Liste mkv = befehl_fuer_auftrag(info, e, Kann{}, 30, "/aus/x.mkv");
  EXPECT_EQ(anzahl(mkv, "-tag:v"), 0u);
  info.vcodec = "h264";
  e.behaelter = Behaelter::mp4;
  EXPECT_EQ(anzahl(befehl_fuer_auftrag(info, e, Kann{}, 30, "/aus/x.mp4"), "-tag:v"), 0u);
}

TEST(BefehlBauen, HdrKeptTakesThePlainWay) {
  Info info = quelle(1920, 1080, 30, 60);
  info.hdr = true;
  Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  // The clips are set, but HDR is kept, so they are left out: one input and no graph. Since
  // nothing moves in time, the chapters stay.
  e.intro = pruefung::clip("/clips/intro.mp4", 3, true);
  e.outro = pruefung::clip("/clips/outro.mp4", 3, true);
  const Liste a = befehl_fuer_auftrag(info, e, Kann{}, 24, "/aus/x.mp4");
  EXPECT_EQ(anzahl(a, "-i"), 1u);
  EXPECT_EQ(anzahl(a, "-filter_complex"), 0u);
  EXPECT_EQ(wert_nach(a, "-map_chapters"), "0");
}

// A main part whose average rate is not its nominal one gets the clips' common rate; a capped
// rate is already common and is set once.
TEST(BefehlBauen, JoinOfAVaryingRateGivesTheMainPartTheCommonRate) {
  struct Fall {
    double fps;
    bool vfr;
    std::optional<double> fps_max;
    std::string bild;  // the main picture chain's filters before the box
    std::string rate;  // what follows setsar=1 in the main picture chain
  };
  // 89 / 3 is not marked as varying but is no usual rate either, so it gets a filter; 27.5 gets
  // one because it is marked. The limit of 24 sets the rate ahead of the box, and no second filter
  // follows. A constant 30 needs none. The rates are written with enough digits to read back as
  // the same double.
  const Fall faelle[] = {
      {89.0 / 3, false, {}, "", ",fps=29.666666666666668"},
      {27.5, true, {}, "", ",fps=27.5"},
      {30.0, true, 24.0, "fps=24,", ""},
      {30.0, false, {}, "", ""},
  };
  for (const Fall& f : faelle) {
    Info info = quelle(320, 240, f.fps, 3);
    info.vfr = f.vfr;
    info.ton = {tonspur(0, "aac", 2, 128)};
    Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
    e.fpsMax = f.fps_max;
    e.intro = pruefung::clip("/clips/intro.mp4", 1, true);
    const std::string graph =
        wert_nach(befehl_fuer_auftrag(info, e, Kann{}, 22, "/aus/x.mp4"), "-filter_complex");
    const std::string kasten =
        "scale=320:240:force_original_aspect_ratio=decrease:flags=lanczos,"
        "pad=320:240:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1";
    EXPECT_NE(graph.find(";[0:0]" + f.bild + kasten + f.rate + ",format=yuv420p[vh];"),
              std::string::npos)
        << f.fps << "\n"
        << graph;
    // substr(5) cuts off ",fps=", so ",fps=27.5" becomes "27.5". The clip carries a rate in each
    // case here: 30 for the constant source and 24 under the limit.
    const std::string clip_rate = f.fps_max ? "24" : f.rate.empty() ? "30" : f.rate.substr(5);
    EXPECT_NE(graph.find(";[1:v:0]scale=320:240:force_original_aspect_ratio=decrease:flags=lanczos,"
                         "pad=320:240:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,fps=" +
                         clip_rate + ",format=yuv420p[vin];"),
              std::string::npos)
        << f.fps << "\n"
        << graph;
  }
}

// A single clip is input 1 whether it is the intro or the outro; its labels and its place in the
// concat line tell the two apart, and n drops to 2.
TEST(BefehlBauen, IntroOnlyAndOutroOnly) {
  Info info = quelle(1280, 720, 25, 10);
  info.ton = {tonspur(0, "aac", 2, 128)};
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  e.intro = pruefung::clip("/clips/intro.mp4", 2, true);
  const Liste intro = befehl_fuer_auftrag(info, e, Kann{}, 22, "/aus/x.mp4");
  EXPECT_EQ(Liste(intro.begin() + 6, intro.begin() + 10),
            (Liste{"-i", "/videos/quelle.mkv", "-i", "/clips/intro.mp4"}));
  const std::string g1 = wert_nach(intro, "-filter_complex");
  EXPECT_NE(g1.find(";[1:v:0]scale=1280:720:"), std::string::npos);
  EXPECT_NE(g1.find(";[1:a:0]" + resampler + ",apad,atrim=duration=2.000[ain];"),
            std::string::npos);
  EXPECT_TRUE(g1.ends_with(";[vin][ain][vh][ah]concat=n=2:v=1:a=1[vk][ak]")) << g1;

  e.intro.reset();
  e.outro = pruefung::clip("/clips/outro.mp4", 1.5, false);
  const Liste outro = befehl_fuer_auftrag(info, e, Kann{}, 22, "/aus/x.mp4");
  EXPECT_EQ(wert_nach(outro, "-filter_complex"),
            "[0:a:0]anull[am0];[am0]anull[ton];"
            "[0:0]scale=1280:720:force_original_aspect_ratio=decrease:flags=lanczos,pad=1280:720:"
            "(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,format=yuv420p[vh];"
            "[ton]" +
                resampler +
                ",apad,atrim=duration=10.000[ah];"
                "[1:v:0]scale=1280:720:force_original_aspect_ratio=decrease:flags=lanczos,pad="
                "1280:720:(ow-iw)/2:(oh-ih)/2:color=black,setsar=1,fps=25,format=yuv420p[vout];"
                "anullsrc=r=48000:cl=stereo,atrim=duration=1.500[aout];"
                "[vh][ah][vout][aout]concat=n=2:v=1:a=1[vk][ak]");
}

TEST(BefehlBauen, JoinWithoutAudioAndTrimmed) {
  Info info = quelle(1280, 720, 25, 100);
  info.ton = {tonspur(0, "aac", 2, 128)};
  Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  // A lone -1 drops the source's sound, but concat still needs sound for each part. The main part
  // therefore gets silence for 70 - 10 = 60 s, the length of the cut, and -an must not appear.
  e.ton.spuren = {-1};
  e.start = 10;
  e.ende = 70;
  e.intro = pruefung::clip("/clips/intro.mp4", 2, true);
  const Liste a = befehl_fuer_auftrag(info, e, Kann{}, 24, "/aus/x.mp4");
  EXPECT_EQ(wert_nach(a, "-ss"), "10.000");
  EXPECT_EQ(wert_nach(a, "-t"), "60.000");
  const std::string graph = wert_nach(a, "-filter_complex");
  EXPECT_TRUE(graph.starts_with("[0:0]")) << graph;  // no audio plan graph
  EXPECT_NE(graph.find("[vh];anullsrc=r=48000:cl=stereo,atrim=duration=60.000[ah];"),
            std::string::npos);
  EXPECT_NE(graph.find(",format=yuv420p10le[vh]"), std::string::npos);
  // The eleven arguments from -map_metadata to the output path close the list, so the four before
  // them are the audio encoding.
  EXPECT_EQ(Liste(a.end() - 15, a.end() - 11), (Liste{"-c:a:0", "aac", "-b:a:0", "192k"}));
  EXPECT_EQ(anzahl(a, "-an"), 0u);
}

TEST(BefehlBauen, PreviewOfAJobWithClips) {
  Info info = quelle(1280, 720, 25, 100);
  info.ton = {tonspur(0, "aac", 2, 128), tonspur(1, "aac", 2, 128)};
  info.untertitel = 1;
  info.untertitelCodecs = {"subrip"};
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  e.behaelter = Behaelter::mkv;
  e.untertitel = true;
  e.intro = pruefung::clip("/clips/intro.mp4", 2, true);
  // A preview leaves the clips out, hence the single input, but the two tracks still go through
  // the mix that a job with clips needs.
  Befehlsoptionen o;
  o.start = 30;
  o.dauer = 5;
  o.vorschau = true;
  const Liste a = befehl_bauen(info, e, Kann{}, 22, "/vorschau/neu.mp4", o);
  EXPECT_EQ(anzahl(a, "-i"), 1u);
  // normalize=0 keeps amix from lowering each track, so the sum can exceed full scale; the limiter
  // holds it at 0.891, which is about -1 dB.
  EXPECT_EQ(wert_nach(a, "-filter_complex"),
            "[0:a:0]anull[am0];[0:a:1]anull[am1];[am0][am1]amix=inputs=2:normalize=0:"
            "dropout_transition=0,alimiter=limit=0.891:level=0:attack=5:release=50:latency=1[ton]");
  // clang-format off
  const Liste schluss = {
      "-pix_fmt", "yuv420p",
      "-map", "[ton]", "-c:a:0", "aac", "-b:a:0", "256k",
      "-map_metadata", "0", "-map_chapters", "-1", "-max_muxing_queue_size", "4096",
      "-movflags", "+faststart", "-f", "mp4", "/vorschau/neu.mp4"};
  // clang-format on
  EXPECT_EQ(Liste(a.end() - static_cast<long>(schluss.size()), a.end()), schluss);
  EXPECT_EQ(anzahl(a, "0:s:0"), 0u);
}

// A preview piece is always mp4: its audio and tags are planned for mp4, not for the job's mkv.
TEST(BefehlBauen, PreviewPlansForMp4) {
  Info info = quelle(1280, 720, 25, 100);
  info.vcodec = "hevc";
  info.ton = {tonspur(0, "pcm_s16le", 2, 1536)};
  Einstellungen e = einstellungen(Codec::hevc, Geraet::cpu);
  e.behaelter = Behaelter::mkv;
  Befehlsoptionen o;
  o.dauer = 5;
  o.vorschau = true;
  // Same job, two containers: the PCM track is copied into mkv, but the preview's mp4 gets FLAC.
  EXPECT_EQ(wert_nach(befehl_fuer_auftrag(info, e, Kann{}, 24, "/aus/x.mkv"), "-c:a:0"), "copy");
  EXPECT_EQ(wert_nach(befehl_bauen(info, e, Kann{}, 24, "/v/neu.mp4", o), "-c:a:0"), "flac");
  e.bildKopieren = true;
  EXPECT_EQ(wert_nach(befehl_bauen(info, e, Kann{}, 24, "/v/neu.mp4", o), "-tag:v"), "hvc1");
}

TEST(BefehlBauen, SubtitlesOnlyInMkv) {
  Info info = quelle(1280, 720, 25, 100);
  info.untertitel = 1;
  info.untertitelCodecs = {"mov_text"};
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  e.untertitel = true;
  EXPECT_EQ(anzahl(befehl_fuer_auftrag(info, e, Kann{}, 22, "/aus/x.mp4"), "0:s:0"), 0u);
  e.behaelter = Behaelter::mkv;
  EXPECT_EQ(wert_nach(befehl_fuer_auftrag(info, e, Kann{}, 22, "/aus/x.mkv"), "-c:s:0"), "srt");
  e.untertitel = false;
  EXPECT_EQ(anzahl(befehl_fuer_auftrag(info, e, Kann{}, 22, "/aus/x.mkv"), "0:s:0"), 0u);
}

TEST(BefehlBauen, ProcessorEncodesDecodeWithoutHwaccel) {
  const Liste a = befehl_fuer_auftrag(
      quelle(1280, 720, 25, 10), einstellungen(Codec::hevc, Geraet::cpu), Kann{}, 24, "/a.mp4");
  EXPECT_EQ(anzahl(a, "-hwaccel"), 0u);
  EXPECT_EQ(a.at(6), "-i");
}

// Paths are data, never options or protocols, whatever their names look like.
TEST(BefehlBauen, PathsStayFiles) {
  Info info = quelle(1280, 720, 25, 10);
  // A leading dash would read as an option and "concat:" as a protocol, so paths that do not start
  // with a slash get "file:" in front. An absolute path such as "/clips/-y.mp4" starts with a
  // slash, so neither reading applies and it stays as it is.
  info.pfad = "-quelle.mkv";
  Einstellungen e = einstellungen(Codec::h264, Geraet::cpu);
  e.intro = pruefung::clip("concat:/a.mp4|/b.mp4", 2, true);
  e.outro = pruefung::clip("/clips/-y.mp4", 2, false);
  const Liste a = befehl_fuer_auftrag(info, e, Kann{}, 22, "-ziel (Zarvik H.264).mp4");
  EXPECT_EQ(
      Liste(a.begin() + 6, a.begin() + 12),
      (Liste{"-i", "file:-quelle.mkv", "-i", "file:concat:/a.mp4|/b.mp4", "-i", "/clips/-y.mp4"}));
  EXPECT_EQ(a.back(), "file:-ziel (Zarvik H.264).mp4");
  EXPECT_EQ(pfad_argument("/abs/pfad.mp4"), "/abs/pfad.mp4");
  EXPECT_EQ(pfad_argument("pipe:1"), "file:pipe:1");
}

}  // namespace
}  // namespace zarvik
