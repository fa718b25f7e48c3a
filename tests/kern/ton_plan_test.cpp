/*
 * Checks how a job's sound becomes ffmpeg arguments, a filter graph and display titles with rates,
 * plus the name of the graph's output label when a mix is forced. The tests build tracks and
 * settings, pass them to ton_planen and compare parts of the returned plan as exact texts, so the
 * order of arguments counts. Shorter tests cover the rules behind a plan: the AAC rate, the choice
 * of tracks, which codecs count as lossless and the summed rate of a job. The last test runs
 * ffmpeg to hold the PCM copy rule against what the Matroska muxer accepts.
 */
#include "kern/befehl/ton_plan.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kern/einstellungen.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

using Liste = std::vector<std::string>;
using Titel = std::vector<std::pair<std::string, std::uint32_t>>;
using pruefung::Sprache;
using pruefung::tonspur;

// The limiter expected behind a raised track or behind a mix that contains one. The limit is a
// linear amplitude: 20·log10(0.891) is about -1 dB. level=0 turns off the filter's automatic
// levelling, which would otherwise change the loudness the user chose.
const std::string begrenzer = "alimiter=limit=0.891:level=0:attack=5:release=50:latency=1";

// Only the first track has a title. The second shows the fallback "Spur 2", which counts from 1
// while track numbers count from 0.
std::vector<Tonspur> zwei_spuren() {
  return {tonspur(0, "aac", 2, 128, "Mikrofon"), tonspur(1, "aac", 2, 160)};
}

// Each entry is a track number, a gain in dB and a name. Everything else keeps its default, so a
// test sees the effect of the gains alone.
Einstellungen mit_pegel(std::vector<SpurPegel> pegel) {
  Einstellungen e;
  e.ton.pegel = std::move(pegel);
  return e;
}

// A raised track has to pass through the filter graph and be encoded again, while its untouched
// neighbour is still copied. One plan shows both: output 0 takes the label [as0], output 1 takes
// 0:a:1 straight from the source.
TEST(TonPlanen, SeparateTracks) {
  const TonPlan plan = ton_planen(zwei_spuren(), mit_pegel({{0, 6.0f, "mikro"}}), false);
  // With two output tracks the first is marked as the default one; the plans with a single output
  // track below carry no such argument.
  EXPECT_EQ(plan.args, (Liste{"-map", "[as0]", "-c:a:0", "aac", "-b:a:0", "256k", "-map", "0:a:1",
                              "-c:a:1", "copy", "-disposition:a:0", "default"}));
  EXPECT_EQ(plan.filterComplex, "[0:a:0]volume=6.0dB," + begrenzer + "[as0]");
  // The number beside each title is the track's expected rate: 256 for the new AAC encode, the
  // source's own 160 for the copy. The title is the track's "Mikrofon", not the gain entry's
  // "mikro".
  EXPECT_EQ(plan.spuren, (Titel{{"Mikrofon · +6.0 dB · AAC 256 kbit/s", 256},
                                {"Spur 2 · AAC (übernommen)", 160}}));
  EXPECT_EQ(plan.einzeln, std::nullopt);
}

// Mixing needs a label for each input, so the track without a gain passes through anull.
// normalize=0 keeps amix from turning its inputs down, which is why the limiter stands once behind
// the sum and not behind the single track.
TEST(TonPlanen, MixedByChoice) {
  Einstellungen e = mit_pegel({{0, 6.0f, ""}});
  e.ton.mischen = true;
  e.ton.modus = TonModus::aac;
  e.ton.kbps = 192;
  const TonPlan plan = ton_planen(zwei_spuren(), e, false);
  EXPECT_EQ(plan.filterComplex,
            "[0:a:0]volume=6.0dB[am0];[0:a:1]anull[am1];[am0][am1]amix=inputs=2:normalize=0:"
            "dropout_transition=0," +
                begrenzer + "[ton]");
  // The chosen 192 applies unchanged because both sources are stereo. A mix is one output track,
  // so no default mark follows.
  EXPECT_EQ(plan.args, (Liste{"-map", "[ton]", "-c:a:0", "aac", "-b:a:0", "192k"}));
  EXPECT_EQ(plan.spuren, (Titel{{"Gemischt · Lautstärken angepasst · AAC 192 kbit/s", 192}}));
}

