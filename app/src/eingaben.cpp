/*
 * Checks text from the page and returns the reason for a refusal as an error value.
 */
#include "app/src/eingaben.h"

#include "kern/texte.h"

namespace zarvik {

Ergebnis<std::filesystem::path> absoluter_pfad(std::string_view text) {
  std::filesystem::path pfad(text);
  if (!pfad.is_absolute())
    return Fehler{text_waehlen(texte::pfad_nicht_absolut) + ": " + std::string(text)};
  return pfad;
}

Ergebnis<void> auftrag_id_pruefen(std::string_view id) {
  bool schlicht = !id.empty() && id != "." && id != "..";
  for (const char c : id) {
    // Where char is signed, a byte from 0x80 up would be negative, count as below 0x20 and get
    // names with UTF-8 letters refused.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || c == ':' || b < 0x20 || b == 0x7F) schlicht = false;
  }
  if (!schlicht) return Fehler{text_waehlen(texte::auftrag_ungueltig)};
  return {};
}

}  // namespace zarvik
