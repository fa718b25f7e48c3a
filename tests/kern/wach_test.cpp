/*
 * Checks that overlapping jobs share one sleep lock and that it ends with the last of them. A lock
 * is a file descriptor, so the tests hand out the write end of a pipe and watch the read end: a
 * hang-up proves that the last copy was closed. The counting is tested with a lambda over pipes,
 * the D-Bus side against a private dbus-daemon with a small service on its own thread. Order
 * matters there: the daemon prints its address, the service requests its name, and then the first
 * job asks for a lock.
 */
#include "kern/plattform/wach.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "kern/plattform/prozess.h"
#include "kern/plattform/suchpfad.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"  // Sprache

namespace zarvik::plattform {
namespace {

// Whether every holder of the pipe's write end has closed it, waiting at most `warte_ms` for it.
bool geschlossen(int lese_ende, int warte_ms = 0) {
  // Nothing is written to these pipes, so the event to expect is the hang-up, which poll reports
  // without being asked. A timeout makes poll return 0 and counts as still held.
  pollfd p{lese_ende, POLLIN, 0};
  return poll(&p, 1, warte_ms) == 1 && (p.revents & POLLHUP) != 0;
}

// A sleep lock that is a pipe: the lock is held while its write end is open.
struct Rohrsperren {
  std::vector<int> lese_enden;
  bool verfuegbar = true;
  // The caller owns the returned write end, the read end stays here. A failed attempt records
  // nothing, so the size of `lese_enden` is the number of locks handed out.
  int nehmen() {
    if (!verfuegbar) return -1;
    std::array<int, 2> fds{};
    // Without O_CLOEXEC a program started meanwhile could inherit the write end, and the lock
    // would look held after its release.
    if (pipe2(fds.data(), O_CLOEXEC) != 0) return -1;
    lese_enden.push_back(fds[0]);
    return fds[1];
  }
  ~Rohrsperren() {
    for (int fd : lese_enden) close(fd);
  }
};

TEST(ZaehlenderWachhalter, OneLockWhileAnyJobRuns) {
  Rohrsperren sperren;
  // The lambda refers to `sperren`, which is declared first and so outlives `halter`.
  ZaehlenderWachhalter halter([&] { return sperren.nehmen(); });
  {
    WachBleiben erster(halter);
    ASSERT_EQ(sperren.lese_enden.size(), 1u);
    {
      WachBleiben zweiter(halter);
      EXPECT_EQ(sperren.lese_enden.size(), 1u) << "a second job takes no second lock";
    }
    EXPECT_FALSE(geschlossen(sperren.lese_enden[0])) << "one job's end released the other's lock";
  }
  EXPECT_TRUE(geschlossen(sperren.lese_enden[0]));

  // A later job takes the lock again; an extra release does not unbalance the count.
  halter.loslassen();
  {
    WachBleiben dritter(halter);
    // The first read end stays in the list, so the second lock is at index 1.
    ASSERT_EQ(sperren.lese_enden.size(), 2u);
    EXPECT_FALSE(geschlossen(sperren.lese_enden[1]));
  }
  EXPECT_TRUE(geschlossen(sperren.lese_enden[1]));
}

TEST(ZaehlenderWachhalter, WithoutALockTheJobsRunAndTryAgainLater) {
  Rohrsperren sperren;
  sperren.verfuegbar = false;
  ZaehlenderWachhalter halter([&] { return sperren.nehmen(); });
  { WachBleiben ohne(halter); }
  sperren.verfuegbar = true;
  WachBleiben mit(halter);
  // The refused attempt left the list empty, so one entry means that this job asked again.
  EXPECT_EQ(sperren.lese_enden.size(), 1u);
}

TEST(Logind, WithoutABusNothingHappens) {
  // A socket path that does not exist makes the connection fail alike on machines with and without
  // a system bus.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zarvik-bus", 1);
  EXPECT_EQ(logind_sperre_nehmen(), -1);
  WachBleiben wach(system_wachhalter());
}

// A stand-in for logind on a private bus, answering Inhibit with the write end of a pipe.
class FalschesLogind {
 public:
  explicit FalschesLogind(const std::string& adresse) {
    faden_ = std::thread([this, adresse] { laufen(adresse); });
    // Blocks until the thread has requested its bus name, so that no test calls Inhibit too early.
    // It also puts the write of `schleife_` before the destructor's read.
    bereit_.get_future().wait();
  }
  ~FalschesLogind() {
    g_main_loop_quit(schleife_);
    // After the join no handler can append to `lese_enden_`, so the loop below needs no mutex.
    faden_.join();
    for (int fd : lese_enden_) close(fd);
  }

  // What the calls asked for and the read ends of the locks handed out.
  std::vector<std::array<std::string, 4>> aufrufe() {
    std::lock_guard l(sperre_);
    return aufrufe_;
  }
  int lese_ende(std::size_t i) {
    std::lock_guard l(sperre_);
    return lese_enden_.at(i);
  }

 private:
  static constexpr const char* beschreibung =
      "<node><interface name='org.freedesktop.login1.Manager'><method name='Inhibit'>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='h' direction='out'/></method></interface></node>";

