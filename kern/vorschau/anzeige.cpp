/*
 * Builds the ffmpeg arguments for one short piece of the source. Position matters: options ahead
 * of "-i" act on the input, later ones on the output, and the output name closes the list. The
 * number of chosen tracks steers the sound in two places that must agree: two or more are mixed
 * into the label "[ton]", which the later -map takes up, one is mapped directly, and none gives
 * "-an".
 */
#include "kern/vorschau/anzeige.h"

#include "kern/befehl/argumente.h"
#include "kern/befehl/bildfilter.h"
#include "kern/befehl/ton_plan.h"
#include "kern/text.h"

namespace zarvik {

std::vector<std::string> anzeige_befehl(const Info& info, const Einstellungen& e, const Kann& kann,
                                        double ab, double dauer, std::string_view ausgabe) {
  std::vector<std::string> a = {"-hide_banner",
                                "-nostdin",
                                "-y",
                                "-loglevel",
                                "error",
                                "-ss",
                                sekunden_argument(ab),
                                "-t",
                                sekunden_argument(dauer),
                                "-i",
                                pfad_argument(info.pfad)};
  const std::vector<Tonspur> spuren = spuren_waehlen(info.ton, e.ton.spuren);
  if (spuren.size() >= 2) {
    std::string graph;
    for (const Tonspur& spur : spuren) graph += "[0:a:" + ganzzahl_text(spur.nr) + "]";
    // normalize=0 stops amix from scaling the inputs down. Tracks 0 and 2 give
    // "[0:a:0][0:a:2]amix=inputs=2" and so on.
    graph +=
        "amix=inputs=" + ganzzahl_text(spuren.size()) + ":normalize=0:dropout_transition=0[ton]";
    anhaengen(a, {"-filter_complex", graph});
  }
  std::vector<std::string> filter = bildfilter(info, e, kann);
  // Comes last, to convert whatever the picture filters deliver; it also keeps -vf from being
  // empty when there are none.
  filter.emplace_back("format=yuv420p");
  anhaengen(a, {"-map", "0:" + ganzzahl_text(info.videoIndex), "-vf", zusammenfuegen(filter, ",")});
  if (kann.x264) {
    // A keyframe at least every 15 frames keeps jumps within the piece quick.
    anhaengen(a, {"-c:v", "libx264", "-preset", "veryfast", "-crf", "8", "-g", "15", "-pix_fmt",
                  "yuv420p"});
  } else {
    // Without a quality of its own the encoder's default blurs the comparison.
    anhaengen(a, {"-c:v", "mjpeg", "-q:v", "2"});
  }
  if (spuren.empty()) {
    a.emplace_back("-an");
  } else {
    const std::string quelle =
        spuren.size() == 1 ? "0:a:" + ganzzahl_text(spuren.front().nr) : "[ton]";
    anhaengen(a, {"-map", quelle, "-c:a", "aac", "-b:a", "320k"});
  }
  anhaengen(a, {"-movflags", "+faststart", "-f", "mp4", std::string(ausgabe)});
  return a;
}

}  // namespace zarvik
