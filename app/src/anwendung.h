#pragma once
// The running application as the commands see it: the start arguments, the shared state, the way
// out for events, the pool of the background commands and where the ffmpeg download comes from.

#include <functional>
#include <string>
#include <vector>

#include "app/src/hintergrund.h"
#include "app/src/ladequelle.h"
#include "app/src/zustand.h"
#include "kern/lauf/einmal.h"

namespace zarvik {

class Anwendung {
 public:
  // Hands one event (name, JSON payload) to the page; callable from any thread, and keeps the
  // order of the calls of each thread.
  using Ereignisweg = std::function<void(const std::string& name, const std::string& nutzlast)>;

  Anwendung(std::vector<std::string> argumente, Ereignisweg ereignisweg)
      : argumente_(std::move(argumente)), ereignisweg_(std::move(ereignisweg)) {}

  // The process's arguments, the program's own path first.
  const std::vector<std::string>& argumente() const { return argumente_; }
  Zustand& zustand() { return zustand_; }
  Hintergrund& hintergrund() { return hintergrund_; }
  const Ladequelle& ladequelle() const { return ladequelle_; }
  // Before the first call only; the test host points the download at a local server.
  void ladequelle_setzen(Ladequelle quelle) { ladequelle_ = std::move(quelle); }
  // The time limits of the one-shot runs; tests shorten them before the first call.
  Fristen& fristen() { return fristen_; }
  void ereignis_weitergeben(const std::string& name, const std::string& nutzlast) const {
    ereignisweg_(name, nutzlast);
  }

 private:
  std::vector<std::string> argumente_;
  Ereignisweg ereignisweg_;
  Ladequelle ladequelle_;
  Zustand zustand_;
  Fristen fristen_;
  Hintergrund hintergrund_;  // last, so its tasks end while everything they use is still there
};

}  // namespace zarvik
