// The antechamber of the loopback servers on socket pairs: a head that shows the key is handed on
// with every byte read, one without it gets the refusal, a head too long or a room too full ends
// connections, the oldest first, and the room's end closes whatever still waits.

#include "app/dienste/vorraum.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "app/dienste/anfragekopf.h"

namespace zarvik {
namespace {

using namespace std::chrono_literals;

// One connection as a socket pair: the room gets one end, the test keeps the other.
class Paar {
 public:
  Paar() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    unsere_ = fds[0];
    ihre_ = fds[1];
  }
  ~Paar() { ::close(unsere_); }
  Paar(const Paar&) = delete;
  Paar& operator=(const Paar&) = delete;

  int ihre() const { return ihre_; }  // handed to the room, which owns it from then on
  void senden(std::string_view text) const {
    ASSERT_EQ(::send(unsere_, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
  }
  // Everything until the room closes its end; none when it does not within a minute.
  std::optional<std::string> bis_zum_ende() const {
    std::string gelesen;
    for (;;) {
      pollfd p{unsere_, POLLIN, 0};
      if (::poll(&p, 1, 60'000) <= 0) return std::nullopt;
      char puffer[4096];
      const ssize_t n = ::recv(unsere_, puffer, sizeof(puffer), 0);
      if (n <= 0) return gelesen;
      gelesen.append(puffer, static_cast<std::size_t>(n));
    }
  }
  // Whether the room has closed its end or sent something; does not wait.
  bool beruehrt() const {
    pollfd p{unsere_, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) != 0;
  }

 private:
  int unsere_ = -1;
  int ihre_ = -1;
};

// What the room handed on.
struct Weitergegeben {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::pair<int, std::string>> liste;

  std::pair<int, std::string> naechstes() {
    std::unique_lock sperre(mutex);
    EXPECT_TRUE(cv.wait_for(sperre, 60s, [this] { return !liste.empty(); }));
    if (liste.empty()) return {-1, ""};
    auto erstes = liste.front();
    liste.erase(liste.begin());
    return erstes;
  }
  ~Weitergegeben() {
    for (const auto& [fd, gelesen] : liste) ::close(fd);
  }
};

constexpr std::string_view abweisung = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
const std::string mit_schluessel = "GET /datei?schluessel=k HTTP/1.1\r\nHost: x\r\n\r\n";

// A room with `hoechstens` places whose time limit no test waits for.
std::unique_ptr<Vorraum> raum(Weitergegeben& weiter, std::size_t hoechstens = 100) {
  return std::make_unique<Vorraum>(
      Vorraum::Regeln{
          [](const httplib::Request& kopf) { return kopf.get_param_value("schluessel") == "k"; },
          std::string(abweisung), 3'600'000ms, hoechstens},
      [&weiter](int fd, std::string gelesen) {
        std::lock_guard sperre(weiter.mutex);
        weiter.liste.emplace_back(fd, std::move(gelesen));
        weiter.cv.notify_all();
      });
}

TEST(Vorraum, AKeyedHeadIsHandedOnWithWhatCameAfterIt) {
  Weitergegeben weiter;
  auto r = raum(weiter);
  Paar p;
  r->aufnehmen(p.ihre());
  // In pieces, as a slow client sends it, and the start of the next request behind it.
  p.senden("GET /datei?schlu");
  p.senden("essel=k HTTP/1.1\r\nHost: x\r");
  p.senden("\n\r\nGET /n");
  auto [fd, gelesen] = weiter.naechstes();
  EXPECT_EQ(fd, p.ihre());
  EXPECT_EQ(gelesen, "GET /datei?schluessel=k HTTP/1.1\r\nHost: x\r\n\r\nGET /n");
  EXPECT_FALSE(p.beruehrt());
}

TEST(Vorraum, AHeadWithoutTheKeyGetsTheRefusalAndTheEnd) {
  Weitergegeben weiter;
  auto r = raum(weiter);
  const std::string ohne[] = {
      "GET /datei?schluessel=x HTTP/1.1\r\n\r\n",
      "POST /rufe/vorgaben HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}",
      "kaputt\r\n\r\n",
  };
  for (const std::string& kopf : ohne) {
    Paar p;
    r->aufnehmen(p.ihre());
    p.senden(kopf);
    EXPECT_EQ(p.bis_zum_ende(), std::string(abweisung)) << kopf;
  }
  // A keyed head after them is still handed on, and the refused ones never were.
  Paar p;
  r->aufnehmen(p.ihre());
  p.senden(mit_schluessel);
  EXPECT_EQ(weiter.naechstes().first, p.ihre());
  std::lock_guard sperre(weiter.mutex);
  EXPECT_TRUE(weiter.liste.empty());
}

TEST(Vorraum, AHeadTooLongEndsItsConnection) {
  Weitergegeben weiter;
  auto r = raum(weiter);
  Paar p;
  r->aufnehmen(p.ihre());
  // At once, so the room cannot end the connection while the test still sends.
  std::string kopf = "GET /datei?schluessel=k HTTP/1.1\r\n";
  while (kopf.size() <= kopf_hoechstens) kopf += "X-Mehr: " + std::string(1000, 'x') + "\r\n";
  p.senden(kopf);
  EXPECT_EQ(p.bis_zum_ende(), "");
}

TEST(Vorraum, AFullRoomClosesItsOldestAndTakesTheNewest) {
  Weitergegeben weiter;
  auto r = raum(weiter, 4);
  std::vector<std::unique_ptr<Paar>> paare;
  for (int i = 0; i < 10; ++i) {
    paare.push_back(std::make_unique<Paar>());
    r->aufnehmen(paare.back()->ihre());
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(paare[i]->bis_zum_ende(), "") << i;
  // A key holder's connection finds room: one more of the oldest makes way.
  Paar neu;
  r->aufnehmen(neu.ihre());
  neu.senden(mit_schluessel);
  EXPECT_EQ(weiter.naechstes().first, neu.ihre());
  EXPECT_EQ(paare[6]->bis_zum_ende(), "");
  // No time limit can have ended the newest three: the room has not touched them.
  for (int i = 7; i < 10; ++i) EXPECT_FALSE(paare[i]->beruehrt()) << i;
  // The room's end closes them.
  r.reset();
  for (int i = 7; i < 10; ++i) EXPECT_EQ(paare[i]->bis_zum_ende(), "") << i;
}

TEST(Vorraum, AHeadNotWholeInTimeEndsItsConnection) {
  Vorraum r({[](const httplib::Request&) { return true; }, std::string(abweisung), 200ms, 100},
            [](int fd, std::string) { ::close(fd); });
  Paar still;
  Paar langsam;
  r.aufnehmen(still.ihre());
  r.aufnehmen(langsam.ihre());
  langsam.senden("GET / HTTP/1.1\r\n");
  EXPECT_EQ(still.bis_zum_ende(), "");
  EXPECT_EQ(langsam.bis_zum_ende(), "");
}

}  // namespace
}  // namespace zarvik
