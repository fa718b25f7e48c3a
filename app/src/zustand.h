#pragma once
// The application state that lives as long as the process and that every command shares.

#include <mutex>
#include <optional>

#include "kern/antworten.h"
#include "kern/ergebnis.h"

namespace zarvik {

// A value behind its own mutex. The lock is held only for the one short step that `mit` runs:
// a look-up and copy, a replacement, an insert, a removal or one pass; never while waiting.
template <class T>
class Geschuetzt {
 public:
  template <class F>
  decltype(auto) mit(F&& schritt) {
    std::lock_guard sperre(mutex_);
    return std::forward<F>(schritt)(wert_);
  }

 private:
  std::mutex mutex_;
  T wert_{};
};

// The jobs that can be cancelled right now. The map of job handles by the page's job id joins this
// record together with the job handle. The window's cancel pass sets `fenster_zerstoert` under the
// same lock as it cancels, so a job that registers afterwards sees it and is cancelled at once
// instead of outliving the window.
struct Laeufe {
  bool fenster_zerstoert = false;
};

// The two fields are never locked together.
struct Zustand {
  Geschuetzt<std::optional<Werkzeug>> werkzeug;  // written only by `umgebung`
  Geschuetzt<Laeufe> laeufe;
};

// A full copy of the cached tools, or "ffmpeg fehlt noch." in the language of the moment.
Ergebnis<Werkzeug> werkzeug_holen(Zustand& z);

}  // namespace zarvik
