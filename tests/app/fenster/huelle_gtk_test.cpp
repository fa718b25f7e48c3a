// The window's GTK parts in-process under Xvfb: the message box and the question in both
// languages and their answers, the open dialog's filters and labels, the prepared dialog answers
// only with the automation switch, and the icon pair that follows the window's scale.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "app/dienste/huellendienste.h"
#include "app/huelle/dialoge.h"
#include "app/huelle/fensterdienste.h"
#include "app/huelle/symbol.h"
#include "kern/sprache.h"

namespace zarvik {
namespace {

// The tests drive the window code in their own process, and none of them runs a main loop, so an
// answer has to arrive inside the call that causes it. Helpers find an open dialog among GTK's
// toplevel windows, send it a response and turn what reached the callback into a string to
// compare. The language is state shared by the whole process: a test may switch it to English, and
// the fixture puts German back, which the other tests' expected labels rely on.
class Gtk : public ::testing::Test {
 protected:
  // gtk_init_check returns false without a display, where gtk_init would end the process; the
  // failed ASSERT then skips the test's body.
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void TearDown() override { englisch_setzen(false); }
};

// The label belongs to the button, so it must be read before the dialog is destroyed. A response
// without a button gives "(none)", which EXPECT_STREQ can compare like a label.
const char* knopf(GtkWidget* dialog, gint antwort) {
  GtkWidget* k = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), antwort);
  return k != nullptr ? gtk_button_get_label(GTK_BUTTON(k)) : "(none)";
}

GtkMessageType typ(GtkWidget* dialog) {
  GtkMessageType t = GTK_MESSAGE_OTHER;
  g_object_get(dialog, "message-type", &t, nullptr);
  return t;
}

TEST_F(Gtk, TheQuestionsButtonsFollowTheLanguage) {
  for (const bool englisch : {false, true}) {
    englisch_setzen(englisch);
    GtkWidget* frage =
        mitteilung_bauen(nullptr, Mitteilung{"Trotzdem schließen?", "", std::nullopt}, true);
    // The underscore marks the mnemonic letter and is part of the label; OK reads the same in both
    // languages.
    EXPECT_STREQ(knopf(frage, GTK_RESPONSE_OK), "_OK");
    EXPECT_STREQ(knopf(frage, GTK_RESPONSE_CANCEL), englisch ? "_Cancel" : "_Abbrechen");
    // The empty title given above falls back to the program's name, while the message below keeps
    // its own title.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(frage)), "Zarvik");
    EXPECT_EQ(typ(frage), GTK_MESSAGE_QUESTION);
    gtk_widget_destroy(frage);
  }
  GtkWidget* mitteilung =
      mitteilung_bauen(nullptr, Mitteilung{"Kaputt.", "Fehler", Mitteilungsart::fehler}, false);
  EXPECT_STREQ(knopf(mitteilung, GTK_RESPONSE_OK), "_OK");
  EXPECT_STREQ(knopf(mitteilung, GTK_RESPONSE_CANCEL), "(none)");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(mitteilung)), "Fehler");
  EXPECT_EQ(typ(mitteilung), GTK_MESSAGE_ERROR);
  gtk_widget_destroy(mitteilung);
}

