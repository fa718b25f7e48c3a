/*
 * Collects an HTTP event stream in one growing string and answers questions about it by searching
 * that string again on each call. The constructor starts a thread that appends incoming chunks
 * under `m_` and signals `cv_`; the waiting methods sleep on `cv_` and re-check their condition.
 * Payloads are parsed only when asked for, so a chunk may end in the middle of an event.
 */
#include "ereignisleser.h"

#include <chrono>

namespace zarvik::test {

Ereignisleser::Ereignisleser(int port, const std::string& schluessel) : client_("127.0.0.1", port) {
  client_.set_read_timeout(300, 0);
  faden_ = std::thread([this, pfad = "/ereignisse?schluessel=" + schluessel] {
    client_.Get(pfad.c_str(), [this](const char* daten, std::size_t n) {
      std::lock_guard sperre(m_);
      roh_.append(daten, n);
      cv_.notify_all();
      return !aus_;
    });
    std::lock_guard sperre(m_);
    zu_ = true;
    cv_.notify_all();
  });
  std::unique_lock sperre(m_);
  // The first bytes or the end of the request end this wait, so a refused connection does not cost
  // the full 60 s.
  cv_.wait_for(sperre, std::chrono::seconds(60), [this] { return !roh_.empty() || zu_; });
}

Ereignisleser::~Ereignisleser() {
  {
    std::lock_guard sperre(m_);
    aus_ = true;
  }
  // `aus_` only takes effect when the next chunk arrives; stopping the client ends an idle read,
  // so the join need not sit out the 300 s read timeout.
  client_.stop();
  faden_.join();
}

std::vector<Json> Ereignisleser::nutzlasten(const std::string& name, const std::string& id) {
  std::lock_guard sperre(m_);
  return nutzlasten_von(name, id);
}

bool Ereignisleser::warten_bis(const std::string& name, const std::string& id,
                               const std::function<bool(const std::vector<Json>&)>& bedingung) {
  std::unique_lock sperre(m_);
  // Calls nutzlasten_von because `m_` is already held here; nutzlasten would lock it a second
  // time.
  return cv_.wait_for(sperre, std::chrono::seconds(60),
                      [&] { return bedingung(nutzlasten_von(name, id)); });
}

std::vector<Json> Ereignisleser::nutzlasten_von(const std::string& name,
                                                const std::string& id) const {
  std::vector<Json> liste;
  const std::string anfang = "event: " + name + "\ndata: ";
  for (std::size_t pos = roh_.find(anfang); pos != std::string::npos;
       pos = roh_.find(anfang, pos + 1)) {
    const std::size_t ende = roh_.find("\n\n", pos);
    // No blank line yet means the event is still arriving; it is left for a later call.
    if (ende == std::string::npos) break;
    Json nutzlast = Json::parse(roh_.substr(pos + anfang.size(), ende - pos - anfang.size()));
    if (nutzlast["id"] == id) liste.push_back(std::move(nutzlast));
  }
  return liste;
}

std::string Ereignisleser::warten_auf(const std::string& teil) {
  std::unique_lock sperre(m_);
  cv_.wait_for(sperre, std::chrono::seconds(30),
               [&] { return roh_.find(teil) != std::string::npos; });
  return roh_;
}

std::vector<Json> Ereignisleser::fortschritte(const std::string& name, const std::string& id) {
  std::vector<Json> liste;
  for (const Json& nutzlast : nutzlasten(name, id)) liste.push_back(nutzlast["f"]);
  return liste;
}

bool Ereignisleser::mittendrin(const std::string& name, const std::string& id) {
  return warten_bis(name, id, [](const std::vector<Json>& liste) {
    for (const Json& n : liste)
      if (n["f"]["anteil"] > 0.0 && n["f"]["anteil"] < 1.0) return true;
    return false;
  });
}

}  // namespace zarvik::test
