/*
 * Serves the page and its commands over local HTTP in place of the window. Every request passes
 * pruefen, which demands the key. A command call is queued on the window thread and dispatched
 * there, while the HTTP thread waits for its answer; events travel apart from it through strom_,
 * and the reply names their counts. Shell services are answered by attrappe_. binden must come
 * before adresse and bedienen, because the port is part of the address and of the cookie's name;
 * zerstoeren begins the ending that lets bedienen return.
 */
#include "app/pruefstand/pruefstand.h"

#include <algorithm>
#include <charconv>
#include <future>
#include <memory>

#include "app/dienste/datei_ausliefern.h"
#include "app/dienste/huellendienste.h"
#include "app/dienste/schluessel.h"
#include "app/kommandos/tabelle.h"
#include "app/src/fenster_ereignis.h"
#include "app/src/seiten.h"
#include "app/src/verteilen.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

constexpr const char* klartext = "text/plain; charset=utf-8";

// One call on its way through the window thread.
struct Warten {
  // Settled through the call's Antwort, on whichever thread that is given.
  std::promise<Rueckgabe> zusage;
  bool unbekannt = false;  // written before the answer, read after it
};

// The member `schluessel` of a body that is an object; null otherwise.
Json mitglied(const Json& koerper, const char* schluessel) {
  // A missing member gives null as well, so callers need to test only the type.
  return koerper.is_object() ? koerper.value(schluessel, Json()) : Json();
}

// The body as JSON; an empty body is the empty object. Answers 400 when it is not JSON.
std::optional<Json> koerper_lesen(const httplib::Request& anfrage, httplib::Response& antwort) {
  // With exceptions switched off, broken text comes back as a discarded value instead of being
  // thrown. A body of `null` is valid JSON and passes.
  Json wert = anfrage.body.empty() ? Json::object() : Json::parse(anfrage.body, nullptr, false);
  if (!wert.is_discarded()) return wert;
  antwort.status = 400;
  antwort.set_content("the body is not JSON", klartext);
  return std::nullopt;
}

// A body in chunks would be read whole before its size is known; every caller sends a length.
httplib::Server::HandlerResponse koerper_pruefen(const httplib::Request& anfrage,
                                                 httplib::Response& antwort) {
  // Unhandled lets the server go on to the routes; Handled ends the request with the reply set
  // here.
  if (!anfrage.has_header("Transfer-Encoding")) return httplib::Server::HandlerResponse::Unhandled;
  antwort.status = 411;
  antwort.set_content("the body needs a Content-Length", klartext);
  return httplib::Server::HandlerResponse::Handled;
}

std::string mit_objektskript(std::string_view seite) {
  const std::string skript = "<script src=\"/huelle.js\"></script>";
  std::string text(seite);
  // Directly behind the head tag, whose 6 characters are skipped, so that the script runs before
  // the page's own. A page without that tag gets it at the very start.
  const std::size_t kopf = text.find("<head>");
  text.insert(kopf == std::string::npos ? 0 : kopf + 6, skript);
  return text;
}

}  // namespace

Ergebnis<int> port_lesen(const std::vector<std::string>& argumente) {
  const auto treffer = std::find(argumente.begin(), argumente.end(), "--port");
  if (treffer == argumente.end()) return 0;
  const std::string wert = treffer + 1 == argumente.end() ? "" : *(treffer + 1);
  int port = -1;
  const auto [ende, fehler] = std::from_chars(wert.data(), wert.data() + wert.size(), port);
  // The number must use up the whole text: "80x" stops early and is refused, as is the empty text
  // of a missing value. 65536 fits an int and fails at the range, while a number too large for int
  // already fails in from_chars.
  if (fehler != std::errc() || ende != wert.data() + wert.size() || port < 0 || port > 65535)
    return Fehler{"invalid --port value `" + wert + "`"};
  return port;
}

Ergebnis<Ladequelle> ladequelle_lesen(const std::vector<std::string>& argumente) {
  Ladequelle quelle;
  // The two options may come in either order and each may be absent; of a repeated one the first
  // counts.
  for (const std::string_view name : {"--ffmpeg-adresse", "--ffmpeg-ca"}) {
    const auto treffer = std::find(argumente.begin(), argumente.end(), name);
    if (treffer == argumente.end()) continue;
    if (treffer + 1 == argumente.end()) return Fehler{"missing value after " + std::string(name)};
    if (name == "--ffmpeg-ca")
      quelle.ca = *(treffer + 1);
    else
      quelle.adresse = *(treffer + 1);
  }
  return quelle;
}

