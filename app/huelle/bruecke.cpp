/*
 * Turns each script message of the page into a numbered entry in `offen_` and answers it later by
 * that number. Both message handlers go through `annehmen`, which parses the call, keeps WebKit's
 * reply object and script context, and hands out an Antwort that knows just the number. Using that
 * Antwort queues `beantworten` on the main context, where the entry is looked up, answered and
 * released. `anschliessen` supplies the receivers of the calls, and `ansicht_setzen` the view that
 * events run in.
 */
#include "app/huelle/bruecke.h"

#include <memory>
#include <utility>

#include "app/kommandos/tabelle.h"
#include "app/src/seiten.h"
#include "app/src/verteilen.h"

namespace zarvik {

namespace {

// Each name is used both as the detail of the signal and as the registered handler's name; if the
// two differed, messages would reach no callback.
constexpr const char* kommandoweg = "zarvik";
constexpr const char* dienstweg = "huelle";

struct GFree {
  void operator()(char* p) const { g_free(p); }
};

// A value that is not a string counts as malformed at once, without being converted.
std::optional<Seitenaufruf> aufruf_lesen(JSCValue* wert) {
  if (!jsc_value_is_string(wert)) return std::nullopt;
  std::unique_ptr<char, GFree> text(jsc_value_to_string(wert));
  return seitenaufruf_lesen(text.get());
}

}  // namespace

Bruecke::Bruecke(Hauptkontext& haupt) : haupt_(haupt) {}

// Calls still unanswered get no reply from here, but their references are given back.
Bruecke::~Bruecke() {
  offene_verwerfen();
}

void Bruecke::anschliessen(WebKitUserContentManager* inhalte, Anwendung& app, Dienstweg dienste,
                           const std::string& vorspann) {
  app_ = &app;
  dienste_ = std::move(dienste);
  const std::string skript = seitenobjekt_skript("weg_webkit.js", vorspann);
  // With the top frame as target, a document in an iframe does not get the object.
  WebKitUserScript* vorab =
      webkit_user_script_new(skript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(inhalte, vorab);
  // The manager keeps its own reference to the script, so ours can go.
  webkit_user_script_unref(vorab);
  const std::string signal = "script-message-with-reply-received::";
  // The signals are connected before the handlers are registered, so no message can arrive while
  // nobody listens.
  g_signal_connect(inhalte, (signal + kommandoweg).c_str(), G_CALLBACK(&Bruecke::nachricht), this);
  g_signal_connect(inhalte, (signal + dienstweg).c_str(), G_CALLBACK(&Bruecke::dienst_nachricht),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(inhalte, kommandoweg,
                                                                         nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(inhalte, dienstweg,
                                                                         nullptr);
}

void Bruecke::ansicht_setzen(WebKitWebView* ansicht) {
  ansicht_ = ansicht;
  // Answers that come after this find no entry in `offen_` and are dropped.
  if (ansicht_ == nullptr) offene_verwerfen();
}

void Bruecke::ereignis(const std::string& name, const std::string& nutzlast) {
  std::string skript = ereignis_skript(name, nutzlast);
  haupt_.einreihen([this, skript = std::move(skript)] {
    // Checked when the task runs, not when it is queued, because the view may go away in between.
    if (ansicht_ == nullptr) return;
    webkit_web_view_evaluate_javascript(ansicht_, skript.c_str(),
                                        static_cast<gssize>(skript.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

gboolean Bruecke::nachricht(WebKitUserContentManager*, JSCValue* wert,
                            WebKitScriptMessageReply* antwort, gpointer selbst) {
  try {
    static_cast<Bruecke*>(selbst)->aufruf_annehmen(wert, antwort);
  } catch (...) {
    // Nothing may cross into WebKit; a call that got its Antwort has been answered by it.
  }
  return TRUE;
}

gboolean Bruecke::dienst_nachricht(WebKitUserContentManager*, JSCValue* wert,
                                   WebKitScriptMessageReply* antwort, gpointer selbst) {
  try {
    static_cast<Bruecke*>(selbst)->dienst_annehmen(wert, antwort);
  } catch (...) {
    // As for the commands: nothing may cross into WebKit.
  }
  return TRUE;
}

std::optional<Aufruf> Bruecke::annehmen(JSCValue* wert, WebKitScriptMessageReply* antwort) {
  auto gelesen = aufruf_lesen(wert);
  if (!gelesen) {
    webkit_script_message_reply_return_error_message(antwort,
                                                     std::string(kaputter_aufruf_text).c_str());
    return std::nullopt;
  }
  // Numbers are not reused: the first call gets 0, the next 1, so a late answer cannot hit a newer
  // call.
  const std::uint64_t nummer = naechste_nummer_++;
  // WebKit takes reply values only from the script context it delivered the call in; a value of
  // a context of our own corrupted its heap after a few minutes of calls.
  auto* kontext = JSC_CONTEXT(g_object_ref(jsc_value_get_context(wert)));
  // The entry owns one reference to the reply and one to the context; `freigeben` gives back both.
  offen_.emplace(nummer, Offen{webkit_script_message_reply_ref(antwort), kontext});
  return Aufruf{std::move(gelesen->name), std::move(gelesen->parameter), antwort_fuer(nummer)};
}

void Bruecke::aufruf_annehmen(JSCValue* wert, WebKitScriptMessageReply* antwort) {
  if (app_ == nullptr) return;
  // An empty result has already been refused in `annehmen`, so nothing is left to answer here.
  auto aufruf = annehmen(wert, antwort);
  if (aufruf && !aufruf_verteilen(*app_, kommandos(), *aufruf))
    aufruf->antwort.geben(Fehler{unbekanntes_kommando_text(aufruf->name)});
}

void Bruecke::dienst_annehmen(JSCValue* wert, WebKitScriptMessageReply* antwort) {
  if (!dienste_) return;
  auto aufruf = annehmen(wert, antwort);
  // Names are not checked here: the Antwort moves to the callback, which must answer unknown
  // operations too.
  if (aufruf) dienste_(aufruf->name, aufruf->parameter, std::move(aufruf->antwort));
}

// The inner task is queued even when the answer comes on the main thread, which keeps replies in
// order with events.
Antwort Bruecke::antwort_fuer(std::uint64_t nummer) {
  return Antwort([this, nummer](Rueckgabe rueckgabe) {
    haupt_.einreihen(
        [this, nummer, rueckgabe = std::move(rueckgabe)] { beantworten(nummer, rueckgabe); });
  });
}

void Bruecke::beantworten(std::uint64_t nummer, const Rueckgabe& rueckgabe) {
  const auto eintrag = offen_.find(nummer);
  // No entry means that the call has been answered before or was discarded with the view.
  if (eintrag == offen_.end()) return;
  // Copied out before the erase, which destroys the entry; from then on a second answer to this
  // number does nothing.
  const Offen offen = eintrag->second;
  offen_.erase(eintrag);
  if (rueckgabe.ok()) {
    // The result goes to the page as one string, made in the call's own context, and is not parsed
    // here.
    JSCValue* text = jsc_value_new_string(offen.kontext, rueckgabe.wert().c_str());
    webkit_script_message_reply_return_value(offen.antwort, text);
    g_object_unref(text);
  } else {
    webkit_script_message_reply_return_error_message(offen.antwort, rueckgabe.fehler().c_str());
  }
  freigeben(offen);
}

void Bruecke::freigeben(const Offen& offen) {
  webkit_script_message_reply_unref(offen.antwort);
  g_object_unref(offen.kontext);
}

void Bruecke::offene_verwerfen() {
  for (auto& [nummer, offen] : offen_) freigeben(offen);
  offen_.clear();
}

}  // namespace zarvik
