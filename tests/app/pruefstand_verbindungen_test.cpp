// The test host's connections under odd and hostile callers: bodies over the limit, floods of idle
// and slow connections without the key, requests that never finish, and replies on kept-alive
// connections; the event stream outlasts every one of those time limits.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/pruefstand/pruefstand.h"
#include "app/src/ereignisse.h"
#include "hilfen.h"
#include "pruefstandprozess.h"
#include "steckverbindung.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;
using test::Belagerung;
using test::Pruefstandprozess;
using test::Steckverbindung;

// ThreadSanitizer's shadow memory grows with every byte the host touches, held or not.
#ifdef __SANITIZE_THREAD__
constexpr bool speicher_sagt_etwas = false;
#else
constexpr bool speicher_sagt_etwas = true;
#endif
// How much the host may grow while refusing bodies, in kB: a held 50 MB body is far beyond it.
// AddressSanitizer's red zones and its quarantine of freed memory double the host's own growth.
#ifdef __SANITIZE_ADDRESS__
constexpr long hoechstens_zuwachs = 40'000;
#else
constexpr long hoechstens_zuwachs = 25'000;
#endif

// The peak resident memory in kB.
long speicherspitze_von(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string zeile; std::getline(status, zeile);)
    if (zeile.starts_with("VmHWM:")) return std::stol(zeile.substr(6));
  return -1;
}