// The dialog that `mitteilung_zeigen` opened, answered as the user would.
std::string beantworten(bool frage, gint antwort) {
  // Stays empty until the callback runs, which tells an answer that came too early, one that never
  // came and a real one apart.
  std::optional<Rueckgabe> erhalten;
  mitteilung_zeigen(nullptr, Mitteilung{"Text", "Zu beantworten", std::nullopt}, frage,
                    Antwort([&](Rueckgabe r) { erhalten = std::move(r); }));
  GtkWidget* dialog = nullptr;
  // The caller owns only the list, not the windows in it, so the dialog found stays valid after
  // g_list_free. Hidden toplevels are listed too, hence the check for visibility.
  GList* fenster = gtk_window_list_toplevels();
  for (GList* f = fenster; f != nullptr; f = f->next)
    if (GTK_IS_MESSAGE_DIALOG(f->data) && gtk_widget_get_visible(GTK_WIDGET(f->data)))
      dialog = GTK_WIDGET(f->data);
  g_list_free(fenster);
  if (dialog == nullptr) return "(no dialog)";
  if (erhalten) return "(answered before it was closed)";
  // The response signal is emitted synchronously: its handlers have run when this returns, so the
  // answer can be checked straight away.
  gtk_dialog_response(GTK_DIALOG(dialog), antwort);
  if (!erhalten) return "(no answer)";
  return erhalten->ok() ? erhalten->wert() : "Fehler " + erhalten->fehler();
}

TEST_F(Gtk, TheQuestionIsTrueOnlyForOk) {
  EXPECT_EQ(beantworten(true, GTK_RESPONSE_OK), "true");
  EXPECT_EQ(beantworten(true, GTK_RESPONSE_CANCEL), "false");
  EXPECT_EQ(beantworten(true, GTK_RESPONSE_DELETE_EVENT), "false");  // the box was closed
  // A plain message has no yes or no to report, so OK and closing the box both give null.
  EXPECT_EQ(beantworten(false, GTK_RESPONSE_OK), "null");
  EXPECT_EQ(beantworten(false, GTK_RESPONSE_DELETE_EVENT), "null");
}

// Asks the filter about a bare name, without a file on disk. GTK skips rules that need a field not
// named in `contains`, so only patterns on the display name can match here.
bool passt(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info);
}

TEST_F(Gtk, TheOpenDialogHasTheNamedFiltersInAnyCase) {
  const Dateiwahl wahl{"Videos auswählen",
                       true,
                       false,
                       {{"Videos", {"mp4", "mkv", "m2ts"}}, {"Alle Dateien", {"*"}}}};
  GtkFileChooserNative* dialog = dateiwahl_bauen(nullptr, wahl);
  GtkFileChooser* waehler = GTK_FILE_CHOOSER(dialog);
  EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(dialog)), "Videos auswählen");
  EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(dialog)));
  EXPECT_EQ(gtk_file_chooser_get_action(waehler), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_TRUE(gtk_file_chooser_get_select_multiple(waehler));
  EXPECT_STREQ(gtk_file_chooser_native_get_accept_label(dialog), "_Öffnen");
  EXPECT_STREQ(gtk_file_chooser_native_get_cancel_label(dialog), "_Abbrechen");
  GSList* filter = gtk_file_chooser_list_filters(waehler);
  // An ASSERT, because the next lines dereference the first and second list entries.
  ASSERT_EQ(g_slist_length(filter), 2u);
  auto* videos = GTK_FILE_FILTER(filter->data);
  auto* alle = GTK_FILE_FILTER(filter->next->data);
  EXPECT_STREQ(gtk_file_filter_get_name(videos), "Videos");
  EXPECT_STREQ(gtk_file_filter_get_name(alle), "Alle Dateien");
  for (const char* name : {"a.mp4", "B.MKV", "c.M2ts"}) EXPECT_TRUE(passt(videos, name)) << name;
  // The ending has to follow a dot and stand last: "mp4" has no dot, and "e.mp4.teil" ends in
  // something else.
  for (const char* name : {"d.txt", "mp4", "e.mp4.teil"}) EXPECT_FALSE(passt(videos, name)) << name;
  for (const char* name : {"d.txt", "LIESMICH"}) EXPECT_TRUE(passt(alle, name)) << name;
  g_slist_free(filter);
  // A native chooser is a plain GObject and not a widget, so it is released by dropping the
  // reference and not by gtk_widget_destroy.
  g_object_unref(dialog);

  englisch_setzen(true);
  dialog = dateiwahl_bauen(nullptr, Dateiwahl{"", false, true, {{"Videos", {"mp4"}}}});
  waehler = GTK_FILE_CHOOSER(dialog);
  EXPECT_EQ(gtk_file_chooser_get_action(waehler), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(waehler));
  EXPECT_STREQ(gtk_file_chooser_native_get_accept_label(dialog), "_Select");
  EXPECT_STREQ(gtk_file_chooser_native_get_cancel_label(dialog), "_Cancel");
  EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(dialog)), "Zarvik");
  EXPECT_EQ(gtk_file_chooser_list_filters(waehler), nullptr);  // a folder has no endings
  g_object_unref(dialog);
}

