#pragma once
// Where a loopback server's new connections wait until they have sent a whole request head: one
// thread watches all of them, so a connection that is idle or trickles its head holds no thread
// of the server. A head that shows the key is handed on with what was read; any other gets the
// refusal and is closed, as is a connection whose head is not whole within its time limit.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvik {

class Vorraum {
 public:
  struct Regeln {
    // Whether the head shows the key; the server's routes check it again exactly.
    std::function<bool(const httplib::Request&)> pfoertner;
    std::string abweisung;            // the whole answer to a head without the key
    std::chrono::milliseconds frist;  // from connecting to a whole head
    std::size_t hoechstens;           // waiting connections; beyond it the oldest is closed
  };
  // Takes over a connection whose head showed the key, with everything read from it so far.
  using Weiter = std::function<void(int fd, std::string gelesen)>;

  Vorraum(Regeln regeln, Weiter weiter);
  // Closes every connection still waiting.
  ~Vorraum();
  Vorraum(const Vorraum&) = delete;
  Vorraum& operator=(const Vorraum&) = delete;

  // From any thread; the connection is the room's from now on.
  void aufnehmen(int fd);

 private:
  struct Wartend;
  void laufen();
  void wecken() const;

  Regeln regeln_;
  Weiter weiter_;
  int wecker_ = -1;  // an eventfd: new connections or the end
  std::mutex mutex_;
  std::vector<int> neu_;
  bool ende_ = false;
  std::thread faden_;
};

}  // namespace zarvik