TEST(TonPlanen, TitlesInEnglish) {
  // The titles in this test are English, while the tests without this object expect the German
  // ones.
  const Sprache englisch(true);
  Einstellungen e = mit_pegel({{1, -3.5f, ""}});
  std::vector<Tonspur> spuren = zwei_spuren();
  // The PCM track becomes FLAC under the default container, although Matroska would take it as a
  // copy (see CopyRulesByCodecAndContainer). FLAC is listed with 700 whatever the source's rate,
  // here 1536.
  spuren.push_back(tonspur(2, "pcm_s16le", 2, 1536));
  EXPECT_EQ(ton_planen(spuren, e, false).spuren,
            (Titel{{"Mikrofon · AAC (copied)", 128},
                   {"Track 2 · -3.5 dB · AAC 256 kbit/s", 256},
                   {"Track 3 · FLAC (lossless, like the original)", 700}}));
  e.ton.mischen = true;
  // The first track's codec is lossy, so the PCM track's rate raises the mix to 640.
  EXPECT_EQ(ton_planen(spuren, e, false).spuren,
            (Titel{{"Mixed · volumes adjusted · AAC 640 kbit/s", 640}}));
  // The remaining calls pass only track 0, so the gain entry for track 1 has no effect and no
  // title mentions adjusted volumes. The forced mix ignores the FLAC mode, while the ordinary plan
  // follows it. "Like the original" is missing because the source is lossy AAC.
  e.ton.modus = TonModus::flac;
  EXPECT_EQ(ton_planen({spuren[0]}, e, true).spuren, (Titel{{"Audio · AAC 256 kbit/s", 256}}));
  EXPECT_EQ(ton_planen({spuren[0]}, e, false).spuren, (Titel{{"Mikrofon · FLAC (lossless)", 700}}));
}

// The number -1 matches no track, which is how a job asks for silence. An ordinary plan then says
// so with -an.
TEST(TonPlanen, NoTrack) {
  Einstellungen e;
  e.ton.spuren = {-1};
  const TonPlan ohne = ton_planen(zwei_spuren(), e, false);
  EXPECT_EQ(ohne.args, Liste{"-an"});
  EXPECT_TRUE(ohne.spuren.empty());
  EXPECT_EQ(ohne.filterComplex, std::nullopt);
  // A forced mix without tracks returns an entirely empty plan, without even -an, so the caller
  // has to deal with the missing sound itself.
  EXPECT_EQ(ton_planen(zwei_spuren(), e, true), TonPlan{});
  EXPECT_EQ(ton_planen({}, Einstellungen{}, false).args, Liste{"-an"});
}

// With one track left there is nothing to mix, so the wish is ignored and the track may still be
// copied. The source index stays 1 while the output index starts at 0.
TEST(TonPlanen, OneChosenTrackIsNeverMixedByChoice) {
  Einstellungen e;
  e.ton.spuren = {1};
  e.ton.mischen = true;
  const TonPlan plan = ton_planen(zwei_spuren(), e, false);
  EXPECT_EQ(plan.args, (Liste{"-map", "0:a:1", "-c:a:0", "copy"}));
  EXPECT_EQ(plan.filterComplex, std::nullopt);
}