// Whether a dialog of the program is showing.
bool dialog_offen() {
  bool offen = false;
  GList* fenster = gtk_window_list_toplevels();
  for (GList* f = fenster; f != nullptr; f = f->next)
    offen = offen || (GTK_IS_DIALOG(f->data) && gtk_widget_get_visible(GTK_WIDGET(f->data)));
  g_list_free(fenster);
  return offen;
}

// Answers Cancel to each dialog, visible or not. The list is a copy, so a handler that destroys
// its dialog does not disturb the walk.
void dialoge_schliessen() {
  GList* fenster = gtk_window_list_toplevels();
  for (GList* f = fenster; f != nullptr; f = f->next)
    if (GTK_IS_DIALOG(f->data)) gtk_dialog_response(GTK_DIALOG(f->data), GTK_RESPONSE_CANCEL);
  g_list_free(fenster);
}

// One call of the window's services, answered at once or after the dialogs were closed.
std::string aufrufen(Fensterdienste& d, std::string_view name, const char* json) {
  std::optional<Rueckgabe> erhalten;
  d.rufen(std::string(name), Json::parse(json),
          Antwort([&](Rueckgabe r) { erhalten = std::move(r); }));
  // The prefix "(shown) " separates an answer that needed a real dialog from one given at once: a
  // prepared OK gives "true", a question closed here gives "(shown) false".
  if (!erhalten && dialog_offen()) {
    dialoge_schliessen();
    if (!erhalten) return "(no answer)";
    return "(shown) " + (erhalten->ok() ? erhalten->wert() : "Fehler " + erhalten->fehler());
  }
  if (!erhalten) return "(no answer)";
  return erhalten->ok() ? erhalten->wert() : "Fehler " + erhalten->fehler();
}

TEST_F(Gtk, PreparedDialogAnswersOnlyWithTheAutomationSwitch) {
  GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* flaeche = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(fenster), flaeche);
  Ablage ablage(flaeche, [](std::string_view, const auto&) {});
  {
    Fensterdienste ohne(GTK_WINDOW(fenster), ablage, false);
    EXPECT_EQ(aufrufen(ohne, dienst::dialog_vorgeben, R"({"dialog":"frage","ok":true})"),
              "Fehler unknown shell operation `dialog.vorgeben`");
    EXPECT_EQ(aufrufen(ohne, dienst::dialog_protokoll, "{}"),
              "Fehler unknown shell operation `dialog.protokoll`");
    EXPECT_EQ(aufrufen(ohne, dienst::dialog_frage, R"({"text":"Schließen?"})"), "(shown) false");
  }
  {
    Fensterdienste mit(GTK_WINDOW(fenster), ablage, true);
    // A prepared answer serves one question only: the first takes it and no dialog opens, the
    // second finds none left and shows.
    EXPECT_EQ(aufrufen(mit, dienst::dialog_vorgeben, R"({"dialog":"frage","ok":true})"), "null");
    EXPECT_EQ(aufrufen(mit, dienst::dialog_frage, R"({"text":"Schließen?"})"), "true");
    EXPECT_FALSE(dialog_offen());
    // Nothing prepared: the real question shows, and is recorded too.
    EXPECT_EQ(aufrufen(mit, dienst::dialog_frage, R"({"text":"Noch einmal?"})"), "(shown) false");
    // Prepared without a path, the folder dialog answers as if cancelled, with null.
    EXPECT_EQ(aufrufen(mit, dienst::dialog_vorgeben, R"({"dialog":"ordner"})"), "null");
    EXPECT_EQ(aufrufen(mit, dienst::dialog_oeffnen, R"({"ordner":true})"), "null");
    // rfind from position 0 tests for a prefix: an unknown dialog name must fail, whatever the
    // wording.
    EXPECT_EQ(aufrufen(mit, dienst::dialog_vorgeben, R"({"dialog":"kaputt"})").rfind("Fehler ", 0),
              0u);
    // Three entries are the two questions and the folder dialog; preparing an answer is not
    // recorded, nor is the failed attempt.
    const Json protokoll = Json::parse(aufrufen(mit, dienst::dialog_protokoll, "{}"));
    ASSERT_EQ(protokoll.size(), 3u) << protokoll;
    EXPECT_EQ(protokoll[0]["text"], "Schließen?");
    EXPECT_EQ(protokoll[0]["vorgegeben"], true);
    EXPECT_EQ(protokoll[1]["text"], "Noch einmal?");
    EXPECT_EQ(protokoll[1]["vorgegeben"], false);
    EXPECT_EQ(protokoll[2]["dialog"], "ordner");
  }
  gtk_widget_destroy(fenster);
}

