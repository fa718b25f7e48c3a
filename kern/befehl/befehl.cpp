/*
 * Builds the ffmpeg argument list, one element per argument. befehl_fuer_auftrag turns the job's
 * cut into a start and a length and calls befehl_bauen, which writes the options of the main
 * input, lets schlicht map its streams directly or verbinden join it with the clips in a filter
 * graph, and closes with metadata, container and target. Order matters: ffmpeg applies options to
 * the next file named, so all inputs must stand before the first output option.
 */
#include "kern/befehl/befehl.h"

#include <algorithm>

#include "kern/befehl/argumente.h"
#include "kern/befehl/bildfilter.h"
#include "kern/befehl/regeln.h"
#include "kern/befehl/ton_plan.h"
#include "kern/befehl/video_argumente.h"
#include "kern/text.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

// concat needs the same sound format in all segments, so each source is brought to 48 kHz stereo,
// the form that `stille` generates too.
constexpr std::string_view resampler =
    "aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo";

// Fits a picture inside the frame and centres it on black.
std::string kasten(const Rahmen& r) {
  // A 1440x1080 picture in a 1920x1080 frame keeps its size and gets 240 black pixels on each
  // side.
  const std::string b = ganzzahl_text(r.breite), h = ganzzahl_text(r.hoehe);
  return "scale=" + b + ":" + h + ":force_original_aspect_ratio=decrease:flags=lanczos,pad=" + b +
         ":" + h + ":(ow-iw)/2:(oh-ih)/2:color=black";
}

// Sound of exactly `dauer` seconds, padded with silence: every segment of the join keeps
// picture and sound equally long.
std::string ton_kette(std::string_view quelle, double dauer, std::string_view ziel) {
  // apad alone would never end; atrim cuts it, and a source that is too long as well.
  return std::string(quelle) + std::string(resampler) +
         ",apad,atrim=duration=" + sekunden_argument(dauer) + std::string(ziel);
}

// anullsrc runs without end too, so atrim sets its length.
std::string stille(double dauer, std::string_view ziel) {
  return "anullsrc=r=48000:cl=stereo,atrim=duration=" + sekunden_argument(dauer) +
         std::string(ziel);
}

void schlicht(const Info& info, const Einstellungen& e, const Kann& kann, float q,
              const Befehlsoptionen& o, std::vector<std::string>& a) {
  // A preview of a job with clips carries the finished file's mixed sound.
  const TonPlan plan = ton_planen(info.ton, e, o.vorschau && clips_genutzt(info, e));
  if (plan.filterComplex) anhaengen(a, {"-filter_complex", *plan.filterComplex});
  anhaengen(a, {"-map", "0:" + ganzzahl_text(info.videoIndex)});
  if (e.bildKopieren) {
    anhaengen(a, {"-c:v", "copy"});
    // Apple players need this tag to accept HEVC in mp4.
    if (info.vcodec == "hevc" && e.behaelter == Behaelter::mp4) anhaengen(a, {"-tag:v", "hvc1"});
  } else {
    const std::vector<std::string> filter = bildfilter(info, e, kann);
    if (!filter.empty()) anhaengen(a, {"-vf", zusammenfuegen(filter, ",")});
    anhaengen(a, video_argumente(info, e, kann, q));
  }
  if (plan.einzeln) anhaengen(a, {"-map", "[" + *plan.einzeln + "]"});
  anhaengen(a, plan.args);
  if (!o.vorschau && e.untertitel && e.behaelter == Behaelter::mkv && info.untertitel != 0) {
    for (std::size_t i = 0; i < info.untertitelCodecs.size(); ++i) {
      const std::string nr = ganzzahl_text(i);
      // mov_text belongs to mp4 and cannot be copied into Matroska, so it is converted to SubRip;
      // other codecs are copied.
      anhaengen(a, {"-map", "0:s:" + nr, "-c:s:" + nr,
                    info.untertitelCodecs[i] == "mov_text" ? "srt" : "copy"});
    }
  }
}