Pruefstand::Pruefstand(std::vector<std::string> argumente, Ladequelle quelle)
    : schluessel_(schluessel_erzeugen()),
      app_(std::move(argumente),
           [this](const std::string& name, const std::string& nutzlast) {
             strom_.senden(name, nutzlast);
           }),
      // The cookie counts only for the page files, as `pruefen` says once the head is whole.
      server_(
          [this](const httplib::Request& kopf) {
            // port_ is read anew for each request, so the cookie name follows the port that binden
            // stored after construction.
            return schluessel_mitgebracht(kopf, schluessel_) ||
                   schluessel_im_keks(kopf, schluessel_keks_name(port_), schluessel_);
          },
          "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "Content-Length: 9\r\nConnection: close\r\n\r\nforbidden") {
  // The server compares the announced Content-Length with this limit, which is why koerper_pruefen
  // turns away bodies without one.
  server_.set_payload_max_length(koerper_hoechstens);
  app_.ladequelle_setzen(std::move(quelle));
  wege_anlegen();
}

// The thread in ende_ uses app_, strom_ and server_, so it has to finish before the members go;
// destroying it unjoined would end the program. It is not joinable when zerstoeren never ran.
Pruefstand::~Pruefstand() {
  anhalten();
  if (ende_.joinable()) ende_.join();
}

Ergebnis<int> Pruefstand::binden(int port) {
  const int gebunden = server_.binden(port);
  if (gebunden < 0) return Fehler{"cannot listen on 127.0.0.1:" + ganzzahl_text(port)};
  // The port really bound, which differs from the one asked for when that was 0.
  port_ = gebunden;
  return gebunden;
}

std::string Pruefstand::adresse() const {
  return "http://127.0.0.1:" + ganzzahl_text(port_) + "/?schluessel=" + schluessel_;
}

void Pruefstand::bedienen() {
  server_.listen_after_bind();
}

void Pruefstand::anhalten() {
  // Closed first, because an open event stream keeps a server thread in warten; this wakes it and
  // lets its reply end.
  strom_.schliessen();
  server_.stop();
}

void Pruefstand::wege_anlegen() {
  server_.set_pre_routing_handler(
      [this](const httplib::Request& anfrage, httplib::Response& antwort) {
        return pruefen(anfrage, antwort);
      });
  server_.Post(R"(/rufe/([^/]+))", [this](const httplib::Request& anfrage,
                                          httplib::Response& antwort) { rufen(anfrage, antwort); });
  server_.Get("/ereignisse",
              [this](const httplib::Request&, httplib::Response& antwort) { ereignisse(antwort); });
  server_.Post("/fenster/zerstoert", [this](const httplib::Request&, httplib::Response& antwort) {
    fenster_zerstoeren(antwort);
  });
  server_.Post(R"(/dienst/([^/]+))",
               [this](const httplib::Request& anfrage, httplib::Response& antwort) {
                 dienst(anfrage, antwort);
               });
  server_.Get("/datei", datei_ausliefern);
  attrappe_wege_anlegen();
  // Must stay the last GET route: the server tries them in the order they were added, and this
  // pattern would also catch /ereignisse, /datei and /attrappe/aufrufe.
  server_.Get(".*", [this](const httplib::Request& anfrage, httplib::Response& antwort) {
    seite(anfrage, antwort);
  });
}

httplib::Server::HandlerResponse Pruefstand::pruefen(const httplib::Request& anfrage,
                                                     httplib::Response& antwort) const {
  // Whoever brings the key itself may use every route. The cookie, which a browser attaches
  // unasked, opens page files only: with it alone a GET of /huelle.js passes, but /datei,
  // /ereignisse and each POST are answered with 403.
  if (schluessel_mitgebracht(anfrage, schluessel_)) return koerper_pruefen(anfrage, antwort);
  const bool seitendatei = anfrage.method == "GET" && anfrage.path != "/ereignisse" &&
                           anfrage.path != "/datei" && !anfrage.path.starts_with("/attrappe/");
  if (seitendatei && schluessel_im_keks(anfrage, schluessel_keks_name(port_), schluessel_))
    return httplib::Server::HandlerResponse::Unhandled;
  antwort.status = 403;
  antwort.set_content("forbidden", klartext);
  return httplib::Server::HandlerResponse::Handled;
}

