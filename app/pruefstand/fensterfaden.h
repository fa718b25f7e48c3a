#pragma once
// The test host's stand-in for the window thread: one thread that runs the GLib main loop, on
// which every call is handled in arrival order, as the window handles them.

#include <glib.h>

#include <functional>
#include <thread>

#include "app/src/hauptkontext.h"

namespace zarvik {

class Fensterfaden {
 public:
  Fensterfaden();
  Fensterfaden(const Fensterfaden&) = delete;
  Fensterfaden& operator=(const Fensterfaden&) = delete;
  // Ends the loop; work not yet run is dropped.
  ~Fensterfaden();

  void einreihen(std::function<void()> arbeit) { haupt_.einreihen(std::move(arbeit)); }

 private:
  GMainLoop* schleife_;
  Hauptkontext haupt_;
  std::thread faden_;
};

}  // namespace zarvik
