#pragma once
// The command table and the command handler that the window and the test host share.

#include <span>
#include <string>
#include <string_view>

#include "app/src/aufruf.h"
#include "app/src/befehl.h"

namespace zarvik {

class Anwendung;
class Anmeldung;

// The commands built so far, each with its place in the protocol.
std::span<const Befehl> befehle();

// The entry whose name equals `name` byte for byte; names outside 6 to 13 bytes never match.
const Befehl* befehl_finden(std::span<const Befehl> tabelle, std::string_view name);

// Handles one call of the page. An unknown name is left to the caller: the call stays unanswered
// and the result is false; the caller answers it with `unbekannter_befehl_text`. A known one is
// answered exactly once: an immediate command before this returns, a background command when its
// task ends.
bool aufruf_verteilen(Anwendung& app, Aufruf& aufruf);
bool aufruf_verteilen(Anwendung& app, std::span<const Befehl> tabelle, Aufruf& aufruf);

// The error text for a call whose name is in no table.
std::string unbekannter_befehl_text(std::string_view name);

// Reads the arguments and runs the command; every failure, an escaping exception included,
// becomes the error text of the one answer. `anmeldung`: a cancellable job's registration.
Rueckgabe befehl_ausfuehren(Anwendung& app, const Befehl& befehl, const Json& argumente,
                            Anmeldung* anmeldung = nullptr);

}  // namespace zarvik
