#pragma once
// The pool that runs the background commands: it grows by one thread whenever a task finds no
// idle one, so many still frames and analyses run beside an encode, and a thread that has found
// no task for a while ends, so a burst of calls leaves no crowd of idle threads behind. Every
// task counts until it has returned; the exit waits for that count to reach 0.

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

// How long an idle pool thread waits for a task before it ends.
inline constexpr auto hintergrund_frei_bis = std::chrono::seconds(2);

class Hintergrund {
 public:
  explicit Hintergrund(std::chrono::milliseconds frei_bis = hintergrund_frei_bis)
      : frei_bis_(frei_bis) {}
  Hintergrund(const Hintergrund&) = delete;
  Hintergrund& operator=(const Hintergrund&) = delete;
  // Lets every task run to its end, then joins the threads.
  ~Hintergrund();

  // Runs the task on a pool thread. Throws std::system_error when no thread can run it.
  void starten(std::function<void()> aufgabe);

  // Returns once no task is queued or running.
  void abwarten();

  // The pool's threads that have not ended yet.
  std::size_t faeden();

 private:
  void arbeiten();
  void beendete_einsammeln(std::unique_lock<std::mutex>& sperre);

  const std::chrono::milliseconds frei_bis_;
  std::mutex mutex_;
  std::condition_variable arbeit_da_;
  std::condition_variable alles_fertig_;
  std::condition_variable faden_weg_;
  std::deque<std::function<void()>> schlange_;
  std::map<std::thread::id, std::thread> faeden_;
  std::vector<std::thread> beendet_;  // returned, not yet joined
  std::size_t frei_ = 0;              // threads waiting for a task
  std::size_t offen_ = 0;             // tasks queued or running
  bool ende_ = false;
};

}  // namespace zarvik
