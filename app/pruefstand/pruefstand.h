#pragma once
// The test host: the program's core and command handler behind HTTP on 127.0.0.1, for browser
// tests and outside checks. Same dispatcher, same state, same work folder as the window.
//
//   POST /rufe/NAME       JSON parameters → 200 JSON reply, 422 error text, 404 unknown name
//   GET  /ereignisse      the events as Server-Sent Events
//   POST /fenster/zerstoert  the window-event handler, as if the window were destroyed; the host
//                         then ends once every background command has answered
//   GET  / and the page paths  the embedded page, with the global object over HTTP (/huelle.js)
//   POST /dienst/NAME     a shell operation of the page (huelle.js), answered by the stand-in
//                         (attrappe.h): 200 JSON reply, 422 error text, 404 unknown name
//   GET  /datei?pfad=P    a local file in the page's scope, with byte ranges (datei_ausliefern)
//
// For tests only, to play the user's part in the shell:
//   POST /attrappe/dialog    {"antworten": [...]} queues the answers of the next dialogs
//   GET  /attrappe/aufrufe   the recorded shell operations: [{"name", "args"}, ...]
//   POST /attrappe/ablage    {"pfade": [...]}: the page gets enter, over and drop with the paths
//   POST /attrappe/schliessen  the user asks to close: the page's close handlers run when it has
//                         any, else the window is destroyed as by POST /fenster/zerstoert
//
// Options: --port N, --lang, --theme as the window program, and for tests of the ffmpeg download
// against a local server: --ffmpeg-adresse URL (the checksum list is fetched from the same
// folder) and --ffmpeg-ca FILE (the one certificate authority trusted instead of the system's).
//
// Every request carries the key as ?schluessel=KEY or "Authorization: Bearer KEY", else 403. A body
// carries its length (411 otherwise) and holds at most `koerper_hoechstens` bytes (413 otherwise).

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dienste/verbindungen.h"
#include "app/pruefstand/attrappe.h"
#include "app/pruefstand/ereignisstrom.h"
#include "app/pruefstand/fensterfaden.h"
#include "app/src/anwendung.h"
#include "kern/ergebnis.h"

namespace zarvik {

inline constexpr std::size_t koerper_hoechstens = 4 * 1024 * 1024;  // bytes of a request body

class Pruefstand {
 public:
  explicit Pruefstand(std::vector<std::string> argumente, Ladequelle quelle = {});
  Pruefstand(const Pruefstand&) = delete;
  Pruefstand& operator=(const Pruefstand&) = delete;
  ~Pruefstand();

  // Listens on 127.0.0.1 at `port` (0: any free port) and returns the port.
  Ergebnis<int> binden(int port);
  // The address with the key, as the port line prints it.
  std::string adresse() const;
  // Serves until `anhalten` or until the window-destroy request has run its course.
  void bedienen();
  void anhalten();

  Anwendung& anwendung() { return app_; }

 private:
  void wege_anlegen();
  void rufen(const httplib::Request& anfrage, httplib::Response& antwort);
  void ereignisse(httplib::Response& antwort);
  void fenster_zerstoeren(httplib::Response& antwort);
  // The window-event handler for "destroyed", then the host's end once the jobs have answered.
  void zerstoeren();
  void dienst(const httplib::Request& anfrage, httplib::Response& antwort);
  void attrappe_wege_anlegen();
  void seite(const httplib::Request& anfrage, httplib::Response& antwort);
  httplib::Server::HandlerResponse pruefen(const httplib::Request& anfrage,
                                           httplib::Response& antwort) const;

  std::string schluessel_;
  int port_ = 0;
  Ereignisstrom strom_;
  Attrappe attrappe_;
  Anwendung app_;
  Fensterfaden fenster_;
  Schluesselserver server_;
  std::once_flag ende_begonnen_;
  std::thread ende_;
};

// The value of --port: 0 when absent; an error when it is not a port number.
Ergebnis<int> port_lesen(const std::vector<std::string>& argumente);

// The download's source from --ffmpeg-adresse and --ffmpeg-ca, each replacing its part of the
// fixed one; an error when an option has no value.
Ergebnis<Ladequelle> ladequelle_lesen(const std::vector<std::string>& argumente);

}  // namespace zarvik
