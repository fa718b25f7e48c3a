// The yardstick of the window benchmark: a bare WebKitGTK window of the program's size that loads
// an empty page, drivable by WebKit's automation as the program is under test.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

// Hands back the view that is already in the window instead of creating one, so the automation
// session drives the page that is shown.
WebKitWebView* ansicht_geben(WebKitAutomationSession*, gpointer ansicht) {
  return WEBKIT_WEB_VIEW(ansicht);
}

void automatisierung_begonnen(WebKitWebContext*, WebKitAutomationSession* sitzung,
                              gpointer ansicht) {
  // The session keeps its own reference to the info, so the one made here is given back.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "leeres-fenster");
  webkit_automation_session_set_application_info(sitzung, info);
  webkit_application_info_unref(info);
  g_signal_connect(sitzung, "create-web-view", G_CALLBACK(ansicht_geben), ansicht);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* web = webkit_web_context_new_ephemeral();
  // Automation has to be allowed on the context before a session can ask for it.
  webkit_web_context_set_automation_allowed(web, TRUE);
  // Both properties can only be set while the view is constructed, hence g_object_new with the
  // properties instead of setters afterwards.
  GtkWidget* ansicht = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                               "is-controlled-by-automation", TRUE, nullptr));
  g_signal_connect(web, "automation-started", G_CALLBACK(automatisierung_begonnen), ansicht);
  GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenster), 1320, 880);
  gtk_container_add(GTK_CONTAINER(fenster), ansicht);
  g_signal_connect(fenster, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(ansicht), "<!doctype html><title>leer</title>",
                            "about:blank");
  gtk_widget_show_all(fenster);
  gtk_main();
  // Gives back main's own reference to the context; the view held another.
  g_object_unref(web);
  return 0;
}
