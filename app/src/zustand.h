#pragma once
// The application state that lives as long as the process and that every command shares.

#include <mutex>
#include <optional>

#include "kern/antworten.h"
#include "kern/ergebnis.h"
#include "kern/lauf/laeufe.h"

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

// The two fields are never locked together.
struct Zustand {
  Geschuetzt<std::optional<Werkzeug>> werkzeug;  // written only by `umgebung`
  Laeufe laeufe;  // the jobs that can be cancelled now, behind its own lock
};

// A full copy of the cached tools, or "ffmpeg fehlt noch." in the language of the moment.
Ergebnis<Werkzeug> werkzeug_holen(Zustand& z);

}  // namespace zarvik
