#pragma once
// The pool that runs the background commands: it grows by one thread whenever a task finds no
// idle one, so many still frames and analyses run beside an encode, and it keeps its threads for
// later tasks. Every task counts until it has returned; the exit waits for that count to reach 0.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvik {

class Hintergrund {
 public:
  Hintergrund() = default;
  Hintergrund(const Hintergrund&) = delete;
  Hintergrund& operator=(const Hintergrund&) = delete;
  // Lets every task run to its end, then joins the threads.
  ~Hintergrund();

  // Runs the task on a pool thread. Throws std::system_error when no thread can run it.
  void starten(std::function<void()> aufgabe);

  // Returns once no task is queued or running.
  void abwarten();

 private:
  void arbeiten();

  std::mutex mutex_;
  std::condition_variable arbeit_da_;
  std::condition_variable alles_fertig_;
  std::deque<std::function<void()>> schlange_;
  std::vector<std::thread> faeden_;
  std::size_t frei_ = 0;   // threads waiting for a task
  std::size_t offen_ = 0;  // tasks queued or running
  bool ende_ = false;
};

}  // namespace zarvik
