#include "app/dienste/verbindungen.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "app/dienste/anfragekopf.h"
#include "app/dienste/vorraum.h"

namespace zarvik {

namespace {

using Uhr = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Whether `ereignis` (POLLIN or POLLOUT) comes on the socket within `frist`.
bool bereit(socket_t fd, short ereignis, milliseconds frist) {
  pollfd p{fd, ereignis, 0};
  const int ms = static_cast<int>(std::max<milliseconds::rep>(frist.count(), 0));
  int n;
  do {
    n = ::poll(&p, 1, ms);
  } while (n < 0 && errno == EINTR);
  return n > 0 && (p.revents & (ereignis | POLLHUP | POLLERR)) != 0;
}

void adresse_von(socket_t fd, bool eigene, std::string& ip, int& port) {
  sockaddr_storage adresse{};
  socklen_t laenge = sizeof(adresse);
  auto* a = reinterpret_cast<sockaddr*>(&adresse);
  if ((eigene ? ::getsockname(fd, a, &laenge) : ::getpeername(fd, a, &laenge)) != 0) return;
  std::array<char, NI_MAXHOST> rechner{};
  std::array<char, NI_MAXSERV> dienst{};
  if (::getnameinfo(a, laenge, rechner.data(), rechner.size(), dienst.data(), dienst.size(),
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = rechner.data();
  port = std::atoi(dienst.data());
}

// One connection as httplib's stream: buffered reads, each read and write with its own time
// limit, and every read of a request before the request's own deadline, so a client that trickles
// its request cannot hold the thread. It starts with what the antechamber read.
class Verbindung : public httplib::Stream {
 public:
  Verbindung(socket_t fd, std::string gelesen) : fd_(fd), puffer_(std::move(gelesen)) {}

  void anfrage_beginnt() { frist_ = Uhr::now() + anfrage_frist; }
  bool gepuffert() const { return anfang_ < puffer_.size(); }

  // Reads until the buffer holds the next request's whole head, within the request's deadline,
  // and takes its Range lines out; their values, or none when no whole head came.
  std::optional<std::vector<std::string>> kopf_holen() {
    puffer_.erase(0, anfang_);
    anfang_ = 0;
    while (!kopf_laenge(puffer_)) {
      if (puffer_.size() > kopf_hoechstens || Uhr::now() >= frist_ ||
          !bereit(fd_, POLLIN, lesefrist()))
        return std::nullopt;
      std::array<char, 4096> stueck;
      const ssize_t n = empfangen(stueck.data(), stueck.size());
      if (n <= 0) return std::nullopt;
      puffer_.append(stueck.data(), static_cast<std::size_t>(n));
    }
    return bereiche_herausnehmen(puffer_);
  }

  bool is_readable() const override { return gepuffert() || bereit(fd_, POLLIN, lesefrist()); }
  bool is_writable() const override { return bereit(fd_, POLLOUT, lese_schreib_frist) && offen(); }

  ssize_t read(char* ziel, std::size_t groesse) override {
    if (!gepuffert()) {
      if (Uhr::now() >= frist_ || !bereit(fd_, POLLIN, lesefrist())) return -1;
      if (groesse >= lesestueck) return empfangen(ziel, groesse);
      puffer_.resize(lesestueck);
      const ssize_t n = empfangen(puffer_.data(), puffer_.size());
      puffer_.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      anfang_ = 0;
      if (n <= 0) return n;
    }
    const std::size_t n = std::min(groesse, puffer_.size() - anfang_);
    std::memcpy(ziel, puffer_.data() + anfang_, n);
    anfang_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* daten, std::size_t groesse) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(fd_, daten, groesse, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    adresse_von(fd_, false, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    adresse_von(fd_, true, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  static constexpr std::size_t lesestueck = 4096;

  milliseconds lesefrist() const {
    const auto rest = std::chrono::duration_cast<milliseconds>(frist_ - Uhr::now());
    return std::min<milliseconds>(rest, lese_schreib_frist);
  }

  // A peer that closed its end with nothing left to read gets no more writes.
  bool offen() const {
    if (!bereit(fd_, POLLIN, milliseconds(0))) return true;
    char zeichen;
    return ::recv(fd_, &zeichen, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

  ssize_t empfangen(char* ziel, std::size_t groesse) const {
    ssize_t n;
    do {
      n = ::recv(fd_, ziel, groesse, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  socket_t fd_;
  Uhr::time_point frist_ = Uhr::now() + anfrage_frist;
  std::string puffer_;
  std::size_t anfang_ = 0;
};

// Whether the next request begins within the idle limit; checked in short steps so that a stopped
// server lets its idle connections go at once.
bool anfrage_abwarten(const Verbindung& verbindung, const std::atomic<socket_t>& server) {
  if (verbindung.gepuffert()) return true;
  const auto ende = Uhr::now() + leerlauf_frist;
  while (server != INVALID_SOCKET) {
    const auto rest = std::chrono::duration_cast<milliseconds>(ende - Uhr::now());
    if (rest.count() <= 0) return false;
    if (bereit(verbindung.socket(), POLLIN, std::min(rest, milliseconds(100)))) return true;
  }
  return false;
}

// The peer may still be sending what the host refused to read (a body without a length, one over
// the limit). Closing with that unread would reset the connection and could destroy the reply
// before the peer has read it, so the sending side closes first and the rest is read away, for
// a moment and a bounded amount.
void sanft_schliessen(socket_t fd) {
  ::shutdown(fd, SHUT_WR);
  const auto ende = Uhr::now() + milliseconds(500);
  std::array<char, 4096> rest;
  for (std::size_t gelesen = 0; gelesen < 256 * 1024;) {
    const auto frist = std::chrono::duration_cast<milliseconds>(ende - Uhr::now());
    if (frist.count() <= 0 || !bereit(fd, POLLIN, frist)) break;
    const ssize_t n = ::recv(fd, rest.data(), rest.size(), MSG_DONTWAIT);
    if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) break;
    if (n > 0) gelesen += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Half of what the process may open: the rest stays for the keyed connections, the tools' pipes
// and the files, so the server can always accept.
std::size_t wartende_hoechstens() {
  rlimit grenze{};
  if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0 || grenze.rlim_cur == RLIM_INFINITY) return 4096;
  return std::max<std::size_t>(64, static_cast<std::size_t>(grenze.rlim_cur / 2));
}

}  // namespace

void Verbindungsfaeden::enqueue(std::function<void()> verbindung) {
  std::unique_lock sperre(mutex_);
  beendete_einsammeln(sperre);
  schlange_.push_back(std::move(verbindung));
  if (frei_ >= schlange_.size() || faeden_.size() >= hoechstens_) {
    arbeit_da_.notify_one();
    return;
  }
  std::thread faden([this] { arbeiten(); });
  const auto id = faden.get_id();
  faeden_.emplace(id, std::move(faden));
}

void Verbindungsfaeden::shutdown() {
  std::unique_lock sperre(mutex_);
  ende_ = true;
  arbeit_da_.notify_all();
  faden_weg_.wait(sperre, [this] { return faeden_.empty(); });
  beendete_einsammeln(sperre);
}

void Verbindungsfaeden::beendete_einsammeln(std::unique_lock<std::mutex>& sperre) {
  std::vector<std::thread> fertig;
  fertig.swap(beendet_);
  sperre.unlock();
  for (std::thread& faden : fertig) faden.join();
  sperre.lock();
}

void Verbindungsfaeden::arbeiten() {
  std::unique_lock sperre(mutex_);
  for (;;) {
    ++frei_;
    const bool arbeit =
        arbeit_da_.wait_for(sperre, faden_frei_bis, [this] { return ende_ || !schlange_.empty(); });
    --frei_;
    if (!arbeit || schlange_.empty()) break;
    auto verbindung = std::move(schlange_.front());
    schlange_.pop_front();
    sperre.unlock();
    verbindung();
    sperre.lock();
  }
  // The thread object waits among the returned ones until the next connection or the end joins it.
  auto eigener = faeden_.find(std::this_thread::get_id());
  beendet_.push_back(std::move(eigener->second));
  faeden_.erase(eigener);
  faden_weg_.notify_all();
}

// httplib makes one task queue per listen and hands it every accepted connection; this one passes
// the connection on at once, on the accepting thread, to the antechamber, which gives it a thread
// only once it has shown the key.
class Schluesselserver::Annahme : public httplib::TaskQueue {
 public:
  explicit Annahme(Schluesselserver& server)
      : server_(server),
        faeden_(verbindungsfaeden_hoechstens),
        vorraum_(std::make_unique<Vorraum>(
            Vorraum::Regeln{server.pfoertner_, server.abweisung_, kopf_frist,
                            wartende_hoechstens()},
            [this](int fd, std::string gelesen) {
              faeden_.enqueue([this, fd, gelesen = std::move(gelesen)]() mutable {
                server_.bedienen(fd, std::move(gelesen));
              });
            })) {}
  ~Annahme() override { shutdown(); }

  void enqueue(std::function<void()> verbindung) override { verbindung(); }
  // The waiting connections are closed, the keyed ones run to their end.
  void shutdown() override {
    vorraum_.reset();
    faeden_.shutdown();
    server_.annahme_ = nullptr;
  }

  void aufnehmen(socket_t fd) { vorraum_->aufnehmen(fd); }

 private:
  Schluesselserver& server_;
  Verbindungsfaeden faeden_;
  std::unique_ptr<Vorraum> vorraum_;
};

Schluesselserver::Schluesselserver(Pfoertner pfoertner, std::string abweisung)
    : pfoertner_(std::move(pfoertner)), abweisung_(std::move(abweisung)) {
  set_read_timeout(lese_schreib_frist);
  set_write_timeout(lese_schreib_frist);
  new_task_queue = [this] {
    annahme_ = new Annahme(*this);
    return annahme_;
  };
}

int Schluesselserver::binden(int port) {
  const bool gebunden =
      port == 0 ? (port = bind_to_any_port("127.0.0.1")) > 0 : bind_to_port("127.0.0.1", port);
  if (!gebunden) return -1;
  // httplib listens with a backlog of 5: a browser opening its connections at once overflows it,
  // and every dropped connection attempt waits a second for its retry.
  ::listen(svr_sock_, SOMAXCONN);
  return port;
}

bool Schluesselserver::process_and_close_socket(socket_t fd) {
  annahme_->aufnehmen(fd);
  return true;
}

void Schluesselserver::bedienen(socket_t fd, std::string gelesen) {
  // A reply's head and body leave as separate writes; without this the body of every reply on a
  // kept-alive connection waits for the peer's delayed ACK.
  const int ja = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &ja, sizeof(ja));
  Verbindung verbindung(fd, std::move(gelesen));
  for (std::size_t rest = keep_alive_max_count_; rest > 0; --rest) {
    if (!anfrage_abwarten(verbindung, svr_sock_)) break;
    verbindung.anfrage_beginnt();
    const auto bereiche = verbindung.kopf_holen();
    if (!bereiche) break;
    // The handler reads Range as it was sent.
    const auto zurueckgeben = [&bereiche](httplib::Request& anfrage) {
      for (const std::string& b : *bereiche) anfrage.headers.emplace("Range", b);
    };
    bool geschlossen = false;
    if (!process_request(verbindung, rest == 1, geschlossen, zurueckgeben) || geschlossen) break;
  }
  sanft_schliessen(fd);
}

}  // namespace zarvik