// A forced mix builds its graph even for one track, without amix since there is a single input.
// The arguments contain no -map; the label is returned in einzeln instead, so that the caller can
// map it or feed it into a larger graph.
TEST(TonPlanen, ForcedMixOfOneTrack) {
  const std::vector<Tonspur> spur = {tonspur(0, "aac", 2, 128)};
  const TonPlan laut = ton_planen(spur, mit_pegel({{0, 3.0f, ""}}), true);
  EXPECT_EQ(laut.filterComplex, "[0:a:0]volume=3.0dB[am0];[am0]" + begrenzer + "[ton]");
  EXPECT_EQ(laut.args, (Liste{"-c:a:0", "aac", "-b:a:0", "256k"}));
  EXPECT_EQ(laut.einzeln, "ton");
  EXPECT_EQ(laut.spuren, (Titel{{"Ton · Lautstärken angepasst · AAC 256 kbit/s", 256}}));
  // The limiter needs a gain above 0.05 dB, compared as the 32-bit value it was read as:
  // exactly 0.05 applies as a gain but gets no limiter.
  const auto gelesen = spur_pegel_liste_lesen(Json::parse(R"([{"nr":0,"db":0.05}])"));
  // Stops the test here if the list was refused, since the next line uses its value.
  ASSERT_TRUE(gelesen.ok());
  const TonPlan knapp = ton_planen(spur, mit_pegel(gelesen.wert()), true);
  EXPECT_EQ(knapp.filterComplex, "[0:a:0]volume=0.1dB[am0];[am0]anull[ton]");
  const TonPlan darueber = ton_planen(spur, mit_pegel({{0, 0.06f, ""}}), true);
  EXPECT_EQ(darueber.filterComplex, "[0:a:0]volume=0.1dB[am0];[am0]" + begrenzer + "[ton]");
  // A lowered track needs no limiter, but it is still marked as adjusted.
  const TonPlan leise = ton_planen(spur, mit_pegel({{0, -3.0f, ""}}), true);
  EXPECT_EQ(leise.filterComplex, "[0:a:0]volume=-3.0dB[am0];[am0]anull[ton]");
  EXPECT_EQ(leise.spuren.at(0).first, "Ton · Lautstärken angepasst · AAC 256 kbit/s");
}

// The FLAC mode does not reach a forced mix. With two tracks the title begins with "Gemischt",
// with one it is "Ton". No track has a gain, so the title does not speak of adjusted volumes.
TEST(TonPlanen, ForcedMixIsAacEvenForFlac) {
  Einstellungen e;
  e.ton.modus = TonModus::flac;
  const std::vector<Tonspur> spuren = {tonspur(0, "ac3", 6, 640), tonspur(1, "flac", 6, 0)};
  const TonPlan plan = ton_planen(spuren, e, true);
  EXPECT_EQ(plan.args, (Liste{"-c:a:0", "aac", "-b:a:0", "640k"}));  // the highest source rate
  EXPECT_EQ(plan.spuren, (Titel{{"Gemischt · AAC 640 kbit/s", 640}}));
}

// In the original mode a mix is written as FLAC only if its sources are lossless, whether FLAC or
// PCM; a single lossy one turns it into AAC.
TEST(TonPlanen, MixedLosslessStaysLossless) {
  Einstellungen e;
  e.ton.mischen = true;
  const std::vector<Tonspur> flac = {tonspur(0, "flac", 2, 0), tonspur(1, "pcm_s24le", 1, 0)};
  const TonPlan plan = ton_planen(flac, e, false);
  EXPECT_EQ(plan.args, (Liste{"-map", "[ton]", "-c:a:0", "flac", "-strict", "experimental"}));
  EXPECT_EQ(plan.spuren, (Titel{{"Gemischt · FLAC (verlustfrei)", 700}}));
  // One lossy track among them: AAC, rated by the first track's codec and the highest rate.
  const std::vector<Tonspur> gemischt = {tonspur(0, "flac", 2, 1000), tonspur(1, "aac", 6, 300)};
  // The first track is FLAC, so the rate of 1000 does not count and the rate follows from the
  // channels. The result of 448, not the 256 that stereo gives, shows that the six channels of the
  // second track set the count.
  EXPECT_EQ(ton_planen(gemischt, e, false).args,
            (Liste{"-map", "[ton]", "-c:a:0", "aac", "-b:a:0", "448k"}));
}

