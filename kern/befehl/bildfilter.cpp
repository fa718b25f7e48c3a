/*
 * Builds the picture filter chain in a fixed order: deinterlacing, HDR to SDR, scaling, frame
 * rate. Each step is added only when the shared rules call for it, so an untouched picture gives
 * an empty list.
 */
#include "kern/befehl/bildfilter.h"

#include "kern/befehl/regeln.h"
#include "kern/zahlen.h"

namespace zarvik {

std::vector<std::string> bildfilter(const Info& info, const Einstellungen& e, const Kann& kann) {
  std::vector<std::string> filter;
  // An explicit setting, on or off, overrides what the analysis found.
  if (e.entflechten.value_or(info.interlaced)) filter.emplace_back("bwdif=mode=send_frame");
  if (hdr_wird_abgebildet(info, e, kann)) {
    filter.push_back(
        "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
        "zscale=t=bt709:m=bt709:r=tv,format=" +
        std::string(pixelformat(zehn_bit_entscheiden(info, e, kann))));
  }
  if (wird_verkleinert(info, e)) {
    const char* art = e.szenario == Szenario::retro ? "area" : "lanczos";
    // With -2 ffmpeg derives an even width that keeps the aspect ratio.
    filter.push_back("scale=-2:" + ganzzahl_text(ausgabe_aufloesung(info, e).hoehe) +
                     ":flags=" + art);
  }
  if (bildrate_gesenkt(info, e)) filter.push_back("fps=" + fps_text(ausgabe_fps(info, e)));
  return filter;
}

}  // namespace zarvik
