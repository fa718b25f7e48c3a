#pragma once
// The files that ship inside the executable: the page (ui/) and the scripts of the page's global
// object, and how the page server answers a path.

#include <span>
#include <string>
#include <string_view>

namespace zarvik {

struct Eingebettet {
  std::string_view pfad;
  std::string_view inhalt;
};

// Written at build time: the page files under their paths ("/index.html", "/app.js", …) and the
// scripts of the global object by file name ("huelle.js", …).
std::span<const Eingebettet> seitendateien();
std::span<const Eingebettet> huellenskripte();

// Sent with every page file: scripts only from the page's own origin, never inline.
inline constexpr std::string_view inhaltsregeln =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self'; media-src 'self'; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The content rules with one more origin from which media may load (the window's file server).
std::string inhaltsregeln_mit_medien(std::string_view ursprung);

// The page's fixed origin in the window; local storage is kept per origin, so it never changes.
inline constexpr std::string_view seitenschema = "zarvik";
inline constexpr std::string_view seitenursprung = "zarvik://app";

// Whether the address lies on the page's origin; the window navigates nowhere else.
bool im_seitenursprung(std::string_view adresse);

struct Seitenantwort {
  int status = 404;
  std::string_view mime = "text/plain; charset=utf-8";
  std::string_view inhalt = "Not Found";
};

// The page file under the path ("/" is "/index.html"), or 404.
Seitenantwort seite_holen(std::string_view pfad);

// The page scheme's answer to a request for `adresse` with its path `pfad`: the page file when the
// address lies on the page's origin, 404 for any other host of the scheme.
Seitenantwort schema_seite(std::string_view adresse, std::string_view pfad);

// The MIME type by the file's ending.
std::string_view mime_typ(std::string_view pfad);

// The script of the page's global object over one transport ("weg_webkit.js", "weg_http.js"),
// with `vorspann` (declarations the transport uses) first in the same scope.
std::string seitenobjekt_skript(std::string_view weg, std::string_view vorspann = {});

// The script with which the window hands one event (a valid name, a JSON payload) to the global
// object's listeners.
std::string ereignis_skript(std::string_view name, std::string_view nutzlast);

}  // namespace zarvik
