#pragma once
// Work that needs a large stack: run on a thread of its own, waited for at once.

#include <cstddef>
#include <functional>

#include "kern/ergebnis.h"

namespace zarvik {

inline constexpr std::size_t grosser_stapel = std::size_t{8} << 20;

// Runs `arbeit` on a new thread with an 8 MiB stack and waits for it; an exception of `arbeit`
// comes back out of this call. The error is the system's text when the thread cannot be created.
Ergebnis<void> mit_grossem_stapel(const std::function<void()>& arbeit);

}  // namespace zarvik
