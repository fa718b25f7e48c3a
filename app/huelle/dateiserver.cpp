/*
 * Checks the secret twice, on the bare request head and again before routing, then lets
 * `datei_ausliefern` answer. The constructor makes the secret before the server that compares
 * against it, binds, and waits for the listening thread; the destructor stops the server before
 * joining.
 */
#include "app/huelle/dateiserver.h"

#include "app/dienste/datei_ausliefern.h"
#include "app/dienste/schluessel.h"
#include "kern/zahlen.h"

namespace zarvik {

Dateiserver::Dateiserver()
    : schluessel_(schluessel_erzeugen()),
      server_(
          [this](const httplib::Request& kopf) {
            return schluessel_mitgebracht(kopf, schluessel_);
          },
          "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n") {
  server_.set_pre_routing_handler(
      [this](const httplib::Request& anfrage, httplib::Response& antwort) {
        if (anfrage.path == "/datei" && schluessel_mitgebracht(anfrage, schluessel_))
          return httplib::Server::HandlerResponse::Unhandled;
        // A wrong path and a missing key get the same answer, so the two look alike.
        antwort.status = 404;
        return httplib::Server::HandlerResponse::Handled;
      });
  server_.Get("/datei", datei_ausliefern);
  const int port = server_.binden(0);
  if (port <= 0) return;
  ursprung_ = "http://127.0.0.1:" + ganzzahl_text(port);
  faden_ = std::thread([this] { server_.listen_after_bind(); });
  // Running before anyone can stop it: a stop before the loop has begun would be lost.
  while (!server_.is_running()) std::this_thread::yield();
}

Dateiserver::~Dateiserver() {
  server_.stop();
  if (faden_.joinable()) faden_.join();
}

}  // namespace zarvik