// Waits up to `sekunden` for `bedingung`.
template <typename F>
bool warten_bis(int sekunden, F bedingung) {
  const auto ende = steady_clock::now() + std::chrono::seconds(sekunden);
  while (!bedingung()) {
    if (steady_clock::now() >= ende) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST_F(Pruefstandprozess, BodiesOverTheLimitAreRefusedWithoutBeingHeld) {
  starten();
  const long spitze_vorher = speicherspitze_von(host->pid());
  auto c = client();
  c.set_write_timeout(60, 0);
  struct Fall {
    std::size_t groesse;
    int status;
  };
  const Fall faelle[] = {
      {koerper_hoechstens, 200},
      {koerper_hoechstens + 1, 413},
      {50'000'000, 413},
  };
  for (const Fall& f : faelle) {
    // "{}" and blanks: JSON that vorgaben takes.
    std::string koerper = "{}";
    koerper.resize(f.groesse, ' ');
    auto r = c.Post("/rufe/vorgaben", mit_schluessel(), koerper, "application/json");
    ASSERT_TRUE(r) << f.groesse << ": " << httplib::to_string(r.error());
    EXPECT_EQ(r->status, f.status) << f.groesse;
    // The refused body was read to its end: the same connection carries the next call.
    auto danach = c.Post("/rufe/vorgaben", mit_schluessel(), "{}", "application/json");
    ASSERT_TRUE(danach) << f.groesse;
    EXPECT_EQ(danach->status, 200) << f.groesse;
  }
  if (speicher_sagt_etwas) {
    EXPECT_LT(speicherspitze_von(host->pid()) - spitze_vorher, hoechstens_zuwachs) << "kB";
  }

  // A body without a length is not read at all.
  auto stueckweise = c.Post(
      "/rufe/vorgaben", mit_schluessel(),
      [](std::size_t, httplib::DataSink& senke) {
        senke.write("{}", 2);
        senke.done();
        return true;
      },
      "application/json");
  ASSERT_TRUE(stueckweise);
  EXPECT_EQ(stueckweise->status, 411);
}

// Raises the soft limit of open files to at least `anzahl`; false when the hard limit is lower.
bool offene_dateien_erlauben(rlim_t anzahl) {
  rlimit offen{};
  if (::getrlimit(RLIMIT_NOFILE, &offen) != 0 || offen.rlim_max < anzahl) return false;
  offen.rlim_cur = std::max(offen.rlim_cur, anzahl);
  return ::setrlimit(RLIMIT_NOFILE, &offen) == 0;
}

TEST_F(Pruefstandprozess, IdleAndSlowConnectionsWithoutTheKeyHoldNoThreadAndDelayNoCall) {
  pruefung::Wachhund wachhund(240);
  // Both ends of 3,300 connections need descriptors, and the host keeps its own half of its limit
  // for everything else; it inherits the raised limit.
  ASSERT_TRUE(offene_dateien_erlauben(8192)) << "the hard limit of open files is too low";
  starten();
  // Before the first call nothing of a connection is open; after it, its end may still be closing.
  const std::size_t offen_vorher = test::offene_dateien_von(host->pid());
  ASSERT_EQ(rufen("vorgaben", "{}")->status, 200);
  const std::size_t faeden_vorher = test::faeden_von(host->pid());
  const std::size_t offen_nach_ruf = test::offene_dateien_von(host->pid());
  {
    Belagerung belagerung(port, 3000, 300);
    ASSERT_TRUE(belagerung.alle_verbunden());
    // The host has taken every one of them.
    ASSERT_TRUE(warten_bis(120, [&] {
      return test::offene_dateien_von(host->pid()) >= offen_vorher + belagerung.anzahl();
    })) << test::offene_dateien_von(host->pid());

    const auto r = rufen("vorgaben", "{}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // All of them were still open, held by the host, when the call was answered, and none took a
    // thread.
    EXPECT_EQ(belagerung.beendete(), 0u);
    EXPECT_GE(test::offene_dateien_von(host->pid()), offen_vorher + belagerung.anzahl());
    EXPECT_LT(test::faeden_von(host->pid()), faeden_vorher + 10);
  }
  // Closed by their callers, they leave nothing behind.
  EXPECT_TRUE(
      warten_bis(60, [&] { return test::offene_dateien_von(host->pid()) <= offen_nach_ruf; }))
      << test::offene_dateien_von(host->pid()) << " open, " << offen_nach_ruf << " before";
  auto r = rufen("vorgaben", "{}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

TEST_F(Pruefstandprozess, AConnectionWithoutAWholeRequestIsClosed) {
  starten();
  const int grenze =
      static_cast<int>(std::chrono::seconds(anfrage_frist + leerlauf_frist).count()) + 20;
  // Silent after connecting.
  {
    Steckverbindung still(port);
    ASSERT_TRUE(still.verbunden());
    bool geschlossen = false;
    still.lesen_bis_zu(grenze, &geschlossen);
    EXPECT_TRUE(geschlossen);
  }
  // A head that never ends: one more line every 200 ms.
  Steckverbindung langsam(port);
  ASSERT_TRUE(langsam.verbunden());
  ASSERT_TRUE(langsam.senden("POST /rufe/vorgaben HTTP/1.1\r\nAuthorization: Bearer " + schluessel +
                             "\r\n"));
  bool geschlossen = false;
  const auto ende = steady_clock::now() + std::chrono::seconds(grenze);
  while (!geschlossen && steady_clock::now() < ende) {
    if (!langsam.senden("X-Mehr: 1\r\n")) break;
    langsam.lesen_bis_zu(0, &geschlossen);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  langsam.lesen_bis_zu(2, &geschlossen);
  EXPECT_TRUE(geschlossen);
}

// In-process, so the test sees the host's own end of a connection and can emit events.
class PruefstandImProzess : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto gebunden = pruefstand.binden(0);
    ASSERT_TRUE(gebunden.ok()) << gebunden.fehler();
    port = gebunden.wert();
    const std::string adresse = pruefstand.adresse();
    schluessel = adresse.substr(adresse.find('=') + 1);
    lauf = std::thread([this] { pruefstand.bedienen(); });
  }
  void TearDown() override {
    pruefstand.anhalten();
    if (lauf.joinable()) lauf.join();
  }

  test::Ordner o;
  test::Umgebungswert datenordner{"XDG_DATA_HOME", o.pfad().string()};
  Pruefstand pruefstand{{"zarvik-pruefstand"}};
  int port = 0;
  std::string schluessel;
  std::thread lauf;
};

// The host's socket whose peer is `gegenstelle`'s own end, or -1.
int host_ende_von(const Steckverbindung& gegenstelle) {
  sockaddr_in eigen{};
  socklen_t laenge = sizeof(eigen);
  ::getsockname(gegenstelle.fd(), reinterpret_cast<sockaddr*>(&eigen), &laenge);
  for (const auto& eintrag : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(eintrag.path().filename().string());
    sockaddr_in peer{};
    laenge = sizeof(peer);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &laenge) == 0 &&
        peer.sin_family == AF_INET && peer.sin_port == eigen.sin_port &&
        peer.sin_addr.s_addr == eigen.sin_addr.s_addr && fd != gegenstelle.fd())
      return fd;
  }
  return -1;
}

TEST_F(PruefstandImProzess, RepliesOnAKeptAliveConnectionLeaveWithoutWaitingForAnAck) {
  Steckverbindung c(port);
  ASSERT_TRUE(c.verbunden());
  const std::string anfrage = "POST /rufe/vorgaben HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                              schluessel + "\r\nContent-Length: 2\r\n\r\n{}";
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(c.senden(anfrage));
    std::string antwort;
    const auto ende = steady_clock::now() + std::chrono::seconds(30);
    while (antwort.find("\"lang\"") == std::string::npos && steady_clock::now() < ende)
      antwort += c.lesen_bis_zu(1);
    EXPECT_TRUE(antwort.starts_with("HTTP/1.1 200 OK\r\n")) << antwort;
    EXPECT_NE(antwort.find("Keep-Alive"), std::string::npos) << antwort;
  }
  // The same connection carried both, and the host sends on it without Nagle's wait.
  const int ende_im_host = host_ende_von(c);
  ASSERT_GE(ende_im_host, 0);
  int an = 0;
  socklen_t laenge = sizeof(an);
  ASSERT_EQ(::getsockopt(ende_im_host, IPPROTO_TCP, TCP_NODELAY, &an, &laenge), 0);
  EXPECT_NE(an, 0);
}

TEST_F(PruefstandImProzess, TheEventStreamOutlastsTheConnectionTimeLimits) {
  std::mutex m;
  std::condition_variable cv;
  std::string empfangen;
  std::thread leser([&] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(120, 0);
    c.Get(("/ereignisse?schluessel=" + schluessel).c_str(), [&](const char* daten, std::size_t n) {
      std::lock_guard sperre(m);
      empfangen.append(daten, n);
      cv.notify_all();
      return empfangen.find("\"id\":\"spaet\"") == std::string::npos;
    });
  });
  {
    std::unique_lock sperre(m);
    ASSERT_TRUE(cv.wait_for(sperre, std::chrono::seconds(60), [&] { return !empfangen.empty(); }));
  }
  // Longer than a whole request, an idle connection and a single read may take.
  std::this_thread::sleep_for(anfrage_frist + leerlauf_frist + std::chrono::seconds(1));
  ASSERT_TRUE(ereignis_senden(pruefstand.anwendung(), "laden", "{\"id\":\"spaet\"}").ok());
  {
    std::unique_lock sperre(m);
    EXPECT_TRUE(cv.wait_for(sperre, std::chrono::seconds(60), [&] {
      return empfangen.find("\"id\":\"spaet\"") != std::string::npos;
    })) << empfangen;
  }
  leser.join();
}

}  // namespace
}  // namespace zarvik
