/*
 * Decides from the text of a link alone whether it may be opened: first each character is checked,
 * then the part before the first colon is compared in lower case with a fixed list.
 * verweis_pruefen wraps the same decision as an error text for the page.
 */
#include "app/dienste/verweis.h"

#include <array>
#include <string>

#include "kern/texte.h"

namespace zarvik {

namespace {

bool ist_buchstabe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char klein(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool verweis_erlaubt(std::string_view adresse) {
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and be
  // refused as control characters.
  for (const char c : adresse)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  const std::size_t doppelpunkt = adresse.find(':');
  if (doppelpunkt == std::string_view::npos) return false;
  std::string schema;
  for (const char c : adresse.substr(0, doppelpunkt)) {
    if (!ist_buchstabe(c)) return false;  // the four allowed schemes are letters only
    schema.push_back(klein(c));
  }
  static constexpr std::array<std::string_view, 4> erlaubt{"mailto", "tel", "http", "https"};
  for (const std::string_view e : erlaubt)
    if (schema == e) return true;
  return false;
}

Ergebnis<void> verweis_pruefen(std::string_view adresse) {
  if (!verweis_erlaubt(adresse)) return Fehler{text_waehlen(texte::verweis_abgelehnt)};
  return {};
}

}  // namespace zarvik