// Widths in list order, so comparing them also checks that the larger icon comes first.
std::vector<int> symbolliste(GtkWindow* fenster) {
  std::vector<int> groessen;
  GList* liste = gtk_window_get_icon_list(fenster);
  for (GList* b = liste; b != nullptr; b = b->next)
    groessen.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(b->data)));
  g_list_free(liste);
  return groessen;
}

TEST_F(Gtk, TheIconPairFollowsTheScaleAndTheOldPairIsLetGo) {
  GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The test's own reference keeps the window object alive until the unref below.
  g_object_ref_sink(fenster);
  {
    Fenstersymbol symbol;
    symbol.anbringen(GTK_WINDOW(fenster));
    EXPECT_EQ(symbolliste(GTK_WINDOW(fenster)), (std::vector<int>{32, 16}));
    // Watch the pair that is set now.
    GList* alt = gtk_window_get_icon_list(GTK_WINDOW(fenster));
    // Sized before the loop because GObject stores the address of each element; a vector that grew
    // would move them.
    std::vector<gpointer> weg(2);
    for (int i = 0; i < 2; ++i) {
      weg[static_cast<std::size_t>(i)] = g_list_nth_data(alt, static_cast<guint>(i));
      // GObject sets the element to null when the icon is finalized. No reference is taken, so the
      // watching itself does not keep the icon alive.
      g_object_add_weak_pointer(G_OBJECT(weg[static_cast<std::size_t>(i)]),
                                &weg[static_cast<std::size_t>(i)]);
    }
    g_list_free(alt);
    // Each pair is 32 and 16 times the scale: 3 gives 96 and 48. The last step returns to scale 1.
    for (const auto& [skala, paar] : {std::pair<int, std::vector<int>>{2, {64, 32}},
                                      {3, {96, 48}},
                                      {5, {160, 80}},
                                      {1, {32, 16}}}) {
      symbol.setzen(skala);
      EXPECT_EQ(symbolliste(GTK_WINDOW(fenster)), paar) << skala;
    }
    // Nobody holds the first pair any more: the window dropped it, and so did the plug-in.
    EXPECT_EQ(weg[0], nullptr);
    EXPECT_EQ(weg[1], nullptr);

    // A scale change after the window has gone does nothing.
    gtk_widget_destroy(fenster);
    // With the last reference gone the window is finalized while `symbol` still exists, which is
    // the state the next call is tried in.
    g_object_unref(fenster);
    symbol.setzen(2);
  }
}

}  // namespace
}  // namespace zarvik
