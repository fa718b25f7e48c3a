#include "app/kommandos/https_abruf.h"

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <memory>

#include "app/src/identitaet.h"
#include "app/version.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"
#include "kern/zahlen_lesen.h"

namespace zarvik {

namespace {

// libcurl's own read buffer: the body reaches the receiver through this one buffer.
constexpr long puffergroesse = 1L << 20;
constexpr long hoechstens_weiterleitungen = 5;
constexpr long verbinden_sekunden = 30;

using Uhr = std::chrono::steady_clock;

// Watches the bytes that arrived: each time `bytes` more have come a new span begins, and a span
// longer than `frist` is a stall.
class Stillstandswache {
 public:
  explicit Stillstandswache(Stillstand grenze) : grenze_(grenze) {}

  bool steht(std::uint64_t angekommen, Uhr::time_point jetzt) {
    if (angekommen < basis_) basis_ = angekommen;  // a redirect's answer starts its count again
    if (angekommen - basis_ >= grenze_.bytes) {
      basis_ = angekommen;
      seit_ = jetzt;
    }
    return jetzt - seit_ >= grenze_.frist;
  }

 private:
  Stillstand grenze_;
  std::uint64_t basis_ = 0;
  Uhr::time_point seit_ = Uhr::now();
};

// One transfer as the callbacks see it.
struct Uebertragung {
  Uebertragung(const Abruf& a, Empfaenger& e) : abruf(a), empfaenger(e), wache(a.stillstand) {}

  const Abruf& abruf;
  Empfaenger& empfaenger;
  Stillstandswache wache;
  bool stockt = false;
  std::uint64_t gesamt = 0;  // of the answer whose headers came last
  bool begonnen = false;
  std::optional<std::string> abgelehnt;  // the receiver's text
  std::exception_ptr ausnahme;

  // Runs one step of the receiver; false ends the transfer.
  template <class Schritt>
  bool empfangen(Schritt schritt) {
    try {
      if (Ergebnis<void> r = schritt(); !r) {
        abgelehnt = r.fehler();
        return false;
      }
      return true;
    } catch (...) {
      ausnahme = std::current_exception();
      return false;
    }
  }

  bool beginnen() {
    begonnen = true;
    return empfangen([&] { return empfaenger.beginnen(gesamt); });
  }
};

std::size_t kopf(char* daten, std::size_t groesse, std::size_t anzahl, void* nutzer) {
  auto& u = *static_cast<Uebertragung*>(nutzer);
  const std::string_view zeile(daten, groesse * anzahl);
  // Every answer starts with its status line, so a redirect's length never counts for the body.
  if (zeile.starts_with("HTTP/"))
    u.gesamt = 0;
  else if (const auto laenge = angekuendigte_laenge(zeile))
    u.gesamt = *laenge;
  // Any count other than the one received would make libcurl end the transfer with a write error.
  return zeile.size();
}

// libcurl hands over only the final answer's body: redirects' and failed answers' bodies never
// arrive here.
std::size_t koerper(char* daten, std::size_t groesse, std::size_t anzahl, void* nutzer) {
  auto& u = *static_cast<Uebertragung*>(nutzer);
  const std::string_view stueck(daten, groesse * anzahl);
  // The start waits for the first piece, because only then does gesamt belong to the final answer
  // and not to a redirect.
  if (!u.begonnen && !u.beginnen()) return CURL_WRITEFUNC_ERROR;
  if (!u.empfangen([&] { return u.empfaenger.aufnehmen(stueck); })) return CURL_WRITEFUNC_ERROR;
  return stueck.size();
}

int fortschritt(void* nutzer, curl_off_t, curl_off_t angekommen, curl_off_t, curl_off_t) {
  auto& u = *static_cast<Uebertragung*>(nutzer);
  if (!u.abruf.weiter()) return 1;
  u.stockt = u.wache.steht(static_cast<std::uint64_t>(angekommen), Uhr::now());
  return u.stockt ? 1 : 0;
}

std::string stillstand_text(const Stillstand& grenze) {
  return einsetzen(text_waehlen(texte::download_stockt),
                   {ganzzahl_text(grenze.bytes / 1024), ganzzahl_text(grenze.frist.count())});
}

using Griff = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// libcurl copies the strings set here but keeps the bare pointers to u and fehlertext, so both
// must outlive the transfer.
void einstellen(CURL* h, Uebertragung& u, const std::string& kennzeichen, char* fehlertext) {
  curl_easy_setopt(h, CURLOPT_URL, u.abruf.adresse.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, hoechstens_weiterleitungen);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, verbinden_sekunden);
  // libcurl unpacks a gzip answer itself: the receiver gets the plain bytes, while Content-Length
  // counts the packed ones.
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(h, CURLOPT_USERAGENT, kennzeichen.c_str());
  // Turns a status of 400 or more into an error code; without it an error page would count as a
  // successful body.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for name look-ups in a threaded program
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, puffergroesse);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, fehlertext);
  if (u.abruf.ca) {
    curl_easy_setopt(h, CURLOPT_CAINFO, u.abruf.ca->c_str());
    // Without this, a certificate directory built into libcurl could still count beside the given
    // file.
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, kopf);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &u);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, koerper);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &u);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, fortschritt);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &u);
  // libcurl calls the progress function only while this option is off, so without it weiter would
  // not be asked.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

// In "Content-Length: 2048" the colon is at 14, the name compares as "content-length" and the rest
// is read as 2048. A line without a colon, such as the status line or the blank line after the
// headers, gives none.
std::optional<std::uint64_t> angekuendigte_laenge(std::string_view kopfzeile) {
  const std::size_t doppelpunkt = kopfzeile.find(':');
  if (doppelpunkt == std::string_view::npos ||
      ascii_klein(std::string(kopfzeile.substr(0, doppelpunkt))) != "content-length")
    return std::nullopt;
  return ganzzahl_lesen(trimmen(kopfzeile.substr(doppelpunkt + 1))).value_or(0);
}

std::optional<Abruffehler> https_abrufen(const Abruf& abruf, Empfaenger& empfaenger) {
  Griff h(curl_easy_init(), curl_easy_cleanup);
  if (!h) return Abruffehler{Abrufstelle::anfrage, "libcurl cannot start a transfer"};
  Uebertragung u{abruf, empfaenger};
  const std::string kennzeichen = std::string(produktname) + "/" + std::string(programmversion);
  char fehlertext[CURL_ERROR_SIZE] = {};
  einstellen(h.get(), u, kennzeichen, fehlertext);
  const CURLcode code = curl_easy_perform(h.get());
  if (u.ausnahme) std::rethrow_exception(u.ausnahme);
  if (u.abgelehnt) return Abruffehler{Abrufstelle::empfaenger, *u.abgelehnt};
  if (u.stockt) return Abruffehler{Abrufstelle::stillstand, stillstand_text(abruf.stillstand)};
  if (code != CURLE_OK) {
    const std::string text = fehlertext[0] != '\0' ? fehlertext : curl_easy_strerror(code);
    return Abruffehler{u.begonnen ? Abrufstelle::koerper : Abrufstelle::anfrage, text};
  }
  // An empty body starts no write.
  if (!u.begonnen && !u.beginnen()) {
    if (u.ausnahme) std::rethrow_exception(u.ausnahme);
    return Abruffehler{Abrufstelle::empfaenger, *u.abgelehnt};
  }
  return std::nullopt;
}

}  // namespace zarvik
