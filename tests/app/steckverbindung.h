#pragma once
// Plain TCP connections to a loopback server, as someone on the same machine without its key
// would hold them: idle, or sending a head that never ends.

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvik::test {

// One connection to 127.0.0.1, closed at the end.
class Steckverbindung {
 public:
  explicit Steckverbindung(int port);
  ~Steckverbindung();
  Steckverbindung(const Steckverbindung&) = delete;
  Steckverbindung& operator=(const Steckverbindung&) = delete;

  bool verbunden() const { return verbunden_; }
  int fd() const { return fd_; }
  bool senden(const std::string& text) const;
  // Everything that arrives within `sekunden`; stops early once the server closes its end.
  std::string lesen_bis_zu(int sekunden, bool* geschlossen = nullptr) const;
  // Whether the server has closed its end (or sent something) by now; does not wait.
  bool vom_server_beendet() const;

 private:
  int fd_;
  bool verbunden_ = false;
};

// `leer` connections that send nothing and `langsam` ones that send a request line and then one
// header line every 2 s, never the blank line that ends the head; closed at the end.
class Belagerung {
 public:
  Belagerung(int port, std::size_t leer, std::size_t langsam);
  ~Belagerung();
  Belagerung(const Belagerung&) = delete;
  Belagerung& operator=(const Belagerung&) = delete;

  std::size_t anzahl() const { return verbindungen_.size(); }
  bool alle_verbunden() const;
  // How many of them the server has closed.
  std::size_t beendete() const;

 private:
  std::vector<std::unique_ptr<Steckverbindung>> verbindungen_;
  std::size_t leer_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ende_ = false;
  std::thread tropfen_;
};

// What the process holds open (/proc/PID/fd) and its threads (/proc/PID/task).
std::size_t offene_dateien_von(pid_t pid);
std::size_t faeden_von(pid_t pid);

}  // namespace zarvik::test
