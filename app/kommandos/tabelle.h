#pragma once
// The command table: every command of the page protocol built so far, with how it runs.

#include <span>

#include "app/src/kommando.h"

namespace zarvik {

std::span<const Kommando> kommandos();

}  // namespace zarvik
