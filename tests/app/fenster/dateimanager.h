/*
 * Lets a test observe a desktop call without a desktop: Sitzungsbus starts a dbus-daemon on a
 * socket in the given folder, and Dateimanager connects to its address and records the URIs passed
 * to ShowItems. Dateimanager does its D-Bus work on a thread with its own main context, while the
 * test thread reads the results under `m_`. The bus comes first, since its address is what the
 * file manager connects to.
 */
#pragma once
// A session bus of the test's own and a file manager on it that notes what it is asked to show:
// revealing a file goes through the desktop's real D-Bus interface, answered by the test.

#include <gio/gio.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hilfen.h"

namespace zarvik::test {

// A session bus of the test's own, without any service.
class Sitzungsbus {
 public:
  explicit Sitzungsbus(const std::filesystem::path& ordner) {
    const std::filesystem::path konfiguration = ordner / "bus.conf";
    datei_schreiben(konfiguration,
                    "<busconfig><type>session</type><listen>unix:dir=" + ordner.string() +
                        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                        "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    // --nofork keeps the daemon as the started process itself, and --print-address makes it write
    // the address it picked inside the folder to its output, where zeile() reads it; without a
    // line the address stays empty.
    daemon_ = std::make_unique<Kind>(
        "/usr/bin/dbus-daemon", std::vector<std::string>{"--config-file=" + konfiguration.string(),
                                                         "--nofork", "--print-address"});
    adresse_ = daemon_->zeile().value_or("");
  }
  const std::string& adresse() const { return adresse_; }

 private:
  std::unique_ptr<Kind> daemon_;
  std::string adresse_;
};

// A file manager on that bus that notes what it is asked to show.
class Dateimanager {
 public:
  explicit Dateimanager(const std::string& adresse)
      : kontext_(g_main_context_new()), schleife_(g_main_loop_new(kontext_, FALSE)) {
    faden_ = std::thread([this, adresse] {
      // GDBus delivers callbacks to the context that is the thread default at registration, so
      // this must come before anmelden(); gerufen and the name callback then run on this thread's
      // loop.
      g_main_context_push_thread_default(kontext_);
      verbindung_ = g_dbus_connection_new_for_address_sync(
          adresse.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      if (verbindung_ != nullptr) anmelden();
      g_main_loop_run(schleife_);
      g_main_context_pop_thread_default(kontext_);
    });
    std::unique_lock sperre(m_);
    // `da_` is set once the bus grants the name. If the connection fails, this waits the full 30 s
    // and da() returns false.
    cv_.wait_for(sperre, std::chrono::seconds(30), [this] { return da_; });
  }
  ~Dateimanager() {
    g_main_loop_quit(schleife_);
    faden_.join();
    // After the join no other thread of this class touches `verbindung_`. Closing it also gives up
    // the name, so later callers no longer find this file manager on the bus.
    if (verbindung_ != nullptr) {
      g_dbus_connection_close_sync(verbindung_, nullptr, nullptr);
      g_object_unref(verbindung_);
    }
    g_main_loop_unref(schleife_);
    g_main_context_unref(kontext_);
  }
  bool da() {
    std::lock_guard sperre(m_);
    return da_;
  }
  std::vector<std::string> gezeigt() {
    std::lock_guard sperre(m_);
    return gezeigt_;
  }

 private:
  void anmelden() {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable tafel = {&Dateimanager::gerufen, nullptr, nullptr, {}};
    g_dbus_connection_register_object(verbindung_, "/org/freedesktop/FileManager1",
                                      info->interfaces[0], &tafel, this, nullptr, nullptr);
    // The registration keeps its own reference to the interface description.
    g_dbus_node_info_unref(info);
    g_bus_own_name_on_connection(
        verbindung_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer selbst) {
          auto& d = *static_cast<Dateimanager*>(selbst);
          std::lock_guard sperre(d.m_);
          d.da_ = true;
          d.cv_.notify_all();
        },
        nullptr, this, nullptr);
  }
  static void gerufen(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* argumente, GDBusMethodInvocation* aufruf, gpointer selbst) {
    auto& d = *static_cast<Dateimanager*>(selbst);
    GVariant* liste = g_variant_get_child_value(argumente, 0);
    gsize n = 0;
    const gchar** uris = g_variant_get_strv(liste, &n);
    {
      std::lock_guard sperre(d.m_);
      // The strings belong to `liste` and g_free releases only the array, so they are copied
      // before the variant is released.
      for (gsize i = 0; i < n; ++i) d.gezeigt_.emplace_back(uris[i]);
    }
    g_free(uris);
    g_variant_unref(liste);
    // An empty reply, as ShowItems declares no results. The URIs are noted by now, so a caller
    // that has its answer can count on gezeigt() holding them.
    g_dbus_method_invocation_return_value(aufruf, nullptr);
  }

  GMainContext* kontext_;
  GMainLoop* schleife_;
  GDBusConnection* verbindung_ = nullptr;
  std::thread faden_;
  std::mutex m_;
  std::condition_variable cv_;
  bool da_ = false;
  std::vector<std::string> gezeigt_;
};

}  // namespace zarvik::test
