/*
 * Hands a URI to GIO's default handler; a file path is first converted to a URI and then takes the
 * same way.
 */
#include "kern/plattform/oeffnen.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace zarvik::plattform {

namespace {

struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};

// Takes over the GError: the message is copied before the error is freed, so callers must not use
// their pointer afterwards.
Fehler gio_fehler(GError* fehler) {
  std::string text = fehler != nullptr ? fehler->message : "unknown error";
  g_clear_error(&fehler);
  return Fehler{text};
}

}  // namespace

Ergebnis<void> mit_standardprogramm_oeffnen(const std::filesystem::path& datei) {
  GError* fehler = nullptr;
  // GLib needs an absolute path here; a relative one ends as an error.
  std::unique_ptr<gchar, GFree> uri(g_filename_to_uri(datei.c_str(), nullptr, &fehler));
  if (!uri) return gio_fehler(fehler);
  return adresse_mit_standardprogramm_oeffnen(uri.get());
}

Ergebnis<void> adresse_mit_standardprogramm_oeffnen(const std::string& uri) {
  GError* fehler = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &fehler)) return gio_fehler(fehler);
  return {};
}

}  // namespace zarvik::plattform
