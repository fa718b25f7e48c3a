/*
 * Builds the one window around the web view and passes events between GTK, WebKit, the page and
 * the application. Calls from the page come in through the bridge and go to `dienste_`; drops and
 * held close requests go back to the page as events. The constructor wires the parts together
 * first and loads the page last, because the callbacks use members it creates on the way. Once the
 * window is destroyed, the main loop is told to stop.
 */
#include "app/huelle/fenster.h"

#include <string>

#include "app/dienste/huellendienste.h"
#include "app/src/fenster_ereignis.h"
#include "app/src/seiten.h"

namespace zarvik {

namespace {

GdkRGBA als_rgba(const Farbe& f) {
  // GdkRGBA takes channels from 0 to 1, so 0xFF becomes 1.0 and 0x16 (22) about 0.086; with an
  // integer divisor nearly every value would drop to 0.
  return GdkRGBA{f.rot / 255.0, f.gruen / 255.0, f.blau / 255.0, f.alpha / 255.0};
}

// The window's own background, so no other colour shows before the view has painted.
void hintergrund_setzen(GtkWidget* fenster, const Farbe& farbe) {
  char css[96];
  // Alpha is left out: 0x16, 0x1C, 0x28 give `#161c28`, and the whole rule takes 37 characters of
  // the buffer.
  g_snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", farbe.rot, farbe.gruen,
             farbe.blau);
  GtkCssProvider* stil = gtk_css_provider_new();
  gtk_css_provider_load_from_data(stil, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(fenster), GTK_STYLE_PROVIDER(stil),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(stil);
}

// The preview player starts right after a render, without a click, and with its sound.
WebKitWebsitePolicies* abspielregeln() {
  return webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
}

}  // namespace

Fenster::Fenster(const Fensterwerte& werte, WebKitWebContext* web, Bruecke& bruecke, Anwendung& app,
                 const std::string& vorspann, bool automatisiert)
    : bruecke_(bruecke), app_(app) {
  WebKitUserContentManager* inhalte = webkit_user_content_manager_new();
  // The callback reads `dienste_` only when a call arrives: it is still null here and is created
  // below, before the page loads.
  bruecke_.anschliessen(
      inhalte, app_,
      [this](const std::string& name, const Json& parameter, Antwort antwort) {
        dienste_->rufen(name, parameter, std::move(antwort));
      },
      vorspann);
  WebKitWebsitePolicies* regeln = abspielregeln();
  // The automation flag and the web context can be set only at construction, hence `g_object_new`
  // with properties.
  ansicht_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", inhalte, "website-policies",
      regeln, "is-controlled-by-automation", automatisiert, nullptr));
  g_object_unref(regeln);
  g_object_unref(inhalte);
  const GdkRGBA farbe = als_rgba(werte.hintergrund);
  webkit_web_view_set_background_color(ansicht_, &farbe);
  g_signal_connect(ansicht_, "decide-policy", G_CALLBACK(&Fenster::navigation_pruefen), nullptr);
  g_signal_connect(ansicht_, "load-changed", G_CALLBACK(&Fenster::seitenaufbau_gewechselt), this);
  g_signal_connect(ansicht_, "web-process-terminated", G_CALLBACK(&Fenster::seite_abgestuerzt),
                   this);
  // Must exist before `dienste_`, which keeps a reference to it; the order of the members also
  // destroys `dienste_` first.
  ablage_ = std::make_unique<Ablage>(
      GTK_WIDGET(ansicht_), [this](std::string_view art, const auto& pfade) {
        bruecke_.ereignis(std::string(ablage_ereignis), ablage_nutzlast(art, pfade));
      });
  bruecke_.ansicht_setzen(ansicht_);

  fenster_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(fenster_), std::string(werte.titel).c_str());
  gtk_window_set_default_size(GTK_WINDOW(fenster_), werte.breite, werte.hoehe);
  gtk_widget_set_size_request(GTK_WIDGET(ansicht_), werte.min_breite, werte.min_hoehe);
  gtk_window_set_position(GTK_WINDOW(fenster_), GTK_WIN_POS_CENTER);
  hintergrund_setzen(fenster_, werte.hintergrund);
  gtk_container_add(GTK_CONTAINER(fenster_), GTK_WIDGET(ansicht_));
  dienste_ = std::make_unique<Fensterdienste>(GTK_WINDOW(fenster_), *ablage_, automatisiert);
  symbol_.anbringen(GTK_WINDOW(fenster_));
  g_signal_connect(fenster_, "delete-event", G_CALLBACK(&Fenster::schliessen_angefragt), this);
  g_signal_connect(fenster_, "destroy", G_CALLBACK(&Fenster::zerstoert), this);

  const std::string adresse = std::string(seitenursprung) + "/" + std::string(werte.seite);
  // Loading sets off `load-changed`, whose handler uses `dienste_`, so this has to stay after its
  // creation.
  webkit_web_view_load_uri(ansicht_, adresse.c_str());
  gtk_widget_show_all(fenster_);
  gtk_widget_grab_focus(GTK_WIDGET(ansicht_));
}

// The page decides when it holds the request; without its handlers the window simply closes.
gboolean Fenster::schliessen_angefragt(GtkWidget*, GdkEvent*, gpointer selbst) {
  auto& f = *static_cast<Fenster*>(selbst);
  fenster_ereignis(f.app_, FensterEreignis::schliessen_angefragt);
  // FALSE lets GTK go on and destroy the window, which leads to `zerstoert`; TRUE keeps it open
  // and leaves the next step to the page.
  if (!f.dienste_->schliessen_abgefangen()) return FALSE;
  f.bruecke_.ereignis(std::string(schliessen_ereignis), "null");
  return TRUE;
}

// Clears the bridge's view and both pointers before the application is told, so `ansicht()`
// returns null from here on. Leaving the main loop lets `huelle_ausfuehren` go on to wait for the
// background work.
void Fenster::zerstoert(GtkWidget*, gpointer selbst) {
  auto& f = *static_cast<Fenster*>(selbst);
  f.bruecke_.ansicht_setzen(nullptr);
  f.ansicht_ = nullptr;
  f.fenster_ = nullptr;
  fenster_ereignis(f.app_, FensterEreignis::zerstoert);
  gtk_main_quit();
}

// FALSE leaves a decision to WebKit, TRUE says it was made here. Responses and navigations within
// the page's origin are left to WebKit; a missing address or a request for a new window ends in
// the refusal.
gboolean Fenster::navigation_pruefen(WebKitWebView*, WebKitPolicyDecision* entscheidung,
                                     WebKitPolicyDecisionType art, gpointer) {
  if (art == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (art == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* aktion = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung));
    const char* ziel = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
    if (ziel != nullptr && im_seitenursprung(ziel)) return FALSE;
  }
  webkit_policy_decision_ignore(entscheidung);  // off the origin, and no new windows
  return TRUE;
}

// A page that loads anew, or whose process is gone, cannot answer a close request any more.
void Fenster::seitenaufbau_gewechselt(WebKitWebView*, WebKitLoadEvent ereignis, gpointer selbst) {
  if (ereignis == WEBKIT_LOAD_STARTED) static_cast<Fenster*>(selbst)->dienste_->seite_weg();
}

void Fenster::seite_abgestuerzt(WebKitWebView*, WebKitWebProcessTerminationReason,
                                gpointer selbst) {
  static_cast<Fenster*>(selbst)->dienste_->seite_weg();
}

}  // namespace zarvik
