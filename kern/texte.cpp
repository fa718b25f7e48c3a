/*
 * Fills text templates from left to right in a single pass.
 */
#include "kern/texte.h"

namespace zarvik {

std::string einsetzen(std::string_view vorlage, std::initializer_list<std::string_view> werte) {
  std::string text;
  auto wert = werte.begin();
  std::size_t pos = 0;
  while (wert != werte.end()) {
    const std::size_t marke = vorlage.find("{}", pos);
    if (marke == std::string_view::npos) break;
    text.append(vorlage.substr(pos, marke - pos));
    text.append(*wert++);
    // The search goes on behind the mark in the template, so a "{}" inside a value is never
    // filled.
    pos = marke + 2;
  }
  text.append(vorlage.substr(pos));
  return text;
}

}  // namespace zarvik
