/*
 * Hands out the cached tools by value, so the caller uses its copy after the lock is released.
 */
#include "app/src/zustand.h"

#include "kern/texte.h"

namespace zarvik {

Ergebnis<Werkzeug> werkzeug_holen(Zustand& z) {
  std::optional<Werkzeug> kopie =
      z.werkzeug.mit([](const std::optional<Werkzeug>& w) { return w; });
  if (!kopie) return Fehler{text_waehlen(texte::ffmpeg_fehlt_noch)};
  return std::move(*kopie);
}

}  // namespace zarvik