void Pruefstand::rufen(const httplib::Request& anfrage, httplib::Response& antwort) {
  const std::string name = anfrage.matches[1];
  auto gelesen = koerper_lesen(anfrage, antwort);
  if (!gelesen) return;
  Json parameter = std::move(*gelesen);
  // Shared with the queued work and the Antwort, because get() below can return while set_value is
  // still finishing on the other thread; a promise on this stack could be gone by then.
  auto warten = std::make_shared<Warten>();
  auto zukunft = warten->zusage.get_future();
  fenster_.einreihen([this, name, parameter = std::move(parameter), warten]() mutable {
    Aufruf aufruf{name, std::move(parameter),
                  Antwort([warten](Rueckgabe r) { warten->zusage.set_value(std::move(r)); })};
    // True means the name was known and the handler's answer arrives through the Antwort, perhaps
    // much later. Otherwise `aufruf` still holds its Antwort, and the error is given here, since
    // the waiting thread would hang without it.
    if (aufruf_verteilen(app_, kommandos(), aufruf)) return;
    warten->unbekannt = true;
    aufruf.antwort.geben(Fehler{unbekanntes_kommando_text(name)});
  });
  // Blocks only this server thread. Once it returns, the write to `unbekannt` is visible here too,
  // as it came before the promise was settled.
  const Rueckgabe rueckgabe = zukunft.get();
  // Every event the call sent went out before its answer was given.
  antwort.set_header("X-Ereignisse", strom_.zaehlerstand());
  if (rueckgabe.ok()) {
    antwort.set_content(rueckgabe.wert(), "application/json");
    return;
  }
  // 404 is kept for a name that is no command; a command that ran and failed gives 422 with its
  // error text.
  antwort.status = warten->unbekannt ? 404 : 422;
  antwort.set_content(rueckgabe.fehler(), klartext);
}

void Pruefstand::ereignisse(httplib::Response& antwort) {
  auto abo = strom_.abonnieren();  // before the reply starts, so no later event is missed
  antwort.set_header("Cache-Control", "no-store");
  antwort.set_chunked_content_provider(
      "text/event-stream",
      [this, abo, erster = true](std::size_t, httplib::DataSink& senke) mutable {
        // The first chunk is a bare comment line, which receivers ignore; the counts that
        // abonnieren queued follow with the second.
        const std::string teil = erster ? std::string(":\n\n") : strom_.warten(*abo);
        erster = false;
        // Only a closed and fully sent stream yields an empty part, as a quiet one gives a comment
        // line.
        if (teil.empty()) {
          senke.done();
          return true;
        }
        // False once the client is gone, which ends the reply. The release function below then
        // removes the stream, whose queue would otherwise grow with every event.
        return senke.write(teil.data(), teil.size());
      },
      [this, abo](bool) { strom_.abbestellen(abo); });
}

void Pruefstand::fenster_zerstoeren(httplib::Response& antwort) {
  zerstoeren();
  antwort.status = 204;
}

// Plays the end of the window: the event runs on the window thread, as a call would, and this
// thread waits until it is handled. It must therefore not be called from the window thread itself,
// which would wait for its own queue.
void Pruefstand::zerstoeren() {
  auto erledigt = std::make_shared<std::promise<void>>();
  auto zukunft = erledigt->get_future();
  fenster_.einreihen([this, erledigt] {
    fenster_ereignis(app_, FensterEreignis::zerstoert);
    erledigt->set_value();
  });
  zukunft.get();
  // The page can ask for the end more than once, by the route, the service or the close request,
  // but assigning to a std::thread that is still joinable would end the program.
  std::call_once(ende_begonnen_, [this] {
    // On a thread of its own, so that the request that asked for the end gets its reply without
    // waiting for the background work.
    ende_ = std::thread([this] {
      app_.hintergrund().abwarten();
      anhalten();
    });
  });
}

