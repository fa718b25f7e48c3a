/*
 * Catches file drags on a widget through four GTK signals and reports them as enter, over, leave
 * and drop. The motion handler reports hovering, the drop handler only asks for the file list, and
 * the list arrives later in daten_da, which reports the paths. Two flags carry the state between
 * these signals: drueber_ separates the first motion from the following ones, and abgelegt_ marks
 * a list that was asked for here. Signals of other drags are passed on untouched.
 */
#include "app/huelle/ablage.h"

#include <glib.h>

namespace zarvik {

namespace {

constexpr const char* dateiliste = "text/uri-list";

bool bringt_dateien(GdkDragContext* ziehen) {
  const GdkAtom ziel = gdk_atom_intern_static_string(dateiliste);
  for (GList* art = gdk_drag_context_list_targets(ziehen); art != nullptr; art = art->next)
    if (GDK_POINTER_TO_ATOM(art->data) == ziel) return true;
  return false;
}

}  // namespace

std::vector<std::filesystem::path> pfade_aus_uris(const std::vector<std::string>& uris) {
  std::vector<std::filesystem::path> pfade;
  for (const std::string& uri : uris) {
    gchar* rechner = nullptr;
    gchar* pfad = g_filename_from_uri(uri.c_str(), &rechner, nullptr);
    // A file of another machine is no path here.
    const bool hier = rechner == nullptr || g_strcmp0(rechner, "localhost") == 0;
    if (pfad != nullptr && hier) pfade.emplace_back(pfad);
    g_free(pfad);
    g_free(rechner);
  }
  return pfade;
}

// Connected first, so these run before the view's own handlers and keep them out.
Ablage::Ablage(GtkWidget* ansicht, Melden melden) : ansicht_(ansicht), melden_(std::move(melden)) {
  // GTK sets ansicht_ to null when the view is destroyed, which lets the destructor see that there
  // is nothing left to disconnect.
  g_object_add_weak_pointer(G_OBJECT(ansicht_), reinterpret_cast<gpointer*>(&ansicht_));
  g_signal_connect(ansicht_, "drag-motion", G_CALLBACK(&Ablage::bewegt), this);
  g_signal_connect(ansicht_, "drag-leave", G_CALLBACK(&Ablage::verlassen), this);
  g_signal_connect(ansicht_, "drag-drop", G_CALLBACK(&Ablage::fallen_gelassen), this);
  g_signal_connect(ansicht_, "drag-data-received", G_CALLBACK(&Ablage::daten_da), this);
}

Ablage::~Ablage() {
  if (ansicht_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(ansicht_, this);
  g_object_remove_weak_pointer(G_OBJECT(ansicht_), reinterpret_cast<gpointer*>(&ansicht_));
}

void Ablage::einspielen(const std::vector<std::string>& uris) {
  // The first call reports "enter" and sets drueber_, the second therefore reports "over".
  schweben();
  schweben();
  ablegen(uris);
}

gboolean Ablage::bewegt(GtkWidget*, GdkDragContext* ziehen, gint, gint, guint zeit,
                        gpointer selbst) {
  // FALSE lets the signal travel on to the view's own handler; TRUE further down ends it here.
  if (!bringt_dateien(ziehen)) return FALSE;
  static_cast<Ablage*>(selbst)->schweben();
  gdk_drag_status(ziehen, GDK_ACTION_COPY, zeit);
  return TRUE;
}

void Ablage::verlassen(GtkWidget* ansicht, GdkDragContext*, guint, gpointer selbst) {
  auto& ablage = *static_cast<Ablage*>(selbst);
  // Not set for a drag without files, whose leave belongs to the view.
  if (!ablage.drueber_) return;
  ablage.drueber_ = false;
  ablage.melden_("leave", {});
  // This signal has no return value to end it with, so its emission is stopped by name.
  g_signal_stop_emission_by_name(ansicht, "drag-leave");
}

gboolean Ablage::fallen_gelassen(GtkWidget* ansicht, GdkDragContext* ziehen, gint, gint, guint zeit,
                                 gpointer selbst) {
  if (!bringt_dateien(ziehen)) return FALSE;
  // Set before the request, because daten_da also runs for data the view itself has asked for and
  // tells the two apart by this flag.
  static_cast<Ablage*>(selbst)->abgelegt_ = true;
  gtk_drag_get_data(ansicht, ziehen, gdk_atom_intern_static_string(dateiliste), zeit);
  return TRUE;
}

void Ablage::daten_da(GtkWidget* ansicht, GdkDragContext* ziehen, gint, gint,
                      GtkSelectionData* daten, guint, guint zeit, gpointer selbst) {
  auto& ablage = *static_cast<Ablage*>(selbst);
  if (!ablage.abgelegt_) return;
  ablage.abgelegt_ = false;
  std::vector<std::string> uris;
  // The result is null when the data holds no URIs; the drop is then still reported, with no
  // paths, so the page can end its hover state.
  if (gchar** liste = gtk_selection_data_get_uris(daten); liste != nullptr) {
    for (gchar** uri = liste; *uri != nullptr; ++uri) uris.emplace_back(*uri);
    g_strfreev(liste);
  }
  ablage.ablegen(uris);
  // Reports success to the source and, with FALSE, that it must not delete its files: the drop is
  // a copy.
  gtk_drag_finish(ziehen, TRUE, FALSE, zeit);
  g_signal_stop_emission_by_name(ansicht, "drag-data-received");
}

void Ablage::schweben() {
  // The flag has to be read before it is set, or "enter" would never be reported.
  melden_(drueber_ ? "over" : "enter", {});
  drueber_ = true;
}

void Ablage::ablegen(const std::vector<std::string>& uris) {
  drueber_ = false;
  melden_("drop", pfade_aus_uris(uris));
}

}  // namespace zarvik
