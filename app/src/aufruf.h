#pragma once
// One call of the page: the command name, its JSON parameters and the means to answer it once.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// A call as the window's page sends it through WebKit: one JSON text, [name, parameter JSON
// text]. None when the text is not such a pair or its parameters are no JSON; the window then
// rejects the message with `kaputter_aufruf_text`, so that the page's promise never waits for
// good.
struct Seitenaufruf {
  std::string name;
  Json parameter;
};
std::optional<Seitenaufruf> seitenaufruf_lesen(std::string_view text);
inline constexpr std::string_view kaputter_aufruf_text = "malformed call";

struct Aufruf {
  std::string name;
  Json parameter;
  Antwort antwort;
};

}  // namespace zarvik
