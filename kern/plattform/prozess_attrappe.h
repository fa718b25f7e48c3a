#pragma once
// A scripted stand-in for a child process, for tests of the runner where a real tool cannot
// show the case: exact output pieces (odd chunk sizes), exit codes, a child that hangs until it
// is killed, a cancel that arrives while the child starts.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kern/plattform/prozess.h"

namespace zarvik::plattform {

struct Drehbuch {
  std::vector<std::string> aus;     // standard output, one piece per read
  std::vector<std::string> fehler;  // error output, one piece per read
  int code = 0;
  bool haengt = false;  // after its output it neither closes its pipes nor exits until killed
};

class AttrappenStarter final : public Starter {
 public:
  explicit AttrappenStarter(Drehbuch drehbuch) : drehbuch_(std::move(drehbuch)) {}

  Ergebnis<std::unique_ptr<Kind>> starten(const Befehl& befehl) override;

  std::optional<std::string> startfehler;  // when set, every start fails with this text
  std::function<void()> beim_start;        // runs inside each start, before it returns

  std::size_t starts() const;
  std::vector<Befehl> befehle() const;

 private:
  Drehbuch drehbuch_;
  mutable std::mutex sperre_;
  std::vector<Befehl> befehle_;
};

}  // namespace zarvik::plattform
