#include "app/src/hintergrund.h"

#include <system_error>
#include <utility>

namespace zarvik {

Hintergrund::~Hintergrund() {
  std::unique_lock sperre(mutex_);
  ende_ = true;
  arbeit_da_.notify_all();
  faden_weg_.wait(sperre, [this] { return faeden_.empty(); });
  beendete_einsammeln(sperre);
}

void Hintergrund::starten(std::function<void()> aufgabe) {
  std::unique_lock sperre(mutex_);
  beendete_einsammeln(sperre);
  if (schlange_.size() >= frei_) {
    try {
      std::thread faden([this] { arbeiten(); });
      const auto id = faden.get_id();
      faeden_.emplace(id, std::move(faden));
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

std::size_t Hintergrund::faeden() {
  std::lock_guard sperre(mutex_);
  return faeden_.size();
}

void Hintergrund::beendete_einsammeln(std::unique_lock<std::mutex>& sperre) {
  std::vector<std::thread> fertig;
  fertig.swap(beendet_);
  sperre.unlock();
  for (std::thread& faden : fertig) faden.join();
  sperre.lock();
}

void Hintergrund::arbeiten() {
  std::unique_lock sperre(mutex_);
  for (;;) {
    ++frei_;
    const bool arbeit =
        arbeit_da_.wait_for(sperre, frei_bis_, [this] { return ende_ || !schlange_.empty(); });
    --frei_;
    // Idle for long enough, or the end with nothing left.
    if (!arbeit || schlange_.empty()) break;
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
  // The thread object waits among the returned ones until the next task or the end joins it.
  const auto eigener = faeden_.find(std::this_thread::get_id());
  beendet_.push_back(std::move(eigener->second));
  faeden_.erase(eigener);
  faden_weg_.notify_all();
}

}  // namespace zarvik
