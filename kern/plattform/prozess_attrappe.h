#pragma once
// A scripted stand-in for a child process, for tests of the runner where a real tool cannot
// show the case: exact output pieces (odd chunk sizes), exit codes, a child that hangs until it
// is killed, a cancel that arrives while the child starts or while the runner waits.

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
  bool rohre_haengen = false;   // after its pieces the pipes stay open until it is killed
  bool prozess_haengt = false;  // it does not exit until it is killed
};

class AttrappenStarter final : public Starter {
 public:
  explicit AttrappenStarter(Drehbuch drehbuch) : drehbuch_(std::move(drehbuch)) {}

  Ergebnis<std::unique_ptr<Kind>> starten(const Startangaben& angaben) override;

  std::optional<std::string> startfehler;  // when set, every start fails with this text
  std::function<void()> beim_start;        // runs inside each start, before it returns
  std::function<void()> beim_warten;       // runs when someone begins to wait for a child

  std::size_t starts() const;
  std::vector<Startangaben> angaben() const;

 private:
  Drehbuch drehbuch_;
  mutable std::mutex sperre_;
  std::vector<Startangaben> angaben_;
};

}  // namespace zarvik::plattform
