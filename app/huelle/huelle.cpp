#include "app/huelle/huelle.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/huelle/bruecke.h"
#include "app/huelle/dateiserver.h"
#include "app/huelle/fenster.h"
#include "app/huelle/seitenschema.h"
#include "app/huelle/symbol.h"
#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"
#include "app/src/hauptkontext.h"
#include "app/src/seiten.h"
#include "app/version.h"
#include "kern/schreiben.h"

namespace zarvik {

namespace {

bool automatisierung_erlaubt() {
  // Only the exact value "1" turns automation on; "true" or "01" leave it off.
  const char* wert = std::getenv(automatisierung_variable);
  return wert != nullptr && std::string(wert) == "1";
}

// Website data, and with it the page's local storage, lives in the work folder beside its
// temporary subfolders, so it survives restarts and the start-up clean-up.
WebKitWebsiteDataManager* webdaten_bauen() {
  auto ordner = arbeitsordner();
  // Without a work folder the website data is kept in memory only: the program still runs, but the
  // page's storage is lost when it ends.
  if (!ordner) return webkit_website_data_manager_new_ephemeral();
  const std::string daten = (ordner.wert() / "web" / "daten").string();
  const std::string zwischen = (ordner.wert() / "web" / "zwischenspeicher").string();
  return webkit_website_data_manager_new("base-data-directory", daten.c_str(),
                                         "base-cache-directory", zwischen.c_str(), nullptr);
}

// The user data of both automation signals. `fenster` is null at first, because the signal is
// connected before the window is built, and is filled in before the main loop runs. The struct
// must live as long as the loop, since the signals hold its address.
struct Automatisierung {
  const Kontext* kontext;
  Fenster* fenster;
};

// Hands over the view that is already in the window, so a session drives the program's own page
// and no second view is made.
WebKitWebView* ansicht_fuer_automatisierung(WebKitAutomationSession*, gpointer daten) {
  return static_cast<Automatisierung*>(daten)->fenster->ansicht();
}

void automatisierung_begonnen(WebKitWebContext*, WebKitAutomationSession* sitzung, gpointer daten) {
  const Kontext& kontext = *static_cast<Automatisierung*>(daten)->kontext;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kontext.name).c_str());
  webkit_application_info_set_version(info, version_haupt, version_neben, version_flick);
  webkit_automation_session_set_application_info(sitzung, info);
  webkit_application_info_unref(info);
  g_signal_connect(sitzung, "create-web-view", G_CALLBACK(ansicht_fuer_automatisierung), daten);
}

// So `navigator.language` is the user's own.
void sprachen_setzen(WebKitWebContext* web) {
  const std::vector<std::string> sprachen = bevorzugte_sprachen(g_get_language_names());
  // With no usable name WebKit keeps its own default.
  if (sprachen.empty()) return;
  std::vector<const char*> liste;
  for (const std::string& sprache : sprachen) liste.push_back(sprache.c_str());
  // WebKit reads the array up to a null pointer. The entries point into `sprachen`, which must not
  // change until the call is done.
  liste.push_back(nullptr);
  webkit_web_context_set_preferred_languages(web, liste.data());
}

// Without it the window opens without a default icon; its own pair follows at once.
void standardsymbol_setzen(std::string_view png) {
  GdkPixbuf* bild = bild_aus_png(png);
  if (bild == nullptr) return;
  gtk_window_set_default_icon(bild);
  g_object_unref(bild);
}

// What the window's transport needs of the file server: `const dateiserver = {...};`.
std::string dateiserver_vorspann(const Dateiserver& dateien) {
  Schreiber s;
  s.objekt_auf();
  s.feld("ursprung", dateien.ursprung());
  s.feld("schluessel", dateien.schluessel());
  s.objekt_zu();
  // The JSON text is also a valid JavaScript object literal, so it can stand in the script as it
  // is. Without a port `ursprung` is an empty string there.
  return "const dateiserver = " + std::move(s).fertig() + ";\n";
}

std::string anzeige_fehler() {
  const char* anzeige = std::getenv("DISPLAY");
  return std::string("cannot open display: ") + (anzeige != nullptr ? anzeige : "");
}

}  // namespace

// Turns locale names into language tags, keeping their order of preference. "de_DE.UTF-8",
// "de_DE", "de.UTF-8", "de", "C" gives "de-DE", "de": encoding and modifier are cut off, what then
// repeats is dropped, and "C" and "POSIX" name no language. A null list gives an empty result.
std::vector<std::string> bevorzugte_sprachen(const char* const* namen) {
  std::vector<std::string> sprachen;
  for (; namen != nullptr && *namen != nullptr; ++namen) {
    std::string name(*namen);
    // With neither sign in the name the search gives npos, and the whole name is kept.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") continue;
    std::replace(name.begin(), name.end(), '_', '-');
    if (std::find(sprachen.begin(), sprachen.end(), name) == sprachen.end())
      sprachen.push_back(name);
  }
  return sprachen;
}

Ergebnis<int> huelle_ausfuehren(const Kontext& kontext, std::vector<std::string> argumente) {
  // The desktop ties the window to the entry named after the identifier by its class on X11 and
  // its application id on Wayland, which GTK would take from the executable's file name: the
  // program's name before GTK starts and reads it, the class after GTK's start has made it from
  // the name with a capital first letter.
  const std::string programmname(kontext.kennung);
  g_set_prgname(programmname.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Fehler{anzeige_fehler()};
  gdk_set_program_class(programmname.c_str());
  standardsymbol_setzen(kontext.standardsymbol);
  Hauptkontext haupt(g_main_context_default());
  Bruecke bruecke(haupt);
  Anwendung app(std::move(argumente),
                [&bruecke](const std::string& name, const std::string& nutzlast) {
                  bruecke.ereignis(name, nutzlast);
                });

  const Dateiserver dateien;
  WebKitWebsiteDataManager* daten = webdaten_bauen();
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(daten);
  g_object_unref(daten);
  seitenschema_anmelden(web, inhaltsregeln_mit_medien(dateien.ursprung()));
  sprachen_setzen(web);
  const bool automatisiert = automatisierung_erlaubt();

  // Automation is allowed before the view exists, so the view can be handed to a session.
  Automatisierung automatisierung{&kontext, nullptr};
  if (automatisiert) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(automatisierung_begonnen),
                     &automatisierung);
  }
  Fenster fenster(kontext.fenster, web, bruecke, app, dateiserver_vorspann(dateien), automatisiert);
  automatisierung.fenster = &fenster;
  aufraeumen();
  gtk_main();
  app.hintergrund().abwarten();
  g_object_unref(web);
  return 0;
}

}  // namespace zarvik
