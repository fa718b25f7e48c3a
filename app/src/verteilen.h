#pragma once
// The command handler that the window and the test host share.

#include <span>
#include <string>
#include <string_view>

#include "app/src/aufruf.h"
#include "app/src/kommando.h"

namespace zarvik {

class Anwendung;
class Anmeldung;

// The entry whose name equals `name` byte for byte; names outside 6 to 13 bytes never match.
const Kommando* kommando_finden(std::span<const Kommando> tabelle, std::string_view name);

// Handles one call of the page with the command table that the caller hands over (the window and
// the test host: app/kommandos/tabelle.h). An unknown name is left to the caller: the call stays
// unanswered and the result is false; the caller answers it with `unbekanntes_kommando_text`. A
// known one is answered exactly once: an immediate command before this returns, a background
// command when its task ends.
bool aufruf_verteilen(Anwendung& app, std::span<const Kommando> tabelle, Aufruf& aufruf);

// The error text for a call whose name is in no table.
std::string unbekanntes_kommando_text(std::string_view name);

// Reads the parameters and runs the command; every failure, an escaping exception included,
// becomes the error text of the one answer. `anmeldung`: a cancellable job's registration.
Rueckgabe kommando_ausfuehren(Anwendung& app, const Kommando& kommando, const Json& parameter,
                              Anmeldung* anmeldung = nullptr);

}  // namespace zarvik
