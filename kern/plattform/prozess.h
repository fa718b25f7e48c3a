#pragma once
// Child processes of the tools (ffmpeg, ffprobe, nvidia-smi), and the detached start of a player.
//
// Every child is started from an argument list, never through a shell, with standard input on
// /dev/null, at nice +10, in a process group of its own and with no descriptor of ours but the
// pipes it is given. A start failure is an error with the system's text; the exit is told apart
// from a death by signal.
//
// `Starter` is the seam for the runner of long jobs: `linux_starter()` starts real processes,
// the scripted stand-in in prozess_attrappe.h replays outputs for tests. The one-shot runs
// (`einmal_laufen`) always start real processes.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kern/ergebnis.h"

namespace zarvik::plattform {

// What becomes of the child's standard output or error output.
enum class Umleitung { verwerfen, rohr };

struct Startangaben {
  std::filesystem::path programm;  // a bare name is looked up on PATH
  std::vector<std::string> argumente;
  std::optional<std::filesystem::path> ordner;  // the child's current folder
  Umleitung aus = Umleitung::verwerfen;
  Umleitung fehler = Umleitung::verwerfen;
};

// The one way the core makes a child of a tool: no arguments yet, both outputs discarded.
Startangaben werkzeug_befehl(const std::filesystem::path& programm);

struct Ende {
  int code = 0;    // exit code when the child exited
  int signal = 0;  // the signal that ended it, else 0
  bool erfolgreich() const { return signal == 0 && code == 0; }
};

// The read end of one of the child's output pipes; destroying it closes the pipe.
class Rohr {
 public:
  virtual ~Rohr() = default;
  // Up to `platz` bytes into `ziel`; 0 at the end of the output and on a read error.
  virtual std::size_t lesen(char* ziel, std::size_t platz) = 0;
};

class Kind {
 public:
  virtual ~Kind() = default;
  // The pipes, each handed out once; null when that output is not a pipe.
  virtual std::unique_ptr<Rohr> aus_nehmen() = 0;
  virtual std::unique_ptr<Rohr> fehler_nehmen() = 0;
  // SIGKILL to the child and, until it has been reaped, to its process group, so that what it
  // started dies with it. May be called from any thread, also while another waits, and is
  // harmless once the child has ended: it never reaches a process that merely reuses an id.
  virtual void toeten() = 0;
  // Blocks until the child has ended and reaps it; later calls give the same end.
  virtual Ergebnis<Ende> warten() = 0;
};

class Starter {
 public:
  virtual ~Starter() = default;
  virtual Ergebnis<std::unique_ptr<Kind>> starten(const Startangaben& angaben) = 0;
};

// Starts real processes. Stateless; safe to use from several threads at once.
Starter& linux_starter();

struct Ausgang {
  Ende ende;
  std::string aus;       // standard output, when it was a pipe
  std::string fehler;    // error output, when it was a pipe
  bool zeit_um = false;  // killed because it ran past its time limit
};

// Runs the child to its end on the calling thread, collecting the piped outputs together
// (no reader thread, so neither pipe can fill up and stall it). At `frist` the child is killed.
// `gestartet` gets the child as soon as it runs, so that another thread can kill it; a killed
// child ends the run at once, also when a process it left behind still holds the pipes.
// Errors: the start or the wait failed, with the system's text.
Ergebnis<Ausgang> einmal_laufen(
    const Startangaben& angaben, std::chrono::milliseconds frist,
    const std::function<void(const std::shared_ptr<Kind>&)>& gestartet = {});

// Starts `programm` (a bare name is looked up on PATH) with `argumente` as a program that lives
// on its own, like the VLC player: in a session of its own, its standard streams on the null
// device, at normal priority, with no descriptor of ours, and never waited for: it is handed to
// the system at once, so nothing of it stays with this process. A failed start, the program's own
// exec included, gives the system's error text.
Ergebnis<void> abgeloest_starten(const std::filesystem::path& programm,
                                 const std::vector<std::string>& argumente);

// The system's description of an errno value, as a text and as an error.
std::string systemfehler_text(int nummer);
inline Fehler systemfehler(int nummer) {
  return Fehler{systemfehler_text(nummer)};
}

}  // namespace zarvik::plattform