// Debian's ffmpeg 5.1 refuses FLAC in mp4 without experimental features: every road that
// writes FLAC into mp4 allows them once, after all audio outputs, and no other road does.
TEST(TonPlanen, FlacIntoMp4AllowsExperimentalFeatures) {
  // One row gives the settings of a plan: db is the gain of track 0, and zwang is the last
  // argument of ton_planen, the forced mix.
  struct Fall {
    std::vector<Tonspur> spuren;
    TonModus modus;
    bool mischen;
    float db;
    bool zwang;
    Liste args_mp4;  // the arguments into mp4; into mkv the same without the switch
  };
  const Liste strikt = {"-strict", "experimental"};
  // The rows cover FLAC made from another lossless codec, by mode, by copying, by a gain, beside
  // an AAC track and by mixing. In the row with two copied tracks the switch comes once, behind
  // the default mark. The last three rows write no FLAC.
  const Fall faelle[] = {
      {{tonspur(0, "truehd", 2, 0)},
       TonModus::original,
       false,
       0.0f,
       false,
       {"-map", "0:a:0", "-c:a:0", "flac", "-strict", "experimental"}},
      {{tonspur(0, "aac", 2, 128)},
       TonModus::flac,
       false,
       0.0f,
       false,
       {"-map", "0:a:0", "-c:a:0", "flac", "-strict", "experimental"}},
      {{tonspur(0, "flac", 2, 0)},
       TonModus::original,
       false,
       0.0f,
       false,
       {"-map", "0:a:0", "-c:a:0", "copy", "-strict", "experimental"}},
      {{tonspur(0, "flac", 2, 0)},
       TonModus::original,
       false,
       3.0f,
       false,
       {"-map", "[as0]", "-c:a:0", "flac", "-strict", "experimental"}},
      {{tonspur(0, "aac", 2, 128), tonspur(1, "flac", 2, 0)},
       TonModus::original,
       false,
       0.0f,
       false,
       {"-map", "0:a:0", "-c:a:0", "copy", "-map", "0:a:1", "-c:a:1", "copy", "-disposition:a:0",
        "default", "-strict", "experimental"}},
      {{tonspur(0, "flac", 2, 0), tonspur(1, "pcm_s24le", 2, 0)},
       TonModus::original,
       true,
       0.0f,
       false,
       {"-map", "[ton]", "-c:a:0", "flac", "-strict", "experimental"}},
      // No FLAC written: no switch.
      {{tonspur(0, "aac", 2, 128)},
       TonModus::original,
       false,
       0.0f,
       false,
       {"-map", "0:a:0", "-c:a:0", "copy"}},
      {{tonspur(0, "flac", 2, 0)},
       TonModus::aac,
       false,
       0.0f,
       false,
       {"-map", "0:a:0", "-c:a:0", "aac", "-b:a:0", "256k"}},
      {{tonspur(0, "flac", 2, 0)},
       TonModus::flac,
       false,
       0.0f,
       true,
       {"-c:a:0", "aac", "-b:a:0", "256k"}},
  };
  for (const Fall& f : faelle) {
    for (const Behaelter behaelter : {Behaelter::mp4, Behaelter::mkv}) {
      // A gain of 0.0 lies below the threshold, so the entry can be set for every row without
      // forcing a filter.
      Einstellungen e = mit_pegel({{0, f.db, ""}});
      e.ton.modus = f.modus;
      e.ton.mischen = f.mischen;
      e.behaelter = behaelter;
      Liste erwartet = f.args_mp4;
      // Only a trailing pair equal to the switch is cut off for mkv; rows without it are expected
      // to be the same in both containers. The size is tested first because end() - 2 needs two
      // elements.
      if (behaelter == Behaelter::mkv && erwartet.size() >= 2 &&
          Liste(erwartet.end() - 2, erwartet.end()) == strikt)
        erwartet.resize(erwartet.size() - 2);
      EXPECT_EQ(ton_planen(f.spuren, e, f.zwang).args, erwartet)
          << f.spuren.at(0).codec << " " << name(behaelter);
    }
  }
}