void verbinden(const Info& info, const Einstellungen& e, const Kann& kann, float q,
               const Befehlsoptionen& o, std::vector<std::string>& a) {
  // Asks for mixed sound, because concat is given one sound stream per segment.
  const TonPlan plan = ton_planen(info.ton, e, true);
  if (e.intro) anhaengen(a, {"-i", pfad_argument(e.intro->pfad)});
  if (e.outro) anhaengen(a, {"-i", pfad_argument(e.outro->pfad)});

  const Aufloesung groesse = ausgabe_aufloesung(info, e);
  const Rahmen rahmen{groesse.breite, groesse.hoehe, ausgabe_fps(info, e),
                      pixelformat(zehn_bit_entscheiden(info, e, kann))};
  // Length of the main part's sound, which has to match its picture: a start of 10 in a 60 second
  // file leaves 50.
  const double haupt = o.dauer ? *o.dauer : std::max(info.dauer - o.start, 0.0);

  std::vector<std::string> ketten;
  if (plan.filterComplex) ketten.push_back(*plan.filterComplex);
  std::vector<std::string> bild = bildfilter(info, e, kann);
  bild.push_back(kasten(rahmen));
  // The clips always get the common rate. A main part whose average rate is not its nominal
  // one needs it as well: with different rates per segment ffmpeg duplicates frames without end.
  const bool gemeinsame_rate = bildrate_schwankt(info) && !bildrate_gesenkt(info, e);
  // Ends like the clips' chains in clip_teil: concat refuses segments that differ in size or pixel
  // aspect.
  ketten.push_back("[0:" + ganzzahl_text(info.videoIndex) + "]" + zusammenfuegen(bild, ",") +
                   ",setsar=1" + (gemeinsame_rate ? ",fps=" + fps_text(rahmen.fps) : "") +
                   ",format=" + std::string(rahmen.pixelformat) + "[vh]");
  // A main part without planned sound still has to deliver a sound segment, so silence fills it.
  ketten.push_back(plan.einzeln ? ton_kette("[" + *plan.einzeln + "]", haupt, "[ah]")
                                : stille(haupt, "[ah]"));

  std::string marken;
  // Input 0 is the main file. The clips count from 1 in the order of the -i options above, so the
  // intro must come first in both places; an outro alone is input 1.
  std::uint32_t eingang = 1;
  const auto clip_dazu = [&](const Clip& clip, std::string_view label) {
    ClipTeil teil = clip_teil(clip, eingang++, label, rahmen);
    ketten.push_back(std::move(teil.bild));
    ketten.push_back(std::move(teil.ton));
    return teil.marken;
  };
  if (e.intro) marken += clip_dazu(*e.intro, "in");
  marken += "[vh][ah]";
  if (e.outro) marken += clip_dazu(*e.outro, "out");
  const std::size_t teile = 1 + (e.intro ? 1 : 0) + (e.outro ? 1 : 0);
  // The labels stand in playing order. With an intro only, this gives
  // "[vin][ain][vh][ah]concat=n=2:v=1:a=1[vk][ak]".
  ketten.push_back(marken + "concat=n=" + ganzzahl_text(teile) + ":v=1:a=1[vk][ak]");

  anhaengen(a, {"-filter_complex", zusammenfuegen(ketten, ";"), "-map", "[vk]", "-map", "[ak]"});
  anhaengen(a, video_argumente(info, e, kann, q));
  if (plan.einzeln) {
    anhaengen(a, plan.args);
  } else {
    // Without a mixed stream the plan's options do not fit, yet the join always has sound, so it
    // gets a fixed codec and rate.
    anhaengen(a, {"-c:a:0", "aac", "-b:a:0", "192k"});
  }
}

}  // namespace

// For input 1 and label "in" the picture goes from [1:v:0] to [vin] and the sound from [1:a:0] to
// [ain]. `marken` repeats both labels for concat. A clip without sound gets silence of its own
// length.
ClipTeil clip_teil(const Clip& clip, std::uint32_t eingang, std::string_view label,
                   const Rahmen& rahmen) {
  const std::string k = ganzzahl_text(eingang), l(label);
  ClipTeil teil;
  teil.bild = "[" + k + ":v:0]" + kasten(rahmen) + ",setsar=1,fps=" + fps_text(rahmen.fps) +
              ",format=" + std::string(rahmen.pixelformat) + "[v" + l + "]";
  teil.ton = clip.ton ? ton_kette("[" + k + ":a:0]", clip.dauer, "[a" + l + "]")
                      : stille(clip.dauer, "[a" + l + "]");
  teil.marken = "[v" + l + "][a" + l + "]";
  return teil;
}

std::vector<std::string> befehl_bauen(const Info& info, const Einstellungen& e, const Kann& kann,
                                      float q, std::string_view zielpfad,
                                      const Befehlsoptionen& optionen) {
  // A preview piece is always written as mp4, so everything that depends on the container
  // (audio copy rules, the HEVC tag, the muxer) is decided for mp4.
  Einstellungen geschrieben = e;
  if (optionen.vorschau) geschrieben.behaelter = Behaelter::mp4;

  std::vector<std::string> a = {"-hide_banner", "-nostdin",  "-y",
                                "-nostats",     "-progress", "pipe:1"};
  if (e.geraet == Geraet::gpu) anhaengen(a, {"-hwaccel", "auto"});
  // Before -i, ffmpeg seeks in the input instead of decoding everything up to the start.
  if (optionen.start > 0.0) anhaengen(a, {"-ss", sekunden_argument(optionen.start)});
  // Also before -i, so the limit applies to the main file alone; after it, a join would be cut to
  // this length.
  if (optionen.dauer && *optionen.dauer > 0.0)
    anhaengen(a, {"-t", sekunden_argument(*optionen.dauer)});
  anhaengen(a, {"-i", pfad_argument(info.pfad)});

  const bool verbindet = optionen.mitClips && clips_genutzt(info, e);
  if (verbindet) {
    verbinden(info, geschrieben, kann, q, optionen, a);
  } else {
    schlicht(info, geschrieben, kann, q, optionen, a);
  }

  // Chapters no longer fit a trimmed piece, a preview or a join.
  const bool ohne_kapitel = optionen.vorschau || optionen.dauer || verbindet;
  anhaengen(a, {"-map_metadata", "0", "-map_chapters", ohne_kapitel ? "-1" : "0",
                "-max_muxing_queue_size", "4096"});
  // The format is always named: the encode writes to a name ending in ".teil".
  if (geschrieben.behaelter == Behaelter::mp4) {
    // faststart moves the index to the front, so playback can begin before the whole file is
    // loaded.
    anhaengen(a, {"-movflags", "+faststart", "-f", "mp4"});
  } else {
    anhaengen(a, {"-f", "matroska"});
  }
  a.push_back(pfad_argument(zielpfad));
  return a;
}

std::vector<std::string> befehl_fuer_auftrag(const Info& info, const Einstellungen& e,
                                             const Kann& kann, float q, std::string_view zielpfad) {
  const Spanne spanne = schnitt_spanne(info, e);
  Befehlsoptionen o;
  // An uncut job leaves `dauer` without a value; setting it to the full length would drop the
  // chapters.
  if (spanne.geschnitten) {
    o.start = spanne.start;
    o.dauer = spanne.laenge;
  }
  o.mitClips = true;
  return befehl_bauen(info, e, kann, q, zielpfad, o);
}

}  // namespace zarvik
