/*
 * Downloads ffmpeg into `ffmpeg/bin` below the work folder and answers null, or passes on the
 * error of the step that failed.
 */
#include "app/src/ffmpeg_laden.h"

#include "app/src/antwort_json.h"
#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"
#include "app/src/ffmpeg_herunterladen.h"

namespace zarvik {

Rueckgabe ffmpeg_laden(Anwendung& app, const Argumente&) {
  const auto ordner = arbeitsordner();
  if (!ordner) return Fehler{ordner.fehler()};
  if (auto geladen = ffmpeg_herunterladen(app, ordner.wert() / "ffmpeg" / "bin"); !geladen)
    return Fehler{geladen.fehler()};
  return antwort_json_null();
}

}  // namespace zarvik