// A gain below 0.05 dB in either direction counts as none, so the track can be copied. Larger ones
// are held between -40 and +30 dB and printed with one decimal. For a separate track 0.05 already
// brings the limiter, whereas the forced mix above expects none at that value.
TEST(TonPlanen, GainThresholds) {
  struct Fall {
    float db;
    std::string map;  // what the track is mapped from
    std::string graph;
    std::string marke;
  };
  const Fall faelle[] = {
      {0.04f, "0:a:0", "", ""},
      {-0.04f, "0:a:0", "", ""},
      {0.05f, "[as0]", "[0:a:0]volume=0.1dB," + begrenzer + "[as0]", " · +0.1 dB"},
      {-50.0f, "[as0]", "[0:a:0]volume=-40.0dB[as0]", " · -40.0 dB"},
      {45.0f, "[as0]", "[0:a:0]volume=30.0dB," + begrenzer + "[as0]", " · +30.0 dB"},
      {0.25f, "[as0]", "[0:a:0]volume=0.2dB," + begrenzer + "[as0]", " · +0.2 dB"},  // tie: even
  };
  for (const Fall& f : faelle) {
    const TonPlan plan = ton_planen({tonspur(0, "aac", 2, 128)}, mit_pegel({{0, f.db, ""}}), false);
    // Position 1 is the value after the first -map: a graph label when the gain applies, otherwise
    // the source track.
    EXPECT_EQ(plan.args.at(1), f.map) << f.db;
    EXPECT_EQ(plan.filterComplex.value_or(""), f.graph) << f.db;
    // The graph also decides the ending of the title: no graph means the AAC source is copied, a
    // graph means a new encode at 256.
    EXPECT_EQ(plan.spuren.at(0).first,
              "Spur 1" + f.marke + (f.graph.empty() ? " · AAC (übernommen)" : " · AAC 256 kbit/s"))
        << f.db;
  }
}

// The entry for track 5 matches nothing and is skipped. Of the two entries for track 1 the first
// wins, so -2.0 applies and the limiter stays away. Track 0 has no entry and is mapped directly.
TEST(TonPlanen, FirstGainEntryOfATrackCounts) {
  const TonPlan plan =
      ton_planen(zwei_spuren(), mit_pegel({{5, 9.0f, ""}, {1, -2.0f, ""}, {1, 4.0f, ""}}), false);
  EXPECT_EQ(plan.filterComplex, "[0:a:1]volume=-2.0dB[as1]");
  EXPECT_EQ(plan.args.at(1), "0:a:0");
}

