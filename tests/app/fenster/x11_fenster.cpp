/*
 * Finds a process's top-level windows over Xlib and reads, resizes or closes them from outside.
 * Each exported function opens its own display connection, walks the root's children for windows
 * whose process id and title both match, does its one job and closes the connection, so no X state
 * but the error handler outlives a call. A display that cannot be opened and a window that is not
 * there give the same empty, false or zero result. Where several windows share the title, the
 * functions for a single window take the lowest in the stack, and only oberstes_schliessen takes
 * the highest.
 */
#include "x11_fenster.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace zarvik::test {

namespace {

// A window may go away between listing the windows and reading its properties (a dialog that
// closes meanwhile): Xlib's default handler would end the whole test process for that BadWindow.
// Such a window simply is no match; its property reads fail and count as nothing.
int fehler_uebergehen(Display*, XErrorEvent*) {
  // Xlib ignores this value; what matters is that the handler returns, so that the call that
  // failed can report it through its own result.
  return 0;
}

Display* anzeige_oeffnen() {
  // The handler belongs to the whole process, not to one display, and stays set after the
  // connection is closed. Setting it again on each call is harmless.
  XSetErrorHandler(fehler_uebergehen);
  return XOpenDisplay(nullptr);
}

// The title as the toolkit writes it for window managers: UTF-8 in _NET_WM_NAME.
std::string titel_von(Display* anzeige, Window fenster) {
  // The preset values count: a window without the property still gives Success, with wert left
  // null and the title empty.
  Atom art = 0;
  int format = 0;
  unsigned long n = 0, rest = 0;
  unsigned char* wert = nullptr;
  std::string titel;
  // The length is in units of 32 bits, so 1024 covers a title of up to 4096 bytes. For UTF8_STRING
  // the items are single bytes, which makes n the length of the text.
  if (XGetWindowProperty(anzeige, fenster, XInternAtom(anzeige, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(anzeige, "UTF8_STRING", False), &art, &format, &n,
                         &rest, &wert) == Success &&
      wert != nullptr)
    titel.assign(reinterpret_cast<const char*>(wert), n);
  if (wert != nullptr) XFree(wert);
  return titel;
}

// The title is read only once the process id fits, which saves round trips for the windows of
// others. A window that does not state its process never matches.
bool gehoert_zu(Display* anzeige, Window fenster, pid_t pid, const std::string& titel) {
  const Atom pid_atom = XInternAtom(anzeige, "_NET_WM_PID", False);
  Atom art = 0;
  int format = 0;
  unsigned long n = 0, rest = 0;
  unsigned char* wert = nullptr;
  bool passt = false;
  if (XGetWindowProperty(anzeige, fenster, pid_atom, 0, 1, False, XA_CARDINAL, &art, &format, &n,
                         &rest, &wert) == Success &&
      wert != nullptr && n == 1) {
    passt = *reinterpret_cast<long*>(wert) == pid && titel_von(anzeige, fenster) == titel;
  }
  if (wert != nullptr) XFree(wert);
  return passt;
}

// Without a window manager the top-level windows are the root's children, bottom to top.
std::vector<Window> alle_finden(Display* anzeige, pid_t pid, const std::string& titel) {
  // If the query fails, these presets leave an empty list and nothing to free.
  Window wurzel = 0, eltern = 0, *kinder = nullptr;
  unsigned int anzahl = 0;
  XQueryTree(anzeige, XDefaultRootWindow(anzeige), &wurzel, &eltern, &kinder, &anzahl);
  std::vector<Window> gefunden;
  for (unsigned int i = 0; i < anzahl; ++i)
    if (gehoert_zu(anzeige, kinder[i], pid, titel)) gefunden.push_back(kinder[i]);
  if (kinder != nullptr) XFree(kinder);
  return gefunden;
}

// Takes the lowest match, which is the main window when a dialog of the same title lies over it.
// Zero stands for no match, as X gives no window that id.
Window finden(Display* anzeige, pid_t pid, const std::string& titel) {
  const std::vector<Window> gefunden = alle_finden(anzeige, pid, titel);
  return gefunden.empty() ? 0 : gefunden.front();
}

// Asks the program to close the window and leaves the decision to it, unlike destroying the window
// from here. The first data item names the protocol, the second the time.
void loeschen_senden(Display* anzeige, Window ziel) {
  XEvent ereignis{};
  ereignis.xclient.type = ClientMessage;
  ereignis.xclient.window = ziel;
  ereignis.xclient.message_type = XInternAtom(anzeige, "WM_PROTOCOLS", False);
  ereignis.xclient.format = 32;
  ereignis.xclient.data.l[0] = static_cast<long>(XInternAtom(anzeige, "WM_DELETE_WINDOW", False));
  ereignis.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(anzeige, ziel, False, NoEventMask, &ereignis);
  XFlush(anzeige);
}

}  // namespace

std::optional<Fensterdaten> fenster_daten(pid_t pid, const std::string& titel) {
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return std::nullopt;
  std::optional<Fensterdaten> daten;
  if (const Window fenster = finden(anzeige, pid, titel); fenster != 0) {
    XWindowAttributes attribute{};
    // The position is relative to the parent, which is the root here, so x and y are screen
    // coordinates.
    XGetWindowAttributes(anzeige, fenster, &attribute);
    XSizeHints hinweise{};
    long gesetzt = 0;
    // A window that gives no size hints leaves the zeroed struct as it is, and both minimums come
    // out as 0.
    XGetWMNormalHints(anzeige, fenster, &hinweise, &gesetzt);
    daten = Fensterdaten{attribute.x,      attribute.y,        attribute.width,
                         attribute.height, hinweise.min_width, hinweise.min_height};
  }
  XCloseDisplay(anzeige);
  return daten;
}

bool fenster_schliessen(pid_t pid, const std::string& titel) {
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return false;
  const Window ziel = finden(anzeige, pid, titel);
  // The result says that a window was found and asked, not that it has closed.
  if (ziel != 0) loeschen_senden(anzeige, ziel);
  XCloseDisplay(anzeige);
  return ziel != 0;
}

bool groesse_setzen(pid_t pid, int breite, int hoehe, const std::string& titel) {
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return false;
  const Window ziel = finden(anzeige, pid, titel);
  if (ziel != 0)
    XResizeWindow(anzeige, ziel, static_cast<unsigned>(breite), static_cast<unsigned>(hoehe));
  XCloseDisplay(anzeige);
  return ziel != 0;
}

std::size_t fenster_anzahl(pid_t pid, const std::string& titel) {
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return 0;
  const std::size_t anzahl = alle_finden(anzeige, pid, titel).size();
  XCloseDisplay(anzeige);
  return anzahl;
}

bool oberstes_schliessen(pid_t pid, const std::string& titel) {
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return false;
  const std::vector<Window> gefunden = alle_finden(anzeige, pid, titel);
  // The list runs from bottom to top, so back() is the dialog where finden would pick the main
  // window beneath it.
  if (!gefunden.empty()) loeschen_senden(anzeige, gefunden.back());
  XCloseDisplay(anzeige);
  return !gefunden.empty();
}

std::optional<std::pair<std::string, std::string>> fensterklasse(pid_t pid,
                                                                 const std::string& titel) {
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return std::nullopt;
  std::optional<std::pair<std::string, std::string>> klasse;
  XClassHint hinweis{};
  if (const Window fenster = finden(anzeige, pid, titel);
      fenster != 0 && XGetClassHint(anzeige, fenster, &hinweis) != 0) {
    // The strings are copied here, before the two buffers that Xlib allocated are freed.
    klasse.emplace(hinweis.res_name != nullptr ? hinweis.res_name : "",
                   hinweis.res_class != nullptr ? hinweis.res_class : "");
    if (hinweis.res_name != nullptr) XFree(hinweis.res_name);
    if (hinweis.res_class != nullptr) XFree(hinweis.res_class);
  }
  XCloseDisplay(anzeige);
  return klasse;
}

std::vector<std::pair<int, int>> symbolgroessen(pid_t pid, const std::string& titel) {
  std::vector<std::pair<int, int>> groessen;
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return groessen;
  if (const Window fenster = finden(anzeige, pid, titel); fenster != 0) {
    Atom art = 0;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char* wert = nullptr;
    // Width, height and the pixels, one icon after the other; Xlib hands 32-bit items as longs.
    if (XGetWindowProperty(anzeige, fenster, XInternAtom(anzeige, "_NET_WM_ICON", False), 0,
                           1L << 24, False, XA_CARDINAL, &art, &format, &n, &rest,
                           &wert) == Success &&
        wert != nullptr && format == 32) {
      const auto* daten = reinterpret_cast<const long*>(wert);
      // Each icon takes two items for its size and one per pixel: a 16 by 16 icon fills 258 items,
      // so the next one begins at index 258. The condition asks for both size items to be there
      // before they are read.
      for (unsigned long i = 0; i + 1 < n;) {
        const long breite = daten[i];
        const long hoehe = daten[i + 1];
        groessen.emplace_back(static_cast<int>(breite), static_cast<int>(hoehe));
        i += 2 + static_cast<unsigned long>(breite * hoehe);
      }
    }
    if (wert != nullptr) XFree(wert);
  }
  XCloseDisplay(anzeige);
  return groessen;
}

std::map<std::uint32_t, std::size_t> fensterfarben(pid_t pid, const std::string& titel) {
  std::map<std::uint32_t, std::size_t> farben;
  Display* anzeige = anzeige_oeffnen();
  if (anzeige == nullptr) return farben;
  XWindowAttributes attribute{};
  // Stays null, and the map empty, when no window matches or the server refuses the picture, as it
  // does for a window that is not mapped.
  XImage* bild = nullptr;
  if (const Window fenster = finden(anzeige, pid, titel);
      fenster != 0 && XGetWindowAttributes(anzeige, fenster, &attribute) != 0)
    bild = XGetImage(anzeige, fenster, 0, 0, static_cast<unsigned>(attribute.width),
                     static_cast<unsigned>(attribute.height), AllPlanes, ZPixmap);
  if (bild != nullptr) {
    // A channel from the pixel by its mask, scaled to 8 bits.
    const auto kanal = [](unsigned long pixel, unsigned long maske) {
      // Without this the loop below would never end, since a mask of zero has no lowest set bit to
      // reach.
      if (maske == 0) return 0UL;
      unsigned long wert = pixel & maske;
      // Shifts mask and value down together until the mask begins at bit 0. With mask 0xF800 and
      // pixel 0x8000 this leaves 31 and 16, and 16 * 255 / 31 gives 131.
      while ((maske & 1) == 0) {
        maske >>= 1;
        wert >>= 1;
      }
      return wert * 255 / maske;
    };
    for (int y = 0; y < bild->height; ++y)
      for (int x = 0; x < bild->width; ++x) {
        const unsigned long p = XGetPixel(bild, x, y);
        ++farben[static_cast<std::uint32_t>(kanal(p, bild->red_mask) << 16 |
                                            kanal(p, bild->green_mask) << 8 |
                                            kanal(p, bild->blue_mask))];
      }
    // Frees the pixel data along with the image.
    XDestroyImage(bild);
  }
  XCloseDisplay(anzeige);
  return farben;
}

}  // namespace zarvik::test
