#pragma once
// One entry of the command table and the arguments as a command reads them.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/src/aufruf.h"
#include "kern/lesen.h"

namespace zarvik {

class Anwendung;

// The shell's argument error: names the argument and the command, then the reader's message.
class ArgumentFehler : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string argument_fehler_text(std::string_view schluessel, std::string_view befehl,
                                 std::string_view meldung);

// The argument object of one call. Each argument is read by its key with a reader of kern/lesen.h;
// a command reads them in the order of the protocol table, so the first missing or malformed one
// ends the call before the command's own work starts.
class Argumente {
 public:
  Argumente(std::string_view befehl, const Json& werte) : befehl_(befehl), werte_(werte) {}

  template <class Leser>
  std::invoke_result_t<Leser, const Json&> lesen(std::string_view schluessel, Leser leser) const {
    try {
      return leser(wert(schluessel));
    } catch (const LeseFehler& f) {
      throw ArgumentFehler(argument_fehler_text(schluessel, befehl_, f.what()));
    }
  }

  // For the optional kinds: absence and null both give none.
  template <class Leser>
  std::optional<std::invoke_result_t<Leser, const Json&>> optional(std::string_view schluessel,
                                                                   Leser leser) const {
    if (!vorhanden(schluessel)) return std::nullopt;
    return lesen(schluessel, [&](const Json& w) { return lesen::optional(w, leser); });
  }

 private:
  // The value under the key; throws LeseFehler when the key is missing.
  const Json& wert(std::string_view schluessel) const;
  bool vorhanden(std::string_view schluessel) const;

  std::string_view befehl_;
  const Json& werte_;
};

enum class Lauf {
  sofort,       // runs to its end on the window thread inside the handler
  hintergrund,  // runs as a task of the pool and answers when it ends
};

struct Befehl {
  std::string_view name;
  Lauf lauf;
  Rueckgabe (*ausfuehren)(Anwendung& app, const Argumente& argumente);
};

}  // namespace zarvik