// Lossy codecs other than AAC and MP3 are encoded to AAC here. Lossless ones that the container
// does not take become FLAC, so nothing is lost. PCM depends on its kind: pcm_s16le is copied into
// mkv, but pcm_bluray, pcm_dvd and the planar kind are not.
TEST(TonPlanen, CopyRulesByCodecAndContainer) {
  struct Fall {
    const char* codec;
    Behaelter behaelter;
    const char* coding;
    const char* beschreibung;
  };
  const Fall faelle[] = {
      {"aac", Behaelter::mp4, "copy", "AAC (übernommen)"},
      {"mp3", Behaelter::mkv, "copy", "MP3 (übernommen)"},
      {"flac", Behaelter::mp4, "copy", "FLAC (übernommen)"},
      {"alac", Behaelter::mkv, "copy", "ALAC (übernommen)"},
      {"pcm_s16le", Behaelter::mkv, "copy", "PCM_S16LE (übernommen)"},
      {"pcm_f32le", Behaelter::mkv, "copy", "PCM_F32LE (übernommen)"},
      {"pcm_s16le", Behaelter::mp4, "flac", "FLAC (verlustfrei, wie Original)"},
      {"pcm_bluray", Behaelter::mkv, "flac", "FLAC (verlustfrei, wie Original)"},
      {"pcm_dvd", Behaelter::mkv, "flac", "FLAC (verlustfrei, wie Original)"},
      {"pcm_s16be_planar", Behaelter::mkv, "flac", "FLAC (verlustfrei, wie Original)"},
      {"truehd", Behaelter::mkv, "flac", "FLAC (verlustfrei, wie Original)"},
      {"ac3", Behaelter::mkv, "aac", "AAC 256 kbit/s"},
      {"opus", Behaelter::mp4, "aac", "AAC 256 kbit/s"},
  };
  for (const Fall& f : faelle) {
    Einstellungen e;
    e.behaelter = f.behaelter;
    const TonPlan plan = ton_planen({tonspur(0, f.codec, 2, 0)}, e, false);
    // With one track the list begins -map, 0:a:0, -c:a:0, so position 3 holds the coding.
    EXPECT_EQ(plan.args.at(3), f.coding) << f.codec << " " << name(f.behaelter);
    EXPECT_EQ(plan.spuren.at(0).first, std::string("Spur 1 · ") + f.beschreibung) << f.codec;
  }
  // A gain or another mode rules copying out.
  Einstellungen e = mit_pegel({{0, 2.0f, ""}});
  EXPECT_EQ(ton_planen({tonspur(0, "aac", 2, 128)}, e, false).args.at(3), "aac");
  // Fresh settings drop the gain as well, so that the mode alone has to rule out the copy.
  e = Einstellungen{};
  e.ton.modus = TonModus::aac;
  EXPECT_EQ(ton_planen({tonspur(0, "flac", 2, 0)}, e, false).args.at(3), "aac");
}

// Without the AAC mode the rate comes from the source: 300 is raised to 320 and 500 to 512, with
// 640 as the top. Low or unknown rates fall back on a value by channels, such as 160 for mono and
// 256 for stereo, and PCM rates do not count. With the AAC mode the chosen rate is meant for two
// channels: 320 for eight gives 1280, beyond that top, while mono keeps the full 256. Six channels
// at 64 would scale to 192, but 288 is expected, 48 per channel.
TEST(AacKbps, RatesFromTheSourceOrTheUsersChoice) {
  struct Fall {
    std::uint32_t kbps;
    bool modus_aac;
    const char* codec;
    std::uint32_t quelle_kbps, kanaele, aus;
  };
  const Fall faelle[] = {
      {256, false, "ac3", 640, 6, 640},  {256, false, "aac", 96, 1, 160},
      {256, false, "aac", 300, 2, 320},  {256, false, "aac", 1000, 2, 640},
      {256, false, "aac", 0, 2, 256},    {256, false, "pcm_s16le", 1536, 2, 256},
      {256, false, "aac", 200, 0, 224},  {256, false, "dts", 500, 3, 512},
      {256, false, "dts", 1509, 8, 640}, {64, true, "ac3", 640, 6, 288},
      {99, true, "aac", 0, 3, 149},  // 148.5 rounds away from zero
      {256, true, "aac", 0, 1, 256},     {320, true, "aac", 0, 8, 1280},
  };
  for (const Fall& f : faelle) {
    // The track is built with 0 channels, so only the separate argument can supply the count. A
    // mix needs this, as its channels are not those of one track.
    EXPECT_EQ(aac_kbps(f.kbps, f.modus_aac, tonspur(0, f.codec, 0, f.quelle_kbps), f.kanaele),
              f.aus)
        << f.codec << " " << f.quelle_kbps << " " << f.kanaele;
  }
}

