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
class Anmeldung;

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
  Argumente(std::string_view befehl, const Json& werte, Anmeldung* anmeldung = nullptr)
      : befehl_(befehl), werte_(werte), anmeldung_(anmeldung) {}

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

  // A cancellable command's registration under its `id`, made by the command handler before the
  // call left the thread that cancels. Throws std::logic_error when there is none.
  Anmeldung& anmeldung() const;

 private:
  // The value under the key; throws LeseFehler when the key is missing.
  const Json& wert(std::string_view schluessel) const;
  bool vorhanden(std::string_view schluessel) const;

  std::string_view befehl_;
  const Json& werte_;
  Anmeldung* anmeldung_;
};

enum class Lauf {
  sofort,       // runs to its end on the window thread inside the handler
  hintergrund,  // runs as a task of the pool and answers when it ends
  // A background command that cancelling reaches: registered under its `id` in call order on
  // the handler's thread, where `abbrechen` runs, before it goes to the pool, so a cancel sent
  // right after the call always finds it.
  abbrechbar,
};

struct Befehl {
  std::string_view name;
  Lauf lauf;
  Rueckgabe (*ausfuehren)(Anwendung& app, const Argumente& argumente);
};

}  // namespace zarvik
