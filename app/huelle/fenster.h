#pragma once
// The program's one window with its web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/huelle/bruecke.h"
#include "app/huelle/konfiguration.h"
#include "app/src/anwendung.h"

namespace zarvik {

class Fenster {
 public:
  // Creates the window from the configuration, shows it and loads the page. With `automatisiert`
  // the view may be driven by WebKit's automation (tests only).
  Fenster(const Fensterwerte& werte, WebKitWebContext* web, Bruecke& bruecke, Anwendung& app,
          bool automatisiert);
  Fenster(const Fenster&) = delete;
  Fenster& operator=(const Fenster&) = delete;

  WebKitWebView* ansicht() const { return ansicht_; }

 private:
  static gboolean schliessen_angefragt(GtkWidget*, GdkEvent*, gpointer selbst);
  static void zerstoert(GtkWidget*, gpointer selbst);
  static gboolean navigation_pruefen(WebKitWebView*, WebKitPolicyDecision* entscheidung,
                                     WebKitPolicyDecisionType art, gpointer);

  Bruecke& bruecke_;
  Anwendung& app_;
  GtkWidget* fenster_ = nullptr;
  WebKitWebView* ansicht_ = nullptr;
};

}  // namespace zarvik