// An empty choice means all tracks. Otherwise the source's order decides, not the order of the
// wish: {2, 0} gives 0, 2. Repeated numbers count once, and 5 or -3, which name no track, are
// dropped.
TEST(SpurenWaehlen, InSourceOrderEachOnce) {
  const std::vector<Tonspur> spuren = {tonspur(0, "aac", 2, 0), tonspur(1, "aac", 2, 0),
                                       tonspur(2, "aac", 2, 0)};
  struct Fall {
    std::vector<std::int32_t> nummern;
    std::vector<std::uint32_t> gewaehlt;
  };
  const Fall faelle[] = {
      {{}, {0, 1, 2}}, {{-1}, {}}, {{1, 1}, {1}}, {{2, 0}, {0, 2}}, {{5, 1, -3}, {1}},
  };
  for (const Fall& f : faelle) {
    std::vector<std::uint32_t> nr;
    for (const Tonspur& s : spuren_waehlen(spuren, f.nummern)) nr.push_back(s.nr);
    EXPECT_EQ(nr, f.gewaehlt);
  }
}

// PCM is recognised by the prefix with its underscore, so the bare "pcm" does not count. Names
// outside the known set, such as wavpack or an empty text, are treated as lossy.
TEST(IstVerlustfrei, Codecs) {
  for (const char* c : {"pcm_s16le", "pcm_bluray", "flac", "alac", "truehd", "mlp"})
    EXPECT_TRUE(ist_verlustfrei(c)) << c;
  for (const char* c : {"aac", "ac3", "mp3", "opus", "pcm", "wavpack", ""})
    EXPECT_FALSE(ist_verlustfrei(c)) << c;
}

TEST(TonKbpsSumme, FollowsTheJobsPlanAndWraps) {
  Info info = pruefung::quelle(1920, 1080, 30, 60);
  info.ton = zwei_spuren();
  Einstellungen e;
  // Both tracks are copied, so their source rates add up.
  EXPECT_EQ(ton_kbps_summe(info, e), 128u + 160u);
  e.intro = pruefung::clip("/c/intro.mp4", 2, true);  // joined: one mixed stereo track
  EXPECT_EQ(ton_kbps_summe(info, e), 256u);
  EXPECT_EQ(ton_planen_auftrag(info, e).einzeln, "ton");
  e.intro.reset();
  info.ton[0].kbps = std::numeric_limits<std::uint32_t>::max();
  // The sum is taken in 32 bits: 4294967295 + 160 is 2^32 + 159, which leaves 159.
  EXPECT_EQ(ton_kbps_summe(info, e), 159u);
}

// The copy rule for PCM must match what Debian's ffmpeg can write into Matroska.
TEST(Kopierbar, PcmKindsMatchTheMatroskaMuxer) {
  const auto liste = pruefung::begrenzt_laufen({"ffmpeg", "-hide_banner", "-encoders"}, 30, 1024);
  ASSERT_EQ(liste.code, 0) << liste.fehler;
  // Lines like " A....D pcm_s16le            PCM signed 16-bit little-endian".
  std::vector<std::string> kinds;
  // Reads the flags and the name as words and the rest as the description. Legend lines such as "
  // A..... = Audio" have "=" in place of the name and drop out at the prefix.
  std::istringstream zeilen(liste.aus);
  for (std::string art, name, rest; zeilen >> art >> name && std::getline(zeilen, rest);)
    if (art.starts_with('A') && name.starts_with("pcm_")) kinds.push_back(name);
  // Guards the loop below: if the listing were no longer understood, an empty list would let the
  // test pass without checking anything.
  ASSERT_GT(kinds.size(), 20u);
  const auto ordner = pruefung::test_ordner();
  for (const std::string& codec : kinds) {
    const bool dvd_art = codec == "pcm_s24daud";  // only 96 kHz, six channels
    const auto lauf = pruefung::begrenzt_laufen(
        {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         std::string("sine=duration=0.2:sample_rate=") + (dvd_art ? "96000" : "48000"), "-ac",
         dvd_art ? "6" : "2", "-c:a", codec, "-f", "matroska",
         (ordner / (codec + ".mkv")).string()},
        30, 1024);
    // Compared in both directions: a codec the muxer takes must be copyable, and one it refuses
    // must not be.
    EXPECT_EQ(lauf.code == 0, kopierbar(codec, Behaelter::mkv)) << codec << ": " << lauf.fehler;
  }
}

}  // namespace
}  // namespace zarvik
