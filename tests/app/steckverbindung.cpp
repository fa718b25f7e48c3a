/*
 * Opens TCP connections to a loopback port and watches what the server does with them. A
 * Belagerung owns its connections in one vector, the silent ones first and the slow ones from
 * index leer_ on, and its own thread keeps feeding the slow ones until the destructor stops it.
 * The counters at the end read /proc, so the load on a process can be measured from outside.
 */
#include "steckverbindung.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace zarvik::test {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

Steckverbindung::Steckverbindung(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in ziel{};
  ziel.sin_family = AF_INET;
  ziel.sin_port = htons(static_cast<std::uint16_t>(port));
  ziel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  verbunden_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&ziel), sizeof(ziel)) == 0;
}

Steckverbindung::~Steckverbindung() {
  if (fd_ >= 0) ::close(fd_);
}

// MSG_NOSIGNAL makes a write to a closed connection fail instead of raising SIGPIPE, which would
// end the test process. A partly sent text counts as failure.
bool Steckverbindung::senden(const std::string& text) const {
  return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string Steckverbindung::lesen_bis_zu(int sekunden, bool* geschlossen) const {
  std::string gelesen;
  const auto ende = steady_clock::now() + std::chrono::seconds(sekunden);
  while (steady_clock::now() < ende) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char puffer[4096];
    const ssize_t n = ::recv(fd_, puffer, sizeof(puffer), 0);
    // 0 is an orderly close, a negative value an error such as a reset; both count as closed.
    if (n <= 0) {
      if (geschlossen) *geschlossen = true;
      break;
    }
    gelesen.append(puffer, static_cast<std::size_t>(n));
  }
  return gelesen;
}

bool Steckverbindung::vom_server_beendet() const {
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  return ::poll(&p, 1, 0) != 0;
}

Belagerung::Belagerung(int port, std::size_t leer, std::size_t langsam) : leer_(leer) {
  for (std::size_t i = 0; i < leer + langsam; ++i)
    verbindungen_.push_back(std::make_unique<Steckverbindung>(port));
  for (std::size_t i = leer; i < verbindungen_.size(); ++i)
    verbindungen_[i]->senden("GET /datei HTTP/1.1\r\n");
  tropfen_ = std::thread([this] {
    std::unique_lock sperre(mutex_);
    while (!cv_.wait_for(sperre, std::chrono::seconds(2), [this] { return ende_; }))
      for (std::size_t i = leer_; i < verbindungen_.size(); ++i)
        verbindungen_[i]->senden("X-Mehr: 1\r\n");
  });
}

Belagerung::~Belagerung() {
  {
    std::lock_guard sperre(mutex_);
    // Set under the mutex, so the thread cannot miss it between testing ende_ and falling asleep.
    ende_ = true;
  }
  cv_.notify_all();
  tropfen_.join();
}

bool Belagerung::alle_verbunden() const {
  for (const auto& v : verbindungen_)
    if (!v->verbunden()) return false;
  return true;
}

std::size_t Belagerung::beendete() const {
  std::size_t n = 0;
  for (const auto& v : verbindungen_) n += v->vom_server_beendet() ? 1 : 0;
  return n;
}

namespace {

std::size_t eintraege(const fs::path& ordner) {
  // With an error code instead of an exception, a folder that cannot be opened, as after the
  // process has ended, counts as 0 entries.
  std::error_code f;
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(ordner, f), fs::directory_iterator()));
}

}  // namespace

std::size_t offene_dateien_von(pid_t pid) {
  return eintraege("/proc/" + std::to_string(pid) + "/fd");
}

std::size_t faeden_von(pid_t pid) {
  return eintraege("/proc/" + std::to_string(pid) + "/task");
}

}  // namespace zarvik::test
