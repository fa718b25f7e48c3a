#pragma once
// The program icon: its images at 14 sizes, embedded at build time from icons/zarvik.svg, and the
// window's icon list at the window's scale. GTK's form of a window icon that fits the display:
// the big icon at 32 × scale, the small one at 16 × scale, set again on every change of scale.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <array>
#include <span>
#include <string_view>

#include "app/src/seiten.h"

namespace zarvik {

// Written at build time: "16x16.png" … "256x256.png".
std::span<const Eingebettet> symbolbilder();

inline constexpr std::array<int, 14> symbolgroessen{16, 20, 24, 28, 32, 40,  48,
                                                    56, 64, 72, 80, 96, 128, 256};

// The embedded PNG of one of the sizes above; empty for any other.
std::string_view symbol_png(int groesse);

struct Symbolpaar {
  int gross = 32;
  int klein = 16;
};

// The sizes in device pixels for a scale factor: 32 × scale and 16 × scale, each at least 16.
Symbolpaar symbolpaar_fuer(int skala);

// An embedded PNG decoded; nullptr when it cannot be. The caller owns the reference.
GdkPixbuf* bild_aus_png(std::string_view png);

// The icon drawn at exactly `groesse` pixels: the embedded image of that size, else the next
// larger one (the largest when none is larger) scaled to it. nullptr when it cannot be decoded.
// The caller owns the reference.
GdkPixbuf* symbol_lesen(int groesse);

// The icons that one window shows. At creation and on every scale change of the window the pair
// for its scale is set; the new pair is in place before the one set before it is let go. A change
// that reaches a window already gone does nothing.
class Fenstersymbol {
 public:
  Fenstersymbol() = default;
  Fenstersymbol(const Fenstersymbol&) = delete;
  Fenstersymbol& operator=(const Fenstersymbol&) = delete;
  ~Fenstersymbol();

  void anbringen(GtkWindow* fenster);
  // Sets the pair for `skala`; without a window, or when an image fails, nothing changes.
  void setzen(int skala);

 private:
  static void skala_gewechselt(GObject*, GParamSpec*, gpointer selbst);
  void freigeben();

  GtkWindow* fenster_ = nullptr;  // a weak pointer: null once the window is gone
  std::array<GdkPixbuf*, 2> gesetzt_{};
};

}  // namespace zarvik
