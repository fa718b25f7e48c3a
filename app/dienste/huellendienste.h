#pragma once
// The shell's own services as the page reaches them (huelle.js): the names of its operations and
// of its events to the page. The window and the test host offer the same ones.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/ergebnis.h"
#include "kern/lesen.h"

namespace zarvik {

namespace dienst {
inline constexpr std::string_view dialog_oeffnen = "dialog.oeffnen";
inline constexpr std::string_view dialog_mitteilung = "dialog.mitteilung";
inline constexpr std::string_view dialog_frage = "dialog.frage";
inline constexpr std::string_view verweis_oeffnen = "oeffner.verweisOeffnen";
inline constexpr std::string_view im_ordner_zeigen = "oeffner.imOrdnerZeigen";
inline constexpr std::string_view zerstoeren = "fenster.zerstoeren";
inline constexpr std::string_view vollbild = "fenster.vollbild";
inline constexpr std::string_view maximieren_umschalten = "fenster.maximierenUmschalten";
inline constexpr std::string_view schliessen_abfangen = "fenster.schliessenAbfangen";
}  // namespace dienst

inline constexpr std::array<std::string_view, 9> huellendienste{
    dienst::dialog_oeffnen,  dienst::dialog_mitteilung,     dienst::dialog_frage,
    dienst::verweis_oeffnen, dienst::im_ordner_zeigen,      dienst::zerstoeren,
    dienst::vollbild,        dienst::maximieren_umschalten, dienst::schliessen_abfangen};

// The error text for a shell operation the shell does not have.
std::string unbekannter_dienst_text(std::string_view name);

// The parameters of the operations, read as the commands read theirs (an error names the parameter
// and the operation). Both shells read them the same way, so a page that calls the test host
// wrongly is told so as the window would tell it.

struct Dateifilter {
  std::string name;
  std::vector<std::string> endungen;  // without the dot; "*" for every file
};

// "dialog.oeffnen": {titel, mehrere, ordner, filter}, each may be left out.
struct Dateiwahl {
  std::string titel;
  bool mehrere = false;
  bool ordner = false;
  std::vector<Dateifilter> filter;
};
Dateiwahl dateiwahl_lesen(const Json& parameter);

enum class Mitteilungsart { info, warnung, fehler };

// "dialog.mitteilung" and "dialog.frage": {text, titel, art}; titel and art may be left out.
struct Mitteilung {
  std::string text;
  std::string titel;
  std::optional<Mitteilungsart> art;
};
Mitteilung mitteilung_lesen(std::string_view name, const Json& parameter);
std::string_view mitteilungsart_text(Mitteilungsart art);  // as "art" names it: "info", …

// The one text parameter of "oeffner.verweisOeffnen" (adresse) and "oeffner.imOrdnerZeigen" (pfad),
// the one switch of "fenster.vollbild" and "fenster.schliessenAbfangen" (an).
std::string adresse_lesen(const Json& parameter);
std::string ordnerziel_lesen(const Json& parameter);
bool schalter_lesen(std::string_view name, const Json& parameter);

// Reads the parameters of any operation by its name; the error is the parameter error.
Ergebnis<void> dienst_parameter_pruefen(std::string_view name, const Json& parameter);

// The user asks to close the window while the page holds its close request; payload null.
inline constexpr std::string_view schliessen_ereignis = "huelle:schliessen";
// Files dragged over the window and dropped; payload `ablage_nutzlast`.
inline constexpr std::string_view ablage_ereignis = "huelle:ablage";

// {"art": "enter" | "over" | "leave" | "drop", "pfade": [...]}; paths that are not valid UTF-8
// are written lossy.
std::string ablage_nutzlast(std::string_view art, const std::vector<std::filesystem::path>& pfade);

}  // namespace zarvik
