#include "app/src/aufruf.h"

#include <utility>

namespace zarvik {

Antwort::Antwort(Ziel ziel) : ziel_(std::move(ziel)) {}

Antwort::Antwort(Antwort&& andere) noexcept : ziel_(std::exchange(andere.ziel_, nullptr)) {}

Antwort& Antwort::operator=(Antwort&& andere) noexcept {
  if (this != &andere) {
    geben(Fehler{"the call was replaced before it was answered"});
    ziel_ = std::exchange(andere.ziel_, nullptr);
  }
  return *this;
}

Antwort::~Antwort() {
  try {
    geben(Fehler{"the command ended without an answer"});
  } catch (...) {
    // A destructor must not throw; the answer's way out is gone then anyway.
  }
}

void Antwort::geben(Rueckgabe rueckgabe) {
  if (!ziel_) return;
  Ziel ziel = std::exchange(ziel_, nullptr);
  ziel(std::move(rueckgabe));
}

}  // namespace zarvik
