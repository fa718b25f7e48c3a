#pragma once
// The bridge between the page's global object and the command handler, and the shell's own
// operations. Calls come in through WebKit's script message handlers with reply ("zarvik" for the
// commands, "huelle" for the shell's operations); replies and events go back through the main
// context in the order they were given, so WebKit is touched only on the main thread.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/src/anwendung.h"
#include "app/src/aufruf.h"
#include "app/src/hauptkontext.h"

namespace zarvik {

class Bruecke {
 public:
  explicit Bruecke(Hauptkontext& haupt);
  Bruecke(const Bruecke&) = delete;
  Bruecke& operator=(const Bruecke&) = delete;
  ~Bruecke();

  // Answers one shell operation of the page, exactly once.
  using Dienstweg = std::function<void(const std::string& name, const Json& parameter, Antwort)>;

  // Puts the global object into every page before its scripts, with `vorspann` first in its
  // scope, and hands the page's commands to `app` and its shell operations to `dienste`. Main
  // thread.
  void anschliessen(WebKitUserContentManager* inhalte, Anwendung& app, Dienstweg dienste,
                    const std::string& vorspann);

  // The view that gets replies and events; nullptr once it is gone. Main thread.
  void ansicht_setzen(WebKitWebView* ansicht);

  // Emits an event to the page; any thread.
  void ereignis(const std::string& name, const std::string& nutzlast);

 private:
  static gboolean nachricht(WebKitUserContentManager*, JSCValue* wert,
                            WebKitScriptMessageReply* antwort, gpointer selbst);
  static gboolean dienst_nachricht(WebKitUserContentManager*, JSCValue* wert,
                                   WebKitScriptMessageReply* antwort, gpointer selbst);
  // The call with the Antwort that replies to it, or none (refused at once) when it is malformed.
  std::optional<Aufruf> annehmen(JSCValue* wert, WebKitScriptMessageReply* antwort);
  void aufruf_annehmen(JSCValue* wert, WebKitScriptMessageReply* antwort);
  void dienst_annehmen(JSCValue* wert, WebKitScriptMessageReply* antwort);
  Antwort antwort_fuer(std::uint64_t nummer);
  void beantworten(std::uint64_t nummer, const Rueckgabe& rueckgabe);
  void offene_verwerfen();

  Hauptkontext& haupt_;
  Anwendung* app_ = nullptr;
  Dienstweg dienste_;
  WebKitWebView* ansicht_ = nullptr;
  // A call waiting for its answer, with the script context it came in, which its reply value
  // belongs to.
  struct Offen {
    WebKitScriptMessageReply* antwort;
    JSCContext* kontext;
  };
  static void freigeben(const Offen& offen);

  // The calls still waiting for their answer, by number; main thread only, so no WebKit object
  // ever travels to another thread.
  std::unordered_map<std::uint64_t, Offen> offen_;
  std::uint64_t naechste_nummer_ = 0;
};

}  // namespace zarvik
