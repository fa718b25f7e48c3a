#pragma once
// For automated runs only (the automation switch): answers prepared for the next native dialogs,
// and a record of every dialog the page asked for. The open dialog and the question cannot be
// answered reliably on a bare X server, so a test prepares their answers through the page and
// checks what was asked. The window offers two shell operations for it, and only with the switch:
//
//   "dialog.vorgeben" {dialog, pfade, ok}: the answer for the next dialog not yet answered, in
//     the order prepared. `dialog`: "oeffnen" (files), "ordner", "mitteilung" or "frage"; `pfade`
//     the chosen paths for the first two (left out, null or [] for Cancel); `ok` for "frage".
//     A dialog with no answer prepared shows as it always does.
//   "dialog.protokoll" {} → every dialog asked for so far, oldest first:
//     [{dialog, titel, mehrere, filter: [{name, endungen}], text, art, vorgegeben}], where
//     `vorgegeben` says whether a prepared answer took it. A dialog that gets an answer prepared
//     for another kind is refused with an error naming both kinds.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dienste/huellendienste.h"
#include "app/src/aufruf.h"
#include "kern/lesen.h"

namespace zarvik {

namespace dienst {
inline constexpr std::string_view dialog_vorgeben = "dialog.vorgeben";
inline constexpr std::string_view dialog_protokoll = "dialog.protokoll";
}  // namespace dienst

enum class Dialogart { oeffnen, ordner, mitteilung, frage };

struct Dialogvorgabe {
  Dialogart dialog = Dialogart::mitteilung;
  std::vector<std::filesystem::path> pfade;  // none: Cancel
  bool ok = false;
};

// The parameters of "dialog.vorgeben".
Dialogvorgabe dialogvorgabe_lesen(const Json& parameter);

class Dialogvorgaben {
 public:
  void vorgeben(Dialogvorgabe vorgabe) { vorgaben_.push_back(std::move(vorgabe)); }

  // Records the request; with an answer prepared, the reply the real dialog would have given
  // for it. None: the real dialog is to be shown.
  std::optional<Rueckgabe> oeffnen(const Dateiwahl& wahl);
  std::optional<Rueckgabe> mitteilen(const Mitteilung& mitteilung, bool frage);

  // The reply of "dialog.protokoll".
  std::string protokoll() const;

 private:
  struct Eintrag {
    Dialogart dialog;
    Dateiwahl wahl;
    Mitteilung mitteilung;
    bool vorgegeben;
  };

  std::optional<Dialogvorgabe> nehmen();

  std::deque<Dialogvorgabe> vorgaben_;
  std::vector<Eintrag> protokoll_;
};

}  // namespace zarvik
