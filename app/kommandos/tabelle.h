#pragma once
// The command table: every command of the page protocol, with how it runs. What stands above the
// frame (the window, the test host) hands it to the dispatcher (app/src/verteilen.h).

#include <span>

#include "app/src/kommando.h"

namespace zarvik {

std::span<const Kommando> kommandos();

}  // namespace zarvik
