#pragma once
// One call of the page: the command name, its JSON parameters and the means to answer it once.

#include <functional>
#include <string>

#include "kern/ergebnis.h"
#include "kern/lesen.h"

namespace zarvik {

// What a call is answered with: the reply's JSON text, or the error text that rejects it.
using Rueckgabe = Ergebnis<std::string>;

// Answers one call exactly once, from whichever thread holds it. Later answers are dropped; an
// Antwort that goes away unanswered answers with an error, so no call of the page is left hanging.
class Antwort {
 public:
  using Ziel = std::function<void(Rueckgabe)>;

  explicit Antwort(Ziel ziel);
  Antwort(Antwort&& andere) noexcept;
  Antwort& operator=(Antwort&& andere) noexcept;
  Antwort(const Antwort&) = delete;
  Antwort& operator=(const Antwort&) = delete;
  ~Antwort();

  void geben(Rueckgabe rueckgabe);

 private:
  Ziel ziel_;
};

struct Aufruf {
  std::string name;
  Json parameter;
  Antwort antwort;
};

}  // namespace zarvik
