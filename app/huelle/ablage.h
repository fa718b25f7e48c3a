#pragma once
// Files dragged from outside onto the web view: caught before WebKit sees them (so WebKit never
// opens a dropped file) and reported as the shell's drop events with the files' paths. Drags
// that carry no file list are left to WebKit.

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

// The local paths of the URIs of a dropped file list; other URIs (other schemes, files of other
// machines) are left out.
std::vector<std::filesystem::path> pfade_aus_uris(const std::vector<std::string>& uris);

class Ablage {
 public:
  // art: "enter", "over", "leave" (no paths) or "drop" (with the paths).
  using Melden =
      std::function<void(std::string_view art, const std::vector<std::filesystem::path>& pfade)>;

  Ablage(GtkWidget* ansicht, Melden melden);
  Ablage(const Ablage&) = delete;
  Ablage& operator=(const Ablage&) = delete;
  ~Ablage();

  // A drop as a file manager makes it, for tests (no drag can be made under Xvfb): enter, over
  // and the drop of the URIs, through the same steps as a real one.
  void einspielen(const std::vector<std::string>& uris);

 private:
  static gboolean bewegt(GtkWidget*, GdkDragContext* ziehen, gint, gint, guint zeit, gpointer);
  static void verlassen(GtkWidget* ansicht, GdkDragContext* ziehen, guint, gpointer);
  static gboolean fallen_gelassen(GtkWidget* ansicht, GdkDragContext* ziehen, gint, gint,
                                  guint zeit, gpointer);
  static void daten_da(GtkWidget* ansicht, GdkDragContext* ziehen, gint, gint,
                       GtkSelectionData* daten, guint, guint zeit, gpointer);
  void schweben();
  void ablegen(const std::vector<std::string>& uris);

  GtkWidget* ansicht_;  // a weak pointer: null once the view is gone
  Melden melden_;
  bool drueber_ = false;   // since the last enter
  bool abgelegt_ = false;  // a drop has asked for the file list
};

}  // namespace zarvik
