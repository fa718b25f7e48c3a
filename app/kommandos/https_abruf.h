#pragma once
// One HTTPS GET with libcurl, the body handed piece by piece to a receiver as it arrives.
// HTTPS only, also for every redirect (at most 5); the server is checked against the system's
// certificate authorities or, when one is given, against that file alone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/ladequelle.h"
#include "kern/ergebnis.h"

namespace zarvik {

class Empfaenger {
 public:
  virtual ~Empfaenger() = default;
  // The final answer's body begins; `gesamt` is the length it announced, 0 when unknown.
  virtual Ergebnis<void> beginnen(std::uint64_t gesamt) = 0;
  virtual Ergebnis<void> aufnehmen(std::string_view stueck) = 0;
};

struct Abruf {
  std::string adresse;
  std::optional<std::filesystem::path> ca;  // none: the system's certificate authorities
  // Asked about once a second while the fetch runs; false ends it as a failed read.
  std::function<bool()> weiter = [] { return true; };
  Stillstand stillstand = {};
};

// Where a fetch failed.
enum class Abrufstelle {
  anfrage,     // before the body: no connection, certificate, redirects, a status of 400 or more
  koerper,     // while the body was read
  empfaenger,  // the receiver refused a piece: `text` is its own
  stillstand,  // too few bytes for too long, before or in the body: `text` says so
};

struct Abruffehler {
  Abrufstelle stelle;
  std::string text;  // libcurl's description, or the receiver's text
};

// Runs the fetch to its end on the calling thread. An exception of the receiver passes through.
std::optional<Abruffehler> https_abrufen(const Abruf& abruf, Empfaenger& empfaenger);

// The announced length in one header line: the value of "Content-Length" (the name in any
// case) as an unsigned decimal, an optional "+" allowed; 0 when it is no such number. None when
// the line is another header.
std::optional<std::uint64_t> angekuendigte_laenge(std::string_view kopfzeile);

}  // namespace zarvik
