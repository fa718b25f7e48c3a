/*
 * Keeps the machine awake through a lock that lasts as long as a file descriptor stays open. The
 * first job takes the descriptor from logind over D-Bus, later jobs only raise the count, and the
 * last release closes it.
 */
#include "kern/plattform/wach.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <string>

#include "kern/texte.h"

namespace zarvik::plattform {

ZaehlenderWachhalter::~ZaehlenderWachhalter() {
  if (fd_ >= 0) ::close(fd_);
}

void ZaehlenderWachhalter::halten() {
  std::lock_guard sperre(sperre_);
  // A failed take leaves -1 but the job still counts, so the next attempt comes only after the
  // count has returned to 0.
  if (jobs_ == 0) fd_ = sperre_nehmen_();
  ++jobs_;
}

void ZaehlenderWachhalter::loslassen() {
  std::lock_guard sperre(sperre_);
  // With two jobs the first release stops here at 1. A release without a job is ignored, so the
  // unsigned count cannot wrap.
  if (jobs_ == 0 || --jobs_ > 0) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int logind_sperre_nehmen() {
  GError* fehler = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &fehler);
  if (bus == nullptr) {
    g_clear_error(&fehler);
    return -1;
  }
  // The shared connection would otherwise end the whole program when the bus goes away.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  const std::string warum = text_waehlen(texte::wach_grund);
  GUnixFDList* fds = nullptr;
  GVariant* antwort = g_dbus_connection_call_with_unix_fd_list_sync(
      bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
      "Inhibit", g_variant_new("(ssss)", "sleep:idle", "Zarvik", warum.c_str(), "block"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &fds, nullptr, &fehler);
  g_object_unref(bus);
  int fd = -1;
  if (antwort != nullptr) {
    gint32 index = -1;
    // The reply carries an index into the descriptor list, not the descriptor itself.
    g_variant_get(antwort, "(h)", &index);
    // A duplicate with close-on-exec set: no ffmpeg child inherits the lock.
    if (fds != nullptr) fd = g_unix_fd_list_get(fds, index, nullptr);
    g_variant_unref(antwort);
  }
  if (fds != nullptr) g_object_unref(fds);
  g_clear_error(&fehler);
  return fd;
}

Wachhalter& system_wachhalter() {
  static ZaehlenderWachhalter halter(logind_sperre_nehmen);
  return halter;
}

}  // namespace zarvik::plattform
