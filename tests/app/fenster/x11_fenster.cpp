#include "x11_fenster.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace zarvik::test {

namespace {

bool gehoert_zu(Display* anzeige, Window fenster, pid_t pid) {
  const Atom pid_atom = XInternAtom(anzeige, "_NET_WM_PID", False);
  Atom art = 0;
  int format = 0;
  unsigned long n = 0, rest = 0;
  unsigned char* wert = nullptr;
  bool passt = false;
  if (XGetWindowProperty(anzeige, fenster, pid_atom, 0, 1, False, XA_CARDINAL, &art, &format, &n,
                         &rest, &wert) == Success &&
      wert != nullptr && n == 1) {
    char* name = nullptr;
    passt = *reinterpret_cast<long*>(wert) == pid && XFetchName(anzeige, fenster, &name) != 0 &&
            name != nullptr && std::string(name) == "Zarvik";
    if (name != nullptr) XFree(name);
  }
  if (wert != nullptr) XFree(wert);
  return passt;
}

// Without a window manager the top-level windows are the root's children.
Window finden(Display* anzeige, pid_t pid) {
  Window wurzel = 0, eltern = 0, *kinder = nullptr;
  unsigned int anzahl = 0;
  XQueryTree(anzeige, XDefaultRootWindow(anzeige), &wurzel, &eltern, &kinder, &anzahl);
  Window ziel = 0;
  for (unsigned int i = 0; i < anzahl && ziel == 0; ++i)
    if (gehoert_zu(anzeige, kinder[i], pid)) ziel = kinder[i];
  if (kinder != nullptr) XFree(kinder);
  return ziel;
}

}  // namespace

std::optional<Fensterdaten> fenster_daten(pid_t pid) {
  Display* anzeige = XOpenDisplay(nullptr);
  if (anzeige == nullptr) return std::nullopt;
  std::optional<Fensterdaten> daten;
  if (const Window fenster = finden(anzeige, pid); fenster != 0) {
    XWindowAttributes attribute{};
    XGetWindowAttributes(anzeige, fenster, &attribute);
    XSizeHints hinweise{};
    long gesetzt = 0;
    XGetWMNormalHints(anzeige, fenster, &hinweise, &gesetzt);
    daten = Fensterdaten{attribute.x,      attribute.y,        attribute.width,
                         attribute.height, hinweise.min_width, hinweise.min_height};
  }
  XCloseDisplay(anzeige);
  return daten;
}

bool fenster_schliessen(pid_t pid) {
  Display* anzeige = XOpenDisplay(nullptr);
  if (anzeige == nullptr) return false;
  const Window ziel = finden(anzeige, pid);
  if (ziel != 0) {
    XEvent ereignis{};
    ereignis.xclient.type = ClientMessage;
    ereignis.xclient.window = ziel;
    ereignis.xclient.message_type = XInternAtom(anzeige, "WM_PROTOCOLS", False);
    ereignis.xclient.format = 32;
    ereignis.xclient.data.l[0] = static_cast<long>(XInternAtom(anzeige, "WM_DELETE_WINDOW", False));
    ereignis.xclient.data.l[1] = CurrentTime;
    XSendEvent(anzeige, ziel, False, NoEventMask, &ereignis);
    XFlush(anzeige);
  }
  XCloseDisplay(anzeige);
  return ziel != 0;
}

}  // namespace zarvik::test
