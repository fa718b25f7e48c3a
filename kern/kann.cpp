/*
 * Writes Kann as one JSON object, naming each field by hand instead of using a table, so a member
 * added to the struct stays out of the output until it gets its own line.
 */
#include "kern/kann.h"

#include "kern/schreiben.h"

namespace zarvik {

void schreiben(Schreiber& s, const Kann& w) {
  s.objekt_auf();
  s.feld("av1Nvenc", w.av1Nvenc);
  s.feld("hevcNvenc", w.hevcNvenc);
  s.feld("h264Nvenc", w.h264Nvenc);
  s.feld("nvenc10bit", w.nvenc10bit);
  s.feld("av1NvencBframes", w.av1NvencBframes);
  s.feld("svtav1", w.svtav1);
  s.feld("x265", w.x265);
  s.feld("x264", w.x264);
  s.feld("vmaf", w.vmaf);
  s.feld("zscale", w.zscale);
  s.feld("grafikkarte", w.grafikkarte);
  s.objekt_zu();
}

std::string json_text(const Kann& w) {
  return als_json_text(w);
}

}  // namespace zarvik
