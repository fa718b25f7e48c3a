#pragma once
// The window program's fixed configuration, built once at start on the configuration thread.

#include <cstdint>
#include <string_view>

namespace zarvik {

struct Farbe {
  std::uint8_t rot = 0;
  std::uint8_t gruen = 0;
  std::uint8_t blau = 0;
  std::uint8_t alpha = 0xFF;
};

// The one window; sizes in logical pixels of its inner area.
struct Fensterwerte {
  std::string_view titel = "Zarvik";
  int breite = 1320;
  int hoehe = 880;
  int min_breite = 1000;
  int min_hoehe = 660;
  // The page's night blue, shown until the page has painted.
  Farbe hintergrund{0x16, 0x1C, 0x28, 0xFF};
  std::string_view seite = "index.html";
};

// The page files are served by `seite_holen`; what the page may call of the shell is the table of
// app/dienste/huellendienste.h, and the one folder it may load files from is `vorschau_datei`'s.
struct Kontext {
  // The identifier names the program to the desktop: its entry, its icon and its windows' class.
  std::string_view kennung;
  std::string_view name;
  Fensterwerte fenster;
  // The default window icon, a PNG at the large icon size (32 pixels); the window then gets the
  // icons for its scale (Fenstersymbol). Empty: no default icon.
  std::string_view standardsymbol;
};

Kontext kontext_erzeugen();

}  // namespace zarvik
