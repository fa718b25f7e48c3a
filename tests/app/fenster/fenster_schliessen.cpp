// Closing a window over X11, kept apart: Xlib's macros clash with other headers.

#include "fenster_schliessen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace zarvik::test {

// Sends WM_DELETE_WINDOW to the program's top-level window titled "Zarvik".
bool fenster_schliessen(pid_t pid) {
  Display* anzeige = XOpenDisplay(nullptr);
  if (anzeige == nullptr) return false;
  const Atom pid_atom = XInternAtom(anzeige, "_NET_WM_PID", False);
  Window wurzel = 0, eltern = 0, *kinder = nullptr;
  unsigned int anzahl = 0;
  // The search covers the direct children of the root window and ends at the first match.
  XQueryTree(anzeige, XDefaultRootWindow(anzeige), &wurzel, &eltern, &kinder, &anzahl);
  Window ziel = 0;
  for (unsigned int i = 0; i < anzahl && ziel == 0; ++i) {
    Atom art = 0;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char* wert = nullptr;
    if (XGetWindowProperty(anzeige, kinder[i], pid_atom, 0, 1, False, XA_CARDINAL, &art, &format,
                           &n, &rest, &wert) == Success &&
        wert != nullptr && n == 1) {
      char* name = nullptr;
      // Xlib returns 32-bit property values as an array of `long`, even where `long` has 64 bits,
      // so the value has to be read as `long`.
      const long gefunden = *reinterpret_cast<long*>(wert);
      if (gefunden == pid && XFetchName(anzeige, kinder[i], &name) != 0 && name != nullptr &&
          std::string(name) == "Zarvik")
        ziel = kinder[i];
      if (name != nullptr) XFree(name);
    }
    // The buffer can be set even when the property has another type or no items, so it is freed
    // outside the match.
    if (wert != nullptr) XFree(wert);
  }
  if (kinder != nullptr) XFree(kinder);
  if (ziel != 0) {
    XEvent ereignis{};
    ereignis.xclient.type = ClientMessage;
    ereignis.xclient.window = ziel;
    ereignis.xclient.message_type = XInternAtom(anzeige, "WM_PROTOCOLS", False);
    ereignis.xclient.format = 32;
    ereignis.xclient.data.l[0] = static_cast<long>(XInternAtom(anzeige, "WM_DELETE_WINDOW", False));
    ereignis.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. It asks that
    // client to close; the window is not destroyed from here.
    XSendEvent(anzeige, ziel, False, NoEventMask, &ereignis);
    XFlush(anzeige);
  }
  XCloseDisplay(anzeige);
  // True means that a matching window was found and asked, not that it has closed.
  return ziel != 0;
}

}  // namespace zarvik::test
