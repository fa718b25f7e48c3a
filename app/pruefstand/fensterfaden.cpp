#include "app/pruefstand/fensterfaden.h"

namespace zarvik {

// The default context, because GIO watches the programs it starts (the default player) there.
Fensterfaden::Fensterfaden()
    : schleife_(g_main_loop_new(nullptr, FALSE)),
      haupt_(g_main_context_default()),
      faden_([this] { g_main_loop_run(schleife_); }) {}

Fensterfaden::~Fensterfaden() {
  // Quit from inside the loop, so a loop that has not started yet cannot miss it.
  haupt_.einreihen([this] { g_main_loop_quit(schleife_); });
  faden_.join();
  g_main_loop_unref(schleife_);
}

}  // namespace zarvik
