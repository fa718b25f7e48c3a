#pragma once
// A command of the page protocol: its entry in the command table, and the parameters of one call
// as the command reads them.

#include <cstddef>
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

// The shell's error for a missing or malformed parameter: names the parameter and the command,
// then the reader's message.
class ParameterFehler : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string parameter_fehler_text(std::string_view schluessel, std::string_view kommando,
                                  std::string_view grund);

// The parameter object of one call. Each parameter is read by its key with a reader of
// kern/lesen.h; a command reads them in the order of the protocol table, so the first missing or
// malformed one ends the call before the command's own work starts.
class Parameter {
 public:
  Parameter(std::string_view kommando, const Json& werte, Anmeldung* anmeldung = nullptr)
      : kommando_(kommando), werte_(werte), anmeldung_(anmeldung) {}

  template <class Leser>
  std::invoke_result_t<Leser, const Json&> lesen(std::string_view schluessel, Leser leser) const {
    try {
      return leser(wert(schluessel));
    } catch (const LeseFehler& f) {
      throw ParameterFehler(parameter_fehler_text(schluessel, kommando_, f.what()));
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

  std::string_view kommando_;
  const Json& werte_;
  Anmeldung* anmeldung_;
};

enum class Ausfuehrung {
  sofort,       // runs to its end on the window thread inside the handler
  hintergrund,  // runs as a task of the pool and answers when it ends
  // A background command that cancelling reaches: registered under its `id` in call order on
  // the handler's thread, where `abbrechen` runs, before it goes to the pool, so a cancel sent
  // right after the call always finds it.
  abbrechbar,
};

// The protocol's names are 6 to 13 bytes long (`planen` to `ton_vorschlag`). The dispatcher
// refuses every other length before it compares a byte, so no name from the page, however long,
// is ever compared against the table, and a table entry outside the range can never be reached.
inline constexpr std::size_t kuerzester_name = 6;
inline constexpr std::size_t laengster_name = 13;

constexpr bool name_laenge_erlaubt(std::string_view name) {
  return name.size() >= kuerzester_name && name.size() <= laengster_name;
}

struct Kommando {
  std::string_view name;
  Ausfuehrung ausfuehrung;
  Rueckgabe (*ausfuehren)(Anwendung& app, const Parameter& parameter);
};

}  // namespace zarvik
