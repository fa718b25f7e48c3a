#include "app/huelle/huelle.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

#include "app/huelle/bruecke.h"
#include "app/huelle/fenster.h"
#include "app/huelle/seitenschema.h"
#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"
#include "app/src/hauptkontext.h"
#include "app/version.h"

namespace zarvik {

namespace {

bool automatisierung_erlaubt() {
  const char* wert = std::getenv(automatisierung_variable);
  return wert != nullptr && std::string(wert) == "1";
}

// Website data, and with it the page's local storage, lives in the work folder beside its
// temporary subfolders, so it survives restarts and the start-up clean-up.
WebKitWebsiteDataManager* webdaten_bauen() {
  auto ordner = arbeitsordner();
  if (!ordner) return webkit_website_data_manager_new_ephemeral();
  const std::string daten = (ordner.wert() / "web" / "daten").string();
  const std::string zwischen = (ordner.wert() / "web" / "zwischenspeicher").string();
  return webkit_website_data_manager_new("base-data-directory", daten.c_str(),
                                         "base-cache-directory", zwischen.c_str(), nullptr);
}

struct Automatisierung {
  const Kontext* kontext;
  Fenster* fenster;
};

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

std::string anzeige_fehler() {
  const char* anzeige = std::getenv("DISPLAY");
  return std::string("cannot open display: ") + (anzeige != nullptr ? anzeige : "");
}

}  // namespace

Ergebnis<int> huelle_ausfuehren(const Kontext& kontext, std::vector<std::string> argumente) {
  if (!gtk_init_check(nullptr, nullptr)) return Fehler{anzeige_fehler()};
  Hauptkontext haupt(g_main_context_default());
  Bruecke bruecke(haupt);
  Anwendung app(std::move(argumente),
                [&bruecke](const std::string& name, const std::string& nutzlast) {
                  bruecke.ereignis(name, nutzlast);
                });

  WebKitWebsiteDataManager* daten = webdaten_bauen();
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(daten);
  g_object_unref(daten);
  seitenschema_anmelden(web);
  const bool automatisiert = automatisierung_erlaubt();

  // Automation is allowed before the view exists, so the view can be handed to a session.
  Automatisierung automatisierung{&kontext, nullptr};
  if (automatisiert) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(automatisierung_begonnen),
                     &automatisierung);
  }
  Fenster fenster(kontext.fenster, web, bruecke, app, automatisiert);
  automatisierung.fenster = &fenster;
  aufraeumen();
  gtk_main();
  app.hintergrund().abwarten();
  g_object_unref(web);
  return 0;
}

}  // namespace zarvik
