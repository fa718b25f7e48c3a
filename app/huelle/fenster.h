#pragma once
// The program's one window with its web view and the shell's services around it: the icons at
// the window's scale, the drops, the close request and the page's shell operations.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app/huelle/ablage.h"
#include "app/huelle/bruecke.h"
#include "app/huelle/fensterdienste.h"
#include "app/huelle/konfiguration.h"
#include "app/huelle/symbol.h"
#include "app/src/anwendung.h"

namespace zarvik {

class Fenster {
 public:
  // Creates the window from the configuration, shows it and loads the page. `vorspann` goes
  // before the page's global object (the file server's address). With `automatisiert` the view
  // may be driven by WebKit's automation (tests only).
  Fenster(const Fensterwerte& werte, WebKitWebContext* web, Bruecke& bruecke, Anwendung& app,
          const std::string& vorspann, bool automatisiert);
  Fenster(const Fenster&) = delete;
  Fenster& operator=(const Fenster&) = delete;

  WebKitWebView* ansicht() const { return ansicht_; }

 private:
  static gboolean schliessen_angefragt(GtkWidget*, GdkEvent*, gpointer selbst);
  static void zerstoert(GtkWidget*, gpointer selbst);
  static gboolean navigation_pruefen(WebKitWebView*, WebKitPolicyDecision* entscheidung,
                                     WebKitPolicyDecisionType art, gpointer);
  static void seitenaufbau_gewechselt(WebKitWebView*, WebKitLoadEvent ereignis, gpointer selbst);
  static void seite_abgestuerzt(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer selbst);

  Bruecke& bruecke_;
  Anwendung& app_;
  GtkWidget* fenster_ = nullptr;
  WebKitWebView* ansicht_ = nullptr;
  Fenstersymbol symbol_;
  std::unique_ptr<Ablage> ablage_;
  std::unique_ptr<Fensterdienste> dienste_;
};

}  // namespace zarvik