void Pruefstand::dienst(const httplib::Request& anfrage, httplib::Response& antwort) {
  const std::string name = anfrage.matches[1];
  const auto parameter = koerper_lesen(anfrage, antwort);
  if (!parameter) return;
  // Answered on this server thread without the window thread; attrappe_ guards its data with its
  // own mutex.
  const auto rueckgabe = attrappe_.rufen(name, *parameter);
  if (!rueckgabe) {
    antwort.status = 404;
    antwort.set_content(unbekannter_dienst_text(name), klartext);
  } else if (rueckgabe->ok()) {
    antwort.set_content(rueckgabe->wert(), "application/json");
  } else {
    antwort.status = 422;
    antwort.set_content(rueckgabe->fehler(), klartext);
  }
  if (name == dienst::zerstoeren) zerstoeren();
}

void Pruefstand::attrappe_wege_anlegen() {
  server_.Post("/attrappe/dialog",
               [this](const httplib::Request& anfrage, httplib::Response& antwort) {
                 const auto koerper = koerper_lesen(anfrage, antwort);
                 if (!koerper) return;
                 const Json antworten = mitglied(*koerper, "antworten");
                 if (!antworten.is_array()) {
                   antwort.status = 400;
                   antwort.set_content("`antworten` must be a list", klartext);
                   return;
                 }
                 attrappe_.antworten_einreihen(antworten);
                 antwort.status = 204;
               });
  server_.Get("/attrappe/aufrufe", [this](const httplib::Request&, httplib::Response& antwort) {
    antwort.set_content(attrappe_.aufrufe_json(), "application/json");
  });
  server_.Post("/attrappe/ablage",
               [this](const httplib::Request& anfrage, httplib::Response& antwort) {
                 const auto koerper = koerper_lesen(anfrage, antwort);
                 if (!koerper) return;
                 const Json liste = mitglied(*koerper, "pfade");
                 std::vector<std::filesystem::path> pfade;
                 // Anything but a list is replaced by an empty one, so the loop runs over nothing
                 // and the check below answers 400.
                 for (const Json& pfad : liste.is_array() ? liste : Json::array())
                   if (pfad.is_string()) pfade.emplace_back(pfad.get<std::string>());
                 // Entries that are not texts were left out above, so ["a", 5] gives one path for
                 // two entries and is refused whole, before any event is sent.
                 if (!liste.is_array() || pfade.size() != liste.size()) {
                   antwort.status = 400;
                   antwort.set_content("`pfade` must be a list of texts", klartext);
                   return;
                 }
                 const std::string ereignis(ablage_ereignis);
                 // One drop is three events in this order, and only the last one carries the
                 // paths.
                 strom_.senden(ereignis, ablage_nutzlast("enter", {}));
                 strom_.senden(ereignis, ablage_nutzlast("over", {}));
                 strom_.senden(ereignis, ablage_nutzlast("drop", pfade));
                 antwort.status = 204;
               });
  server_.Post("/attrappe/schliessen", [this](const httplib::Request&, httplib::Response& antwort) {
    // A page that holds the close request only hears of it and must end the window itself; without
    // that hold the window ends at once.
    if (attrappe_.schliessen_abgefangen())
      strom_.senden(std::string(schliessen_ereignis), "null");
    else
      zerstoeren();
    antwort.status = 204;
  });
}

void Pruefstand::seite(const httplib::Request& anfrage, httplib::Response& antwort) {
  if (anfrage.path == "/huelle.js") {
    antwort.set_content(seitenobjekt_skript("weg_http.js"), std::string(mime_typ(".js")));
  } else {
    const Seitenantwort datei = seite_holen(anfrage.path);
    antwort.status = datei.status;
    // Only a page that was found gets the script tag. Error replies and other files go out
    // unchanged.
    const bool ist_seite = datei.status == 200 && datei.mime.starts_with("text/html");
    antwort.set_content(ist_seite ? mit_objektskript(datei.inhalt) : std::string(datei.inhalt),
                        std::string(datei.mime));
  }
  antwort.set_header("Content-Security-Policy", std::string(inhaltsregeln));
  // The printed address carries the key in its query, but the files that the page then loads do
  // not, so from here on the cookie vouches for them. Its name depends on the port because
  // browsers share cookies between all ports of a host, and two test hosts would otherwise
  // overwrite each other's key.
  if (anfrage.has_param("schluessel"))
    antwort.set_header("Set-Cookie", schluessel_keks_name(port_) + "=" + schluessel_ +
                                         "; Path=/; HttpOnly; SameSite=Strict");
}

}  // namespace zarvik
