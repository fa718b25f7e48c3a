#pragma once
// The test host's connections: a bounded set of threads that end when idle, and a server whose
// connections have time limits on every read and write and on each whole request, and send
// without waiting for the peer's delayed ACK.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvik {

// Limits of the test host's connections.
inline constexpr std::size_t verbindungsfaeden_hoechstens = 256;
inline constexpr std::size_t koerper_hoechstens = 4 * 1024 * 1024;  // bytes of a request body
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

class Pruefserver : public httplib::Server {
 public:
  Pruefserver();

  // Listens on 127.0.0.1 at `port` (0: any free port); the port, or -1.
  int binden(int port);

 private:
  bool process_and_close_socket(socket_t verbindung) override;
};

}  // namespace zarvik
