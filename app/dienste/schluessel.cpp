/*
 * Makes the key of a loopback server and checks whether a request carries it. The key is created
 * as hex text, and that same text is later compared with what arrives as a query parameter, a
 * bearer header or a cookie. The cookie has a check of its own, so the caller decides for which
 * requests it counts.
 */
#include "app/dienste/schluessel.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <stdexcept>

#include "kern/zahlen.h"

namespace zarvik {

namespace {

// Compares without stopping at the first difference.
bool gleich(std::string_view a, std::string_view b) {
  // The loop below indexes both texts with one counter and therefore needs equal lengths.
  if (a.size() != b.size()) return false;
  unsigned char unterschied = 0;
  // Differing bits pile up in unterschied and are never cleared, so one wrong character anywhere
  // leaves it non-zero while the loop still runs to the end.
  for (std::size_t i = 0; i < a.size(); ++i)
    unterschied = static_cast<unsigned char>(unterschied | (a[i] ^ b[i]));
  return unterschied == 0;
}

std::string_view ohne_leerraum(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string schluessel_erzeugen() {
  std::array<unsigned char, 32> zufall{};
  std::size_t da = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so it is called
  // until all 32 are there; da marks where the next ones go.
  while (da < zufall.size()) {
    const ssize_t n = getrandom(zufall.data() + da, zufall.size() - da, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("getrandom failed");
    da += static_cast<std::size_t>(n);
  }
  static constexpr char ziffern[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : zufall) {
    // The high half comes first: the byte 0xA7 becomes "a7".
    text.push_back(ziffern[b >> 4]);
    text.push_back(ziffern[b & 0x0F]);
  }
  return text;
}

bool schluessel_mitgebracht(const httplib::Request& anfrage, std::string_view schluessel) {
  // A wrong parameter does not refuse the request yet; the header still gets its turn.
  if (anfrage.has_param("schluessel") && gleich(anfrage.get_param_value("schluessel"), schluessel))
    return true;
  const std::string kopf = anfrage.get_header_value("Authorization");
  constexpr std::string_view traeger = "Bearer ";
  return std::string_view(kopf).starts_with(traeger) &&
         gleich(std::string_view(kopf).substr(traeger.size()), schluessel);
}

// Browsers do not keep cookies apart by port, so without the port in the name two servers on one
// host would overwrite each other's key.
std::string schluessel_keks_name(int port) {
  return "schluessel-" + ganzzahl_text(port);
}

bool schluessel_im_keks(const httplib::Request& anfrage, std::string_view name,
                        std::string_view schluessel) {
  const std::string kopf = anfrage.get_header_value("Cookie");
  std::string_view kekse = kopf;
  while (!kekse.empty()) {
    const std::size_t ende = kekse.find(';');
    const std::string_view keks = ohne_leerraum(kekse.substr(0, ende));
    // After the last cookie there is no semicolon; the rest becomes empty and the loop ends.
    kekse = ende == std::string_view::npos ? std::string_view() : kekse.substr(ende + 1);
    const std::size_t gleichheit = keks.find('=');
    // A cookie with the right name but another value does not end the search, since the same name
    // may occur again.
    if (gleichheit != std::string_view::npos && keks.substr(0, gleichheit) == name &&
        gleich(keks.substr(gleichheit + 1), schluessel))
      return true;
  }
  return false;
}

}  // namespace zarvik
