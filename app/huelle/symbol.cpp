/*
 * Finds, decodes and scales the embedded icon images and keeps a window's icon pair matched to its
 * scale factor. `anbringen` sets the first pair and listens for scale changes, which lead back to
 * `setzen`. Decoded images are counted references: `gesetzt_` holds those of the current pair
 * until the next one replaces it or the object goes.
 */
#include "app/huelle/symbol.h"

#include <algorithm>
#include <string>

#include "kern/zahlen.h"

namespace zarvik {

GdkPixbuf* bild_aus_png(std::string_view png) {
  if (png.empty()) return nullptr;
  GdkPixbufLoader* leser = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (leser == nullptr) return nullptr;
  const bool geschrieben = gdk_pixbuf_loader_write(
      leser, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
  const bool geschlossen = gdk_pixbuf_loader_close(leser, nullptr);  // always, even after a failure
  GdkPixbuf* bild = geschrieben && geschlossen ? gdk_pixbuf_loader_get_pixbuf(leser) : nullptr;
  // The loader owns the image it returns, so it needs a reference of its own to outlast the
  // loader.
  if (bild != nullptr) g_object_ref(bild);
  g_object_unref(leser);
  return bild;
}

std::string_view symbol_png(int groesse) {
  const std::string name = ganzzahl_text(groesse) + "x" + ganzzahl_text(groesse) + ".png";
  for (const Eingebettet& bild : symbolbilder())
    if (bild.pfad == name) return bild.inhalt;
  return {};
}

// Scale 2 gives 64 and 32; a scale of 0 would give 16 and 16 through the lower bound.
Symbolpaar symbolpaar_fuer(int skala) {
  return {std::max(16, 32 * skala), std::max(16, 16 * skala)};
}

GdkPixbuf* symbol_lesen(int groesse) {
  // The search needs `symbolgroessen` in ascending order: 36 finds 40 and is scaled down, 48 is
  // found exactly, and 300 falls back to 256 and is scaled up.
  const auto vorlage = std::lower_bound(symbolgroessen.begin(), symbolgroessen.end(), groesse);
  const int quelle = vorlage == symbolgroessen.end() ? symbolgroessen.back() : *vorlage;
  GdkPixbuf* bild = bild_aus_png(symbol_png(quelle));
  if (bild == nullptr || quelle == groesse) return bild;
  GdkPixbuf* passend = gdk_pixbuf_scale_simple(bild, groesse, groesse, GDK_INTERP_HYPER);
  g_object_unref(bild);
  return passend;
}

Fenstersymbol::~Fenstersymbol() {
  if (fenster_ != nullptr) {
    // The signal carries a plain pointer to this object, so a window that lives on must not keep
    // the handler.
    g_signal_handlers_disconnect_by_data(fenster_, this);
    g_object_remove_weak_pointer(G_OBJECT(fenster_), reinterpret_cast<gpointer*>(&fenster_));
  }
  freigeben();
}

void Fenstersymbol::anbringen(GtkWindow* fenster) {
  fenster_ = fenster;
  g_object_add_weak_pointer(G_OBJECT(fenster_), reinterpret_cast<gpointer*>(&fenster_));
  g_signal_connect(fenster_, "notify::scale-factor", G_CALLBACK(&Fenstersymbol::skala_gewechselt),
                   this);
  // The signal reports only changes, so the first pair is set by hand.
  setzen(gtk_widget_get_scale_factor(GTK_WIDGET(fenster_)));
}

void Fenstersymbol::setzen(int skala) {
  if (fenster_ == nullptr) return;
  const Symbolpaar paar = symbolpaar_fuer(skala);
  GdkPixbuf* gross = symbol_lesen(paar.gross);
  GdkPixbuf* klein = symbol_lesen(paar.klein);
  if (gross == nullptr || klein == nullptr) {
    if (gross != nullptr) g_object_unref(gross);
    if (klein != nullptr) g_object_unref(klein);
    return;
  }
  GList* liste = g_list_append(g_list_append(nullptr, gross), klein);
  gtk_window_set_icon_list(fenster_, liste);
  // Frees only the list's nodes; the references to the images pass to `gesetzt_`.
  g_list_free(liste);
  // It must also run before the assignment, or it would release the new pair instead of the old
  // one.
  freigeben();  // only now: the window holds the new pair
  gesetzt_ = {gross, klein};
}

void Fenstersymbol::skala_gewechselt(GObject* fenster, GParamSpec*, gpointer selbst) {
  static_cast<Fenstersymbol*>(selbst)->setzen(gtk_widget_get_scale_factor(GTK_WIDGET(fenster)));
}

void Fenstersymbol::freigeben() {
  for (GdkPixbuf*& bild : gesetzt_) {
    if (bild != nullptr) g_object_unref(bild);
    // Emptied slots make a repeated call harmless, as when the destructor follows an earlier
    // release.
    bild = nullptr;
  }
}

}  // namespace zarvik
