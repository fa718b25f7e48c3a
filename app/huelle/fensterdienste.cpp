/*
 * Carries out the page's shell operations by name and answers them through the `Antwort` that
 * comes with the call. `rufen` turns exceptions into error answers, while `ausfuehren` picks the
 * operation. Dialogs and the opener take the `Antwort` over, and simple window switches share the
 * null answer at the end. In automated runs a prepared dialog answer comes before the native
 * dialog.
 */
#include "app/huelle/fensterdienste.h"

#include "app/dienste/huellendienste.h"
#include "app/huelle/dialoge.h"
#include "app/huelle/oeffner.h"
#include "app/kommandos/antwort_json.h"
#include "app/src/kommando.h"

namespace zarvik {

namespace {

constexpr std::string_view ablage_einspielen = "ablage.einspielen";

}  // namespace

Fensterdienste::Fensterdienste(GtkWindow* fenster, Ablage& ablage, bool automatisiert)
    : fenster_(fenster), ablage_(ablage), automatisiert_(automatisiert) {
  // GObject sets `fenster_` to null when the window is destroyed, which is what the check in
  // `ausfuehren` relies on.
  g_object_add_weak_pointer(G_OBJECT(fenster_), reinterpret_cast<gpointer*>(&fenster_));
}

Fensterdienste::~Fensterdienste() {
  // A window that outlives this object would otherwise write its null into freed memory.
  if (fenster_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(fenster_), reinterpret_cast<gpointer*>(&fenster_));
}

void Fensterdienste::rufen(const std::string& name, const Json& parameter, Antwort antwort) {
  try {
    ausfuehren(name, parameter, antwort);
  } catch (const std::exception& f) {  // the parameter errors among them
    antwort.geben(Fehler{f.what()});
  }
}

// Every parameter is read before the answer is handed on, so a refusal still finds it here.
void Fensterdienste::ausfuehren(const std::string& name, const Json& parameter, Antwort& antwort) {
  if (fenster_ == nullptr) return;  // no page is left to answer; the Antwort says so itself
  if (name == dienst::dialog_oeffnen) {
    const Dateiwahl wahl = dateiwahl_lesen(parameter);
    // The prepared answers are asked only in automated runs, so otherwise nothing is recorded
    // either and the native dialog follows directly.
    if (auto vorgegeben = automatisiert_ ? vorgaben_.oeffnen(wahl) : std::nullopt)
      return antwort.geben(std::move(*vorgegeben));
    return datei_waehlen(fenster_, wahl, std::move(antwort));
  }
  if (name == dienst::dialog_mitteilung || name == dienst::dialog_frage) {
    const Mitteilung mitteilung = mitteilung_lesen(name, parameter);
    const bool frage = name == dienst::dialog_frage;
    if (auto vorgegeben = automatisiert_ ? vorgaben_.mitteilen(mitteilung, frage) : std::nullopt)
      return antwort.geben(std::move(*vorgegeben));
    return mitteilung_zeigen(fenster_, mitteilung, frage, std::move(antwort));
  }
  if (name == dienst::verweis_oeffnen) {
    const std::string adresse = adresse_lesen(parameter);
    return verweis_oeffnen(adresse, std::move(antwort));
  }
  if (name == dienst::im_ordner_zeigen) {
    const std::string pfad = ordnerziel_lesen(parameter);
    return im_ordner_zeigen(pfad, std::move(antwort));
  }
  if (name == dienst::vollbild) {
    if (schalter_lesen(name, parameter))
      gtk_window_fullscreen(fenster_);
    else
      gtk_window_unfullscreen(fenster_);
  } else if (name == dienst::maximieren_umschalten) {
    // The window's present state decides, so a change made through the window manager is taken
    // into account.
    if (gtk_window_is_maximized(fenster_))
      gtk_window_unmaximize(fenster_);
    else
      gtk_window_maximize(fenster_);
  } else if (name == dienst::schliessen_abfangen) {
    abgefangen_ = schalter_lesen(name, parameter);
  } else if (name == dienst::zerstoeren) {
    // The answer goes first, because destroying the window takes the view away from the bridge.
    // The destruction sends no `delete-event`, so a held close request does not stop it, and the
    // return keeps the null answer below from being given a second time.
    antwort.geben(antwort_json_null());
    return gtk_widget_destroy(GTK_WIDGET(fenster_));
  } else if (automatisiert_ && name == ablage_einspielen) {
    ablage_.einspielen(Parameter(name, parameter).lesen("uris", [](const Json& w) {
      return lesen::liste(w, lesen::text);
    }));
  } else if (automatisiert_ && name == dienst::dialog_vorgeben) {
    vorgaben_.vorgeben(dialogvorgabe_lesen(parameter));
  } else if (automatisiert_ && name == dienst::dialog_protokoll) {
    return antwort.geben(vorgaben_.protokoll());
  } else {
    // Without automation the three test operations end up here too, refused like any unknown name.
    return antwort.geben(Fehler{unbekannter_dienst_text(name)});
  }
  antwort.geben(antwort_json_null());
}

}  // namespace zarvik