  static void aufruf(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant* parameter, GDBusMethodInvocation* aufruf, gpointer selbst_zeiger) {
    auto* selbst = static_cast<FalschesLogind*>(selbst_zeiger);
    const gchar *was, *wer, *warum, *art;
    // `&s` lends pointers into `parameter`; the strings are copied into `aufrufe_` before the
    // handler returns.
    g_variant_get(parameter, "(&s&s&s&s)", &was, &wer, &warum, &art);
    std::array<int, 2> fds{};
    EXPECT_EQ(pipe2(fds.data(), O_CLOEXEC), 0);
    {
      // Recorded before the reply goes out, so a client that has its lock finds the call and the
      // read end under the same index.
      std::lock_guard l(selbst->sperre_);
      selbst->aufrufe_.push_back({was, wer, warum, art});
      selbst->lese_enden_.push_back(fds[0]);
    }
    GUnixFDList* liste = g_unix_fd_list_new_from_array(&fds[1], 1);  // takes the write end
    // An `h` value is an index into the descriptor list sent along, here its single entry 0.
    g_dbus_method_invocation_return_value_with_unix_fd_list(aufruf, g_variant_new("(h)", 0), liste);
    g_object_unref(liste);
  }

  void laufen(const std::string& adresse) {
    GMainContext* kontext = g_main_context_new();
    // GDBus runs the handlers in the context that is the thread's default at registration, so this
    // has to come before the object is registered, and the loop has to run the same context.
    g_main_context_push_thread_default(kontext);
    schleife_ = g_main_loop_new(kontext, FALSE);
    GError* fehler = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        adresse.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &fehler);
    EXPECT_NE(bus, nullptr) << (fehler ? fehler->message : "");
    GDBusNodeInfo* knoten = g_dbus_node_info_new_for_xml(beschreibung, nullptr);
    const GDBusInterfaceVTable tabelle = {aufruf, nullptr, nullptr, {}};
    // The object is in place before the name is requested; the other way round a call could reach
    // the name and find no object.
    g_dbus_connection_register_object(bus, "/org/freedesktop/login1", knoten->interfaces[0],
                                      &tabelle, this, nullptr, nullptr);
    GVariant* name = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.login1", 4U), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &fehler);
    // A failed request is noted without leaving the function, because the constructor waits for
    // the promise set below.
    EXPECT_NE(name, nullptr) << (fehler ? fehler->message : "");
    if (name) g_variant_unref(name);
    bereit_.set_value();
    g_main_loop_run(schleife_);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(knoten);
    g_main_loop_unref(schleife_);
    g_main_context_pop_thread_default(kontext);
    g_main_context_unref(kontext);
    g_clear_error(&fehler);
  }

  std::mutex sperre_;
  std::vector<std::array<std::string, 4>> aufrufe_;
  std::vector<int> lese_enden_;
  std::promise<void> bereit_;
  GMainLoop* schleife_ = nullptr;
  std::thread faden_;
};

TEST(Logind, TheLockIsHeldUntilTheLastJobEnds) {
  pruefung::Wachhund hund(60);
  if (!programm_finden("dbus-daemon")) GTEST_SKIP() << "no dbus-daemon";
  const auto o = pruefung::test_ordner();
  Startangaben angaben = werkzeug_befehl("dbus-daemon");
  // `--nofork` keeps the daemon the direct child, which `toeten` can then end; the address goes to
  // descriptor 1, the pipe read below.
  angaben.argumente = {"--session", "--nofork", "--nopidfile", "--print-address=1",
                       "--address=unix:path=" + (o / "bus").string()};
  angaben.aus = Umleitung::rohr;
  auto daemon = linux_starter().starten(angaben);
  ASSERT_TRUE(daemon) << daemon.fehler();
  auto aus = daemon.wert()->aus_nehmen();
  std::string adresse;
  // The daemon keeps running and its output stays open, so the newline ends the loop, not the end
  // of the stream. An early exit leaves the address empty or cut short.
  for (char c = 0; aus->lesen(&c, 1) == 1 && c != '\n';) adresse += c;
  ASSERT_FALSE(adresse.empty());
  setenv("DBUS_SYSTEM_BUS_ADDRESS", adresse.c_str(), 1);
  {
    // This scope ends the service thread and its connection while the daemon is still running.
    FalschesLogind logind(adresse);
    {
      pruefung::Sprache sprache(true);
      WachBleiben erster(system_wachhalter());
      WachBleiben zweiter(system_wachhalter());
      ASSERT_EQ(logind.aufrufe().size(), 1u);
      EXPECT_EQ(logind.aufrufe()[0],
                (std::array<std::string, 4>{"sleep:idle", "Zarvik", "Zarvik is working on a video",
                                            "block"}));
      EXPECT_FALSE(geschlossen(logind.lese_ende(0)));
    }
    // GDBus drops its own copies of a passed descriptor on its worker thread, a moment later.
    EXPECT_TRUE(geschlossen(logind.lese_ende(0), 10000));
  }
  daemon.wert()->toeten();
  (void)daemon.wert()->warten();
}

}  // namespace
}  // namespace zarvik::plattform
