#pragma once
// The program's window as the X server sees it, and closing it as a window manager does.
// Kept apart: Xlib's macros clash with other headers.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarvik::test {

struct Fensterdaten {
  int x = 0;
  int y = 0;
  int breite = 0;
  int hoehe = 0;
  int min_breite = 0;  // from the size hints the window gives the window manager
  int min_hoehe = 0;
};

// The top-level window of the process with that title, if there is one.
std::optional<Fensterdaten> fenster_daten(pid_t pid, const std::string& titel = "Zarvik");

// Sends it WM_DELETE_WINDOW; false when there is no such window.
bool fenster_schliessen(pid_t pid, const std::string& titel = "Zarvik");

// Asks the X server for a new size of the window; false when there is no such window. Requests
// reach the program in the order they were made, so the size the page then sees also says that
// every earlier request has been handled.
bool groesse_setzen(pid_t pid, int breite, int hoehe, const std::string& titel = "Zarvik");

// How many top-level windows of the process have that title (a dialog may share the main
// window's), and WM_DELETE_WINDOW to the topmost of them, the dialog over the main window.
std::size_t fenster_anzahl(pid_t pid, const std::string& titel = "Zarvik");
bool oberstes_schliessen(pid_t pid, const std::string& titel = "Zarvik");

// The window's class (WM_CLASS) as the desktop reads it: its instance and its class name.
std::optional<std::pair<std::string, std::string>> fensterklasse(
    pid_t pid, const std::string& titel = "Zarvik");

// The sizes (width, height) of the icons the window shows (_NET_WM_ICON), in its order.
std::vector<std::pair<int, int>> symbolgroessen(pid_t pid, const std::string& titel = "Zarvik");

// How many pixels of each colour (0xRRGGBB) the window shows now; empty when there is no such
// window.
std::map<std::uint32_t, std::size_t> fensterfarben(pid_t pid, const std::string& titel = "Zarvik");

}  // namespace zarvik::test
