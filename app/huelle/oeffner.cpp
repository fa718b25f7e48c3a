/*
 * Hands links and folders to the desktop's programs and reports the outcome through the caller's
 * Antwort. A link is checked, opened and answered in one go. Showing a file runs asynchronously:
 * im_ordner_zeigen checks the path and asks for the session bus, bus_da sends the D-Bus call, and
 * gezeigt takes its reply. One Zeigen travels through these steps, and a failure at the bus or the
 * call ends in ordner_oeffnen.
 */
#include "app/huelle/oeffner.h"

#include <gio/gio.h>

#include <memory>
#include <system_error>

#include "app/dienste/verweis.h"
#include "app/kommandos/antwort_json.h"
#include "kern/plattform/oeffnen.h"
#include "kern/plattform/prozess.h"
#include "kern/texte.h"

namespace zarvik {

namespace {

namespace fs = std::filesystem;

// A file manager that starts slowly is still waited for; a hung one is not.
constexpr int zeigen_frist_ms = 10000;

// What the asynchronous steps need after im_ordner_zeigen has returned. A unique_ptr owns it;
// release() passes it to GLib as callback data, and the callback wraps it again at once, so each
// early return frees it.
struct Zeigen {
  Antwort antwort;
  std::string datei;  // file URI
  fs::path ordner;
};

Fehler ordner_fehler(const std::string& detail) {
  return Fehler{text_waehlen(texte::ordner_nicht_gezeigt) + ": " + detail};
}

void ordner_oeffnen(std::unique_ptr<Zeigen> zeigen) {
  auto geoeffnet = plattform::mit_standardprogramm_oeffnen(zeigen->ordner);
  if (!geoeffnet) return zeigen->antwort.geben(ordner_fehler(geoeffnet.fehler()));
  zeigen->antwort.geben(antwort_json_null());
}

void gezeigt(GObject* bus, GAsyncResult* ergebnis, gpointer daten) {
  std::unique_ptr<Zeigen> zeigen(static_cast<Zeigen*>(daten));
  GError* fehler = nullptr;
  GVariant* antwort = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), ergebnis, &fehler);
  if (antwort == nullptr) {
    // The reason is dropped because opening the folder is still to be tried; only a failure there
    // reaches the page.
    g_clear_error(&fehler);
    return ordner_oeffnen(std::move(zeigen));
  }
  g_variant_unref(antwort);
  zeigen->antwort.geben(antwort_json_null());
}

void bus_da(GObject*, GAsyncResult* ergebnis, gpointer daten) {
  std::unique_ptr<Zeigen> zeigen(static_cast<Zeigen*>(daten));
  GDBusConnection* bus = g_bus_get_finish(ergebnis, nullptr);
  if (bus == nullptr) return ordner_oeffnen(std::move(zeigen));
  // These pointers borrow from zeigen; g_variant_new copies the text, so nothing here has to
  // outlive the call.
  const char* dateien[] = {zeigen->datei.c_str(), nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", dateien, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         zeigen_frist_ms, nullptr, gezeigt, zeigen.release());
  // The pending call holds its own reference to the connection.
  g_object_unref(bus);
}

}  // namespace

void verweis_oeffnen(const std::string& adresse, Antwort antwort) {
  if (auto erlaubt = verweis_pruefen(adresse); !erlaubt)
    return antwort.geben(Fehler{erlaubt.fehler()});
  auto geoeffnet = plattform::adresse_mit_standardprogramm_oeffnen(adresse);
  if (!geoeffnet)
    return antwort.geben(
        Fehler{text_waehlen(texte::verweis_nicht_geoeffnet) + ": " + geoeffnet.fehler()});
  antwort.geben(antwort_json_null());
}

void im_ordner_zeigen(const fs::path& pfad, Antwort antwort) {
  // A std::filesystem path may hold a zero character, but c_str() below would end there and name
  // another file.
  if (!pfad.is_absolute() || pfad.native().find('\0') != std::string::npos)
    return antwort.geben(ordner_fehler(text_waehlen(texte::pfad_nicht_absolut)));
  std::error_code fehler;
  // Does not follow a link, so a link whose target is gone can still be shown; a missing file sets
  // the error.
  static_cast<void>(fs::symlink_status(pfad, fehler));
  if (fehler) return antwort.geben(ordner_fehler(plattform::systemfehler_text(fehler.value())));
  GFile* datei = g_file_new_for_path(pfad.c_str());
  char* uri = g_file_get_uri(datei);
  g_object_unref(datei);
  auto zeigen = std::make_unique<Zeigen>(Zeigen{std::move(antwort), uri, pfad.parent_path()});
  g_free(uri);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, bus_da, zeigen.release());
}

}  // namespace zarvik
