/*
 * Builds GTK dialogs and answers the page's call from their "response" signal. The call's Antwort
 * travels in an `Offen` on the heap that belongs to the signal connection, so it lasts until the
 * dialog goes. Showing a dialog returns at once; the handler later turns the response into JSON,
 * answers, and then lets go of the dialog. Building and wording the reply are separate functions
 * that need no dialog on screen.
 */
#include "app/huelle/dialoge.h"

#include <memory>

#include "app/kommandos/antwort_json.h"
#include "app/src/identitaet.h"
#include "kern/schreiben.h"
#include "kern/texte.h"

namespace zarvik {

namespace {

// A dialog's call, waiting for its answer.
struct Offen {
  Antwort antwort;
  bool mehrere = false;  // the open dialog: several paths
  bool frage = false;    // the message box: OK/Cancel
};

// GLib calls this when the connection's closure is destroyed, which makes it the one place that
// deletes an `Offen`.
void offen_loeschen(gpointer daten, GClosure*) {
  delete static_cast<Offen*>(daten);
}

// Connects the response handler; the call's answer lives as long as the connection.
void beim_schliessen(gpointer dialog, GCallback handler, Offen offen) {
  g_signal_connect_data(dialog, "response", handler, new Offen(std::move(offen)), offen_loeschen,
                        GConnectFlags{});
}

// GTK hands over both the list and the names in it: each name is copied into a path and then
// freed, and the list nodes go last.
std::vector<std::filesystem::path> gewaehlte(GtkFileChooser* dialog) {
  std::vector<std::filesystem::path> pfade;
  GSList* namen = gtk_file_chooser_get_filenames(dialog);
  for (GSList* n = namen; n != nullptr; n = n->next) {
    pfade.emplace_back(static_cast<const char*>(n->data));
    g_free(n->data);
  }
  g_slist_free(namen);
  return pfade;
}

void gewaehlt(GtkNativeDialog* dialog, gint antwort, gpointer daten) {
  auto& offen = *static_cast<Offen*>(daten);
  // Cancelling or closing the dialog gives another response than ACCEPT, so no paths are read and
  // the reply becomes null.
  const auto pfade = antwort == GTK_RESPONSE_ACCEPT ? gewaehlte(GTK_FILE_CHOOSER(dialog))
                                                    : std::vector<std::filesystem::path>{};
  offen.antwort.geben(wahl_antwort(pfade, offen.mehrere));
  g_object_unref(dialog);  // ends the connection, and with it `offen`
}

void beantwortet(GtkDialog* dialog, gint antwort, gpointer daten) {
  auto& offen = *static_cast<Offen*>(daten);
  // Closing the window arrives as a response other than OK and so counts as a no. The answer must
  // be given before the destroy, which takes `offen` with it.
  offen.antwort.geben(mitteilung_antwort(offen.frage, antwort == GTK_RESPONSE_OK));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A kind that the caller names wins even for a question; without one, the question gets the
// question icon and the message box the info icon.
GtkMessageType mitteilungstyp(const Mitteilung& mitteilung, bool frage) {
  if (!mitteilung.art) return frage ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO;
  switch (*mitteilung.art) {
    case Mitteilungsart::warnung:
      return GTK_MESSAGE_WARNING;
    case Mitteilungsart::fehler:
      return GTK_MESSAGE_ERROR;
    case Mitteilungsart::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

const char* titel_oder_name(const std::string& titel) {
  // Static, so that the pointer returned for an empty title stays valid after the call; otherwise
  // it points into `titel` and lasts as long as that does.
  static const std::string name(produktname);
  return titel.empty() ? name.c_str() : titel.c_str();
}

}  // namespace

// Just ASCII letters get a bracket pair, other bytes stay as they are: "7z" gives "*.7[zZ]", and
// "a*" gives "*.[aA][*]", where the star matches itself. The lone "*" is handled first, since the
// loop would make it "*.[*]".
std::string endungsmuster(std::string_view endung) {
  if (endung == "*") return "*";
  std::string muster = "*.";
  for (const char c : endung) {
    const bool klein = c >= 'a' && c <= 'z';
    const bool gross = c >= 'A' && c <= 'Z';
    if (klein || gross) {
      muster += '[';
      // Lower case comes first, then upper: for 'M' the first line turns it into 'm' and the
      // second leaves it, giving "[mM]".
      muster += static_cast<char>(gross ? c - 'A' + 'a' : c);
      muster += static_cast<char>(klein ? c - 'a' + 'A' : c);
      muster += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      muster += '[';  // the character itself, not its meaning in a pattern
      muster += c;
      muster += ']';
    } else {
      muster += c;
    }
  }
  return muster;
}

GtkFileChooserNative* dateiwahl_bauen(GtkWindow* eltern, const Dateiwahl& wahl) {
  const std::string annehmen =
      text_waehlen(wahl.ordner ? texte::knopf_auswaehlen : texte::knopf_oeffnen);
  const std::string abbrechen = text_waehlen(texte::knopf_abbrechen);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      titel_oder_name(wahl.titel), eltern,
      wahl.ordner ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      annehmen.c_str(), abbrechen.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GtkFileChooser* waehler = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(waehler, wahl.mehrere);
  // Keeps the choice to local files, since the reply is made of file paths.
  gtk_file_chooser_set_local_only(waehler, TRUE);
  if (!wahl.ordner) {
    for (const Dateifilter& f : wahl.filter) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      // The patterns of one filter are alternatives: a name that fits any of them is shown.
      for (const std::string& endung : f.endungen)
        gtk_file_filter_add_pattern(filter, endungsmuster(endung).c_str());
      // The dialog takes over the new filter, so it is not released here.
      gtk_file_chooser_add_filter(waehler, filter);
    }
  }
  return dialog;
}

// The shape follows `mehrere`, not the number of paths: one path with `mehrere` is still a list of
// one. No path gives null in both cases, never an empty list.
std::string wahl_antwort(const std::vector<std::filesystem::path>& pfade, bool mehrere) {
  if (pfade.empty()) return antwort_json_null();
  Schreiber s;
  if (mehrere) {
    s.liste_auf();
    for (const auto& pfad : pfade) s.text(pfad_text_verlustig(pfad));
    s.liste_zu();
  } else {
    s.text(pfad_text_verlustig(pfade.front()));
  }
  return std::move(s).fertig();
}

void datei_waehlen(GtkWindow* eltern, const Dateiwahl& wahl, Antwort antwort) {
  GtkFileChooserNative* dialog = dateiwahl_bauen(eltern, wahl);
  // Connected before the dialog is shown, so no response is missed. From here `gewaehlt` is
  // responsible for releasing the dialog.
  beim_schliessen(dialog, G_CALLBACK(gewaehlt), Offen{std::move(antwort), wahl.mehrere, false});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

GtkWidget* mitteilung_bauen(GtkWindow* eltern, const Mitteilung& mitteilung, bool frage) {
  // The text goes in as an argument of "%s", so a percent sign in it is shown and not read as a
  // format.
  GtkWidget* dialog = gtk_message_dialog_new(
      eltern, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      mitteilungstyp(mitteilung, frage), GTK_BUTTONS_NONE, "%s", mitteilung.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), titel_oder_name(mitteilung.titel));
  if (frage)
    gtk_dialog_add_button(GTK_DIALOG(dialog), text_waehlen(texte::knopf_abbrechen).c_str(),
                          GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), text_waehlen(texte::knopf_ok).c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return dialog;
}

// The message box answers null: its reply means only that it has been closed.
std::string mitteilung_antwort(bool frage, bool ok) {
  if (!frage) return antwort_json_null();
  // These are the JSON literals, ready to be sent as the reply.
  return ok ? "true" : "false";
}

void mitteilung_zeigen(GtkWindow* eltern, const Mitteilung& mitteilung, bool frage,
                       Antwort antwort) {
  GtkWidget* dialog = mitteilung_bauen(eltern, mitteilung, frage);
  // The handler gets `frage` along because the same OK response means null for a message box and
  // true for a question.
  beim_schliessen(dialog, G_CALLBACK(beantwortet), Offen{std::move(antwort), false, frage});
  gtk_widget_show(dialog);
}

}  // namespace zarvik
