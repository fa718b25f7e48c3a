#pragma once
// The connections of the loopback servers (the window's file server, the test host). A connection
// gets a thread only once it has sent a whole request head that shows the key; until then it waits
// in the antechamber (vorraum.h), so idle or slow connections of someone without the key hold no
// thread and a key holder's request is served at once. A keyed connection has time limits on every
// read and write and on each whole request, has each head read before the library reads it (so the
// library never sees Range: anfragekopf.h), and sends without waiting for the peer's delayed ACK.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvik {

// Limits of the connections.
inline constexpr std::size_t verbindungsfaeden_hoechstens = 256;
inline constexpr auto kopf_frist = std::chrono::seconds(10);     // connecting to a whole keyed head
inline constexpr auto anfrage_frist = std::chrono::seconds(10);  // a whole request, head and body
inline constexpr auto leerlauf_frist = std::chrono::seconds(5);  // waiting for the next request
inline constexpr auto lese_schreib_frist = std::chrono::seconds(5);  // one read or write
inline constexpr auto faden_frei_bis = std::chrono::seconds(2);      // an idle thread ends after it

// One thread per connection up to `hoechstens`; further connections wait for a free thread. Event
// streams and calls that wait for long background work each hold one, so a small fixed pool would
// stall the page.
class Verbindungsfaeden : public httplib::TaskQueue {
 public:
  explicit Verbindungsfaeden(std::size_t hoechstens) : hoechstens_(hoechstens) {}
  ~Verbindungsfaeden() override { shutdown(); }

  void enqueue(std::function<void()> verbindung) override;
  // Lets every connection run to its end, then joins the threads.
  void shutdown() override;

 private:
  void arbeiten();
  void beendete_einsammeln(std::unique_lock<std::mutex>& sperre);

  const std::size_t hoechstens_;
  std::mutex mutex_;
  std::condition_variable arbeit_da_;
  std::condition_variable faden_weg_;
  std::deque<std::function<void()>> schlange_;
  std::map<std::thread::id, std::thread> faeden_;
  std::vector<std::thread> beendet_;  // returned, not yet joined
  std::size_t frei_ = 0;
  bool ende_ = false;
};

class Schluesselserver : public httplib::Server {
 public:
  // Whether a request head shows the key; the routes check it again exactly.
  using Pfoertner = std::function<bool(const httplib::Request& kopf)>;

  // `abweisung`: the whole answer (status line, headers, body) to a head without the key.
  Schluesselserver(Pfoertner pfoertner, std::string abweisung);

  // Listens on 127.0.0.1 at `port` (0: any free port); the port, or -1.
  int binden(int port);

 private:
  class Annahme;

  bool process_and_close_socket(socket_t verbindung) override;
  // A keyed connection's requests, on a thread of its own.
  void bedienen(socket_t verbindung, std::string gelesen);

  Pfoertner pfoertner_;
  std::string abweisung_;
  Annahme* annahme_ = nullptr;  // while listening; only the accepting thread uses it
};

}  // namespace zarvik
