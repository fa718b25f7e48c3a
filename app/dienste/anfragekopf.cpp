/*
 * Works on CRLF text at the front of a read buffer. `kopf_laenge` tells whether a head is whole,
 * and `bereiche_herausnehmen` takes its result as the bound for its own pass. `kopf_lesen` cuts
 * the head into views and copies the parts into a request, so the result does not depend on the
 * buffer. `bereiche_herausnehmen` edits the buffer in place and moves what follows forward, so a
 * length or view taken earlier no longer fits.
 */
#include "app/dienste/anfragekopf.h"

#include "kern/text.h"

namespace zarvik {

namespace {

constexpr std::string_view zeilenende = "\r\n";

std::string_view ohne_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One header line split at its first colon, the value without the blanks around it.
std::optional<std::pair<std::string_view, std::string_view>> feld(std::string_view zeile) {
  const std::size_t doppelpunkt = zeile.find(':');
  if (doppelpunkt == std::string_view::npos) return std::nullopt;
  return std::pair{zeile.substr(0, doppelpunkt), ohne_blanks(zeile.substr(doppelpunkt + 1))};
}

// The head's lines without their line ends, the request line first, up to the blank line.
std::vector<std::string_view> kopfzeilen(std::string_view kopf) {
  std::vector<std::string_view> liste;
  for (std::size_t anfang = 0;;) {
    const std::size_t ende = kopf.find(zeilenende, anfang);
    // A line end right at `anfang` is the blank line; text after the last line end is left out.
    if (ende == std::string_view::npos || ende == anfang) break;
    liste.push_back(kopf.substr(anfang, ende - anfang));
    anfang = ende + zeilenende.size();
  }
  return liste;
}

}  // namespace

std::optional<std::size_t> kopf_laenge(std::string_view gelesen) {
  const std::size_t ende = gelesen.find("\r\n\r\n");
  if (ende == std::string_view::npos) return std::nullopt;
  // The 4 bytes are the two line ends: "GET / HTTP/1.1" and a blank line give `ende` 14 and length
  // 18.
  return ende + 4;
}

std::optional<httplib::Request> kopf_lesen(std::string_view kopf) {
  const auto liste = kopfzeilen(kopf);
  if (liste.empty()) return std::nullopt;
  const std::string_view zeile = liste.front();
  const std::size_t erstes = zeile.find(' ');
  const std::size_t zweites = zeile.find(' ', erstes == std::string_view::npos ? 0 : erstes + 1);
  // Exactly two blanks must part the line, with method and target not empty; fewer leave `zweites`
  // at npos. "GET /a HTTP/1.1" gives 3 and 6, so the target is the 2 characters from 4.
  if (erstes == 0 || zweites == std::string_view::npos || zweites == erstes + 1 ||
      zeile.find(' ', zweites + 1) != std::string_view::npos)
    return std::nullopt;
  httplib::Request anfrage;
  anfrage.method = zeile.substr(0, erstes);
  anfrage.target = zeile.substr(erstes + 1, zweites - erstes - 1);
  anfrage.version = zeile.substr(zweites + 1);
  const std::size_t frage = anfrage.target.find('?');
  // Without a '?' `frage` is npos and the whole target is the path. The false keeps a '+' in the
  // path as it is.
  anfrage.path = httplib::detail::decode_url(anfrage.target.substr(0, frage), false);
  if (frage != std::string::npos)
    httplib::detail::parse_query_text(anfrage.target.substr(frage + 1), anfrage.params);
  for (auto it = liste.begin() + 1; it != liste.end(); ++it)
    if (const auto f = feld(*it)) anfrage.headers.emplace(f->first, f->second);
  return anfrage;
}

std::vector<std::string> bereiche_herausnehmen(std::string& kopf) {
  std::vector<std::string> werte;
  // 0 for a head that is not whole keeps the loop from running, so nothing is taken out.
  const std::size_t laenge = kopf_laenge(kopf).value_or(0);
  std::size_t anfang = kopf.find(zeilenende);  // past the request line
  if (anfang == std::string::npos) return werte;
  anfang += zeilenende.size();
  std::size_t ende_des_kopfs = laenge;
  // Stops at the blank line, the head's last 2 bytes, so a body behind it is not searched. After a
  // 14-byte request line, "Range: x" starts at 16 of 28; 10 bytes go, and 16 + 2 < 18 ends the
  // loop.
  while (anfang + zeilenende.size() < ende_des_kopfs) {
    const std::size_t ende = kopf.find(zeilenende, anfang);
    const std::string_view zeile(kopf.data() + anfang, ende - anfang);
    const auto f = feld(zeile);
    if (f && ascii_klein(f->first) == "range") {
      // Copied before the erase, since `f` points into `kopf`. `anfang` then stays, as the next
      // line has moved there.
      werte.emplace_back(f->second);
      kopf.erase(anfang, ende + zeilenende.size() - anfang);
      ende_des_kopfs -= ende + zeilenende.size() - anfang;
    } else {
      anfang = ende + zeilenende.size();
    }
  }
  return werte;
}

}  // namespace zarvik
