/*
 * Parses a page's call and delivers its answer at most once. `ziel_` being set means the answer is
 * still owed; giving it, or moving the object away, empties it, and the destructor and move
 * assignment settle what is still open with an error.
 */
#include "app/src/aufruf.h"

#include <utility>

namespace zarvik {

Antwort::Antwort(Ziel ziel) : ziel_(std::move(ziel)) {}

// A moved-from std::function has an unspecified value, so the exchange empties it explicitly;
// otherwise the source's destructor might answer too.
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

std::optional<Seitenaufruf> seitenaufruf_lesen(std::string_view text) {
  // Exceptions are off: broken JSON yields a discarded value, which is no array and fails the next
  // test.
  const Json teile = Json::parse(text, nullptr, false);
  if (!teile.is_array() || teile.size() != 2 || !teile[0].is_string() || !teile[1].is_string())
    return std::nullopt;
  Seitenaufruf aufruf{teile[0].get<std::string>(),
                      Json::parse(teile[1].get<std::string>(), nullptr, false)};
  if (aufruf.parameter.is_discarded()) return std::nullopt;
  return aufruf;
}

void Antwort::geben(Rueckgabe rueckgabe) {
  if (!ziel_) return;
  // Emptied before the call, so a nested `geben` finds nothing left to answer.
  Ziel ziel = std::exchange(ziel_, nullptr);
  ziel(std::move(rueckgabe));
}

}  // namespace zarvik
