/*
 * Hands the download the folder "ffmpeg/bin" below the work folder and answers null on success;
 * without a work folder nothing is fetched and that error is the answer.
 */
#include "app/kommandos/ffmpeg_laden.h"

#include "app/kommandos/antwort_json.h"
#include "app/kommandos/ffmpeg_herunterladen.h"
#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"

namespace zarvik {

Rueckgabe ffmpeg_laden(Anwendung& app, const Parameter&) {
  const auto ordner = arbeitsordner();
  if (!ordner) return Fehler{ordner.fehler()};
  if (auto geladen = ffmpeg_herunterladen(app, ordner.wert() / "ffmpeg" / "bin"); !geladen)
    return Fehler{geladen.fehler()};
  return antwort_json_null();
}

}  // namespace zarvik
