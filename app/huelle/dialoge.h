#pragma once
// The native dialogs the page opens: the open dialog for files and folders, the message box and
// the OK/Cancel question. None blocks the event loop; each answers its call once it is closed.

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/dienste/huellendienste.h"
#include "app/src/aufruf.h"

namespace zarvik {

// The pattern that matches names ending in "." and `endung` in any case ("mp4" → "*.[mM][pP]4");
// "*" matches every name. GTK compares patterns case by case, so the case goes into the pattern.
std::string endungsmuster(std::string_view endung);

// The open dialog for the choice, not yet shown; the caller owns it.
GtkFileChooserNative* dateiwahl_bauen(GtkWindow* eltern, const Dateiwahl& wahl);

// The reply for the chosen paths: a list with `mehrere`, else the one path; null for none.
std::string wahl_antwort(const std::vector<std::filesystem::path>& pfade, bool mehrere);

// Shows the open dialog; answers with `wahl_antwort` once it is closed.
void datei_waehlen(GtkWindow* eltern, const Dateiwahl& wahl, Antwort antwort);

// The message box (one OK button) or, with `frage`, the OK/Cancel question, not yet shown. Its
// buttons follow the core's language; OK is the default.
GtkWidget* mitteilung_bauen(GtkWindow* eltern, const Mitteilung& mitteilung, bool frage);

// The reply once it is closed: the message box's null, the question's true only for `ok`.
std::string mitteilung_antwort(bool frage, bool ok);

// Shows it; answers with `mitteilung_antwort` once it is closed (closing the question counts as
// Cancel).
void mitteilung_zeigen(GtkWindow* eltern, const Mitteilung& mitteilung, bool frage,
                       Antwort antwort);

}  // namespace zarvik
