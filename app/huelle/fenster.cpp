#include "app/huelle/fenster.h"

#include <string>

#include "app/src/fenster_ereignis.h"
#include "app/src/seiten.h"

namespace zarvik {

namespace {

GdkRGBA als_rgba(const Farbe& f) {
  return GdkRGBA{f.rot / 255.0, f.gruen / 255.0, f.blau / 255.0, f.alpha / 255.0};
}

// The window's own background, so no other colour shows before the view has painted.
void hintergrund_setzen(GtkWidget* fenster, const Farbe& farbe) {
  char css[96];
  g_snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", farbe.rot, farbe.gruen,
             farbe.blau);
  GtkCssProvider* stil = gtk_css_provider_new();
  gtk_css_provider_load_from_data(stil, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(fenster), GTK_STYLE_PROVIDER(stil),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(stil);
}

}  // namespace

Fenster::Fenster(const Fensterwerte& werte, WebKitWebContext* web, Bruecke& bruecke, Anwendung& app,
                 bool automatisiert)
    : bruecke_(bruecke), app_(app) {
  WebKitUserContentManager* inhalte = webkit_user_content_manager_new();
  bruecke_.anschliessen(inhalte, app_);
  ansicht_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager",
                                   inhalte, "is-controlled-by-automation", automatisiert, nullptr));
  g_object_unref(inhalte);
  const GdkRGBA farbe = als_rgba(werte.hintergrund);
  webkit_web_view_set_background_color(ansicht_, &farbe);
  g_signal_connect(ansicht_, "decide-policy", G_CALLBACK(&Fenster::navigation_pruefen), nullptr);
  bruecke_.ansicht_setzen(ansicht_);

  fenster_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(fenster_), std::string(werte.titel).c_str());
  gtk_window_set_default_size(GTK_WINDOW(fenster_), werte.breite, werte.hoehe);
  gtk_widget_set_size_request(GTK_WIDGET(ansicht_), werte.min_breite, werte.min_hoehe);
  gtk_window_set_position(GTK_WINDOW(fenster_), GTK_WIN_POS_CENTER);
  hintergrund_setzen(fenster_, werte.hintergrund);
  gtk_container_add(GTK_CONTAINER(fenster_), GTK_WIDGET(ansicht_));
  g_signal_connect(fenster_, "delete-event", G_CALLBACK(&Fenster::schliessen_angefragt), this);
  g_signal_connect(fenster_, "destroy", G_CALLBACK(&Fenster::zerstoert), this);

  const std::string adresse = std::string(seitenursprung) + "/" + std::string(werte.seite);
  webkit_web_view_load_uri(ansicht_, adresse.c_str());
  gtk_widget_show_all(fenster_);
  gtk_widget_grab_focus(GTK_WIDGET(ansicht_));
}

gboolean Fenster::schliessen_angefragt(GtkWidget*, GdkEvent*, gpointer selbst) {
  fenster_ereignis(static_cast<Fenster*>(selbst)->app_, FensterEreignis::schliessen_angefragt);
  return FALSE;  // the page's close guard comes with the page's window services
}

void Fenster::zerstoert(GtkWidget*, gpointer selbst) {
  auto& f = *static_cast<Fenster*>(selbst);
  f.bruecke_.ansicht_setzen(nullptr);
  f.ansicht_ = nullptr;
  f.fenster_ = nullptr;
  fenster_ereignis(f.app_, FensterEreignis::zerstoert);
  gtk_main_quit();
}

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

}  // namespace zarvik
