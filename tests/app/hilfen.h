#pragma once
// Test helpers: temporary folders, environment changes and child processes of the built programs.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kern/lesen.h"
#include "tests/hilfen/dateien.h"

namespace zarvik::test {

// A fresh folder below the build folder, removed at the end.
class Ordner {
 public:
  Ordner();
  ~Ordner();
  Ordner(const Ordner&) = delete;
  Ordner& operator=(const Ordner&) = delete;
  const std::filesystem::path& pfad() const { return pfad_; }
  std::filesystem::path operator/(const std::filesystem::path& teil) const { return pfad_ / teil; }

 private:
  std::filesystem::path pfad_;
};

// Sets (or with nullopt removes) an environment variable for the life of the object.
class Umgebungswert {
 public:
  Umgebungswert(std::string name, std::optional<std::string> wert);
  ~Umgebungswert();
  Umgebungswert(const Umgebungswert&) = delete;
  Umgebungswert& operator=(const Umgebungswert&) = delete;

 private:
  std::string name_;
  std::optional<std::string> vorher_;
};

// Shell lines with which a stand-in program notes its arguments, one a line, and then what the
// command `dazu` prints, in the file `datei` (a shell word, so it may hold "$$"). The file
// appears whole: it is written under another name and then moved.
std::string argumente_notieren(const std::string& datei, const std::string& dazu = "");

// Waits until the file exists and is complete (scripts write it under another name and move it),
// at most about 20 seconds.
bool warten_auf_datei(const std::filesystem::path& pfad);

std::filesystem::path programm(const std::string& name);  // a program of the build

// Installs the build as `cmake --install` does, under the prefix /usr into `ziel` (as DESTDIR, so
// the tree is ziel/usr): empty when done, else the exit code and what the install printed.
std::string installieren(const std::filesystem::path& ziel);

// A child process with its standard output on a pipe; killed when still running at the end.
class Kind {
 public:
  // `umgebung`: changes to the current environment; an empty value removes the variable.
  // With `fehler_auch`, standard error goes to the same pipe.
  Kind(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
       const std::map<std::string, std::string>& umgebung = {}, bool fehler_auch = false);
  ~Kind();
  Kind(const Kind&) = delete;
  Kind& operator=(const Kind&) = delete;

  // One line of standard output, without its line break; none at its end.
  std::optional<std::string> zeile();
  // Waits for the end (at most about 60 seconds, then kills) and returns the exit code, or -1
  // after a signal.
  int warten();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int aus_ = -1;
  std::string gelesen_;
  std::optional<int> code_;
};

// A port that was free a moment ago.
int freier_port();

// A processor job's settings as the page sends them, with the page's values for a new job (the
// record of pruefung::einstellungen(Codec::av1, Geraet::cpu)).
Json neue_einstellungen_json();

// A job's settings as the page sends them: a quick processor encode with the fixed quality 30,
// every sound track kept, written into `ordner`.
Json einstellungen_json(const std::string& codec, const std::string& behaelter,
                        const std::filesystem::path& ordner);

}  // namespace zarvik::test
