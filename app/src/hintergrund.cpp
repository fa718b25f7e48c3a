#include "app/src/hintergrund.h"

#include <system_error>
#include <utility>

namespace zarvik {

Hintergrund::~Hintergrund() {
  {
    std::lock_guard sperre(mutex_);
    ende_ = true;
  }
  arbeit_da_.notify_all();
  for (std::thread& faden : faeden_) faden.join();
}

void Hintergrund::starten(std::function<void()> aufgabe) {
  std::lock_guard sperre(mutex_);
  if (schlange_.size() >= frei_) {
    try {
      faeden_.emplace_back([this] { arbeiten(); });
    } catch (const std::system_error&) {
      // A busy thread takes the task when it is done; with none at all, nothing ever would.
      if (faeden_.empty()) throw;
    }
  }
  schlange_.push_back(std::move(aufgabe));
  ++offen_;
  arbeit_da_.notify_one();
}

void Hintergrund::abwarten() {
  std::unique_lock sperre(mutex_);
  alles_fertig_.wait(sperre, [this] { return offen_ == 0; });
}

void Hintergrund::arbeiten() {
  std::unique_lock sperre(mutex_);
  for (;;) {
    ++frei_;
    arbeit_da_.wait(sperre, [this] { return ende_ || !schlange_.empty(); });
    --frei_;
    if (schlange_.empty()) return;  // ende_ and nothing left
    std::function<void()> aufgabe = std::move(schlange_.front());
    schlange_.pop_front();
    sperre.unlock();
    try {
      aufgabe();
    } catch (...) {
      // Tasks answer their own failures; a stray exception must not end the pool thread.
    }
    aufgabe = nullptr;  // its captures go before the task counts as done
    sperre.lock();
    if (--offen_ == 0) alles_fertig_.notify_all();
  }
}

}  // namespace zarvik
