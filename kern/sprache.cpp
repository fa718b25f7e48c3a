#include "kern/sprache.h"

#include <atomic>

namespace zarvik {

namespace {

// A single flag with no ordering relation to other data, so relaxed loads and stores are enough.
std::atomic<bool> englisch{false};

}  // namespace

void englisch_setzen(bool wert) {
  englisch.store(wert, std::memory_order_relaxed);
}

bool ist_englisch() {
  return englisch.load(std::memory_order_relaxed);
}

std::string text_waehlen(std::string_view deutsch, std::string_view english) {
  return std::string(ist_englisch() ? english : deutsch);
}

}  // namespace zarvik
