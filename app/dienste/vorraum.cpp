#include "app/dienste/vorraum.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "app/dienste/anfragekopf.h"

namespace zarvik {

namespace {

using Uhr = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A refused connection may still be sending (a body): closing with that unread would reset the
// connection and could destroy the refusal before the peer has read it. So its sending side is
// closed first and the rest read away, for a moment and a bounded amount.
constexpr auto abschied_frist = milliseconds(500);
constexpr std::size_t abschied_hoechstens = 256 * 1024;

}  // namespace

struct Vorraum::Wartend {
  int fd;
  Uhr::time_point bis;
  std::string gelesen;
  bool abschied = false;      // refused: what still comes is read away
  std::size_t verworfen = 0;  // bytes read away
};

Vorraum::Vorraum(Regeln regeln, Weiter weiter)
    : regeln_(std::move(regeln)), weiter_(std::move(weiter)) {
  wecker_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wecker_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  faden_ = std::thread([this] { laufen(); });
}

Vorraum::~Vorraum() {
  {
    std::lock_guard sperre(mutex_);
    ende_ = true;
  }
  wecken();
  faden_.join();
  for (const int fd : neu_) ::close(fd);
  ::close(wecker_);
}

void Vorraum::aufnehmen(int fd) {
  {
    std::lock_guard sperre(mutex_);
    if (ende_) {
      ::close(fd);
      return;
    }
    neu_.push_back(fd);
  }
  wecken();
}

void Vorraum::wecken() const {
  const std::uint64_t eins = 1;
  static_cast<void>(::write(wecker_, &eins, sizeof(eins)));
}

void Vorraum::laufen() {
  std::vector<Wartend> wartend;  // the oldest first
  std::vector<pollfd> wache;
  std::array<char, 4096> puffer{};

  // Reads what is there; false once the connection is closed or handed on.
  const auto lesen = [&](Wartend& w) {
    ssize_t n;
    do {
      n = ::recv(w.fd, puffer.data(), puffer.size(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    if (w.abschied) {
      w.verworfen += static_cast<std::size_t>(n);
      return w.verworfen <= abschied_hoechstens;
    }
    w.gelesen.append(puffer.data(), static_cast<std::size_t>(n));
    const auto laenge = kopf_laenge(w.gelesen);
    if (!laenge) return w.gelesen.size() <= kopf_hoechstens;
    const auto kopf = kopf_lesen(std::string_view(w.gelesen).substr(0, *laenge));
    if (kopf && regeln_.pfoertner(*kopf)) {
      weiter_(std::exchange(w.fd, -1), std::move(w.gelesen));
      return false;
    }
    static_cast<void>(::send(w.fd, regeln_.abweisung.data(), regeln_.abweisung.size(),
                             MSG_DONTWAIT | MSG_NOSIGNAL));
    ::shutdown(w.fd, SHUT_WR);
    w.abschied = true;
    w.gelesen.clear();
    w.bis = Uhr::now() + abschied_frist;
    return true;
  };
  const auto weg = [](Wartend& w) {
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
  };

  for (;;) {
    const auto jetzt = Uhr::now();
    for (Wartend& w : wartend)
      if (w.bis <= jetzt) weg(w);
    std::erase_if(wartend, [](const Wartend& w) { return w.fd < 0; });

    int warten = -1;
    wache.assign(1, pollfd{wecker_, POLLIN, 0});
    for (const Wartend& w : wartend) {
      wache.push_back(pollfd{w.fd, POLLIN, 0});
      const auto rest = std::chrono::ceil<milliseconds>(w.bis - jetzt).count();
      warten = warten < 0 ? static_cast<int>(rest) : std::min(warten, static_cast<int>(rest));
    }
    // A failed poll leaves every revents at 0; a moment's pause keeps a lasting failure from
    // spinning.
    if (::poll(wache.data(), wache.size(), warten) < 0 && errno != EINTR)
      std::this_thread::sleep_for(milliseconds(10));

    for (std::size_t i = 0; i < wartend.size(); ++i)
      if (wache[i + 1].revents != 0 && !lesen(wartend[i])) weg(wartend[i]);
    std::erase_if(wartend, [](const Wartend& w) { return w.fd < 0; });

    if (wache[0].revents == 0) continue;
    std::uint64_t zaehler = 0;
    static_cast<void>(::read(wecker_, &zaehler, sizeof(zaehler)));
    std::vector<int> neu;
    bool ende = false;
    {
      std::lock_guard sperre(mutex_);
      neu.swap(neu_);
      ende = ende_;
    }
    const auto bis = Uhr::now() + regeln_.frist;
    for (const int fd : neu) wartend.push_back(Wartend{fd, bis, {}});
    if (ende) {
      for (Wartend& w : wartend) weg(w);
      return;
    }
    // However many connections others open, the newest, a key holder's among them, find room.
    if (wartend.size() > regeln_.hoechstens) {
      const auto zu_viele = static_cast<std::ptrdiff_t>(wartend.size() - regeln_.hoechstens);
      std::for_each(wartend.begin(), wartend.begin() + zu_viele, weg);
      wartend.erase(wartend.begin(), wartend.begin() + zu_viele);
    }
  }
}

}  // namespace zarvik
