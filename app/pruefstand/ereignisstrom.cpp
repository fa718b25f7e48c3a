/*
 * Turns events into Server-Sent Events blocks and hands them to every connected stream. senden
 * builds a block once, appends it to the queue of each Abo and wakes the waiting threads; each of
 * them takes its own queue in warten. One mutex guards the counters, the list, the queues and the
 * closing flag.
 */
#include "app/pruefstand/ereignisstrom.h"

#include <chrono>
#include <string_view>

#include "kern/lesen.h"

namespace zarvik {

namespace {

constexpr auto lebenszeichen_nach = std::chrono::seconds(15);

}  // namespace

std::string ereignis_block(const std::string& name, const std::string& nutzlast,
                           std::uint64_t zaehler) {
  std::string block = "id: " + std::to_string(zaehler) + "\nevent: " + name + "\n";
  // The payload "a\nb" becomes two data lines, which the receiver joins with a line break again.
  // An empty payload still yields one empty data line.
  std::string_view rest = nutzlast;
  for (;;) {
    const std::size_t ende = rest.find('\n');
    block += "data: ";
    block += rest.substr(0, ende);
    block += '\n';
    if (ende == std::string_view::npos) break;
    rest.remove_prefix(ende + 1);
  }
  return block + "\n";
}

void Ereignisstrom::senden(const std::string& name, const std::string& nutzlast) {
  {
    std::lock_guard sperre(mutex_);
    // A new name starts at 0, so its first event gets id 1. Counting and queueing under one lock
    // keeps the ids ascending in each stream.
    const std::string block = ereignis_block(name, nutzlast, ++zaehler_[name]);
    for (const auto& abo : abos_) abo->bloecke.push_back(block);
  }
  neu_.notify_all();
}

std::string Ereignisstrom::zaehlerstand() {
  std::lock_guard sperre(mutex_);
  return zaehlerstand_gesperrt();
}

// The caller must hold mutex_, which a thread cannot lock a second time.
std::string Ereignisstrom::zaehlerstand_gesperrt() const {
  Json stand = Json::object();
  for (const auto& [name, zahl] : zaehler_) stand[name] = zahl;
  return stand.dump();
}

std::shared_ptr<Ereignisstrom::Abo> Ereignisstrom::abonnieren() {
  auto abo = std::make_shared<Abo>();
  std::lock_guard sperre(mutex_);
  // Taken under the same lock as the entry in the list: an event is either in these counts or
  // arrives later as a block, never both.
  abo->bloecke.push_back("data: " + zaehlerstand_gesperrt() + "\n\n");
  abos_.push_back(abo);
  return abo;
}

void Ereignisstrom::abbestellen(const std::shared_ptr<Abo>& abo) {
  std::lock_guard sperre(mutex_);
  abos_.remove(abo);
}

std::string Ereignisstrom::warten(Abo& abo) {
  std::unique_lock sperre(mutex_);
  neu_.wait_for(sperre, lebenszeichen_nach, [&] { return zu_ || !abo.bloecke.empty(); });
  // What is queued goes out before the end is reported, even after closing.
  if (abo.bloecke.empty()) return zu_ ? std::string() : std::string(":\n\n");
  std::string alles;
  for (const std::string& block : abo.bloecke) alles += block;
  abo.bloecke.clear();
  return alles;
}

void Ereignisstrom::schliessen() {
  {
    std::lock_guard sperre(mutex_);
    zu_ = true;
  }
  neu_.notify_all();
}

}  // namespace zarvik
