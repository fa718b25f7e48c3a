/*
 * Runs the window program and a WebKitWebDriver as two child processes joined by an inspector
 * port, and turns each test step into an HTTP request to the driver. verbinden has to succeed
 * first, since it stores the session id that the later request paths contain. Scripts go through
 * ausfuehren, clicks and typing through am_element, keys and drags through aktionen. Closing
 * bypasses the driver and finds the window by the program's process id.
 */
#include "fensterlauf.h"

#include "fensterhilfen.h"

#include <glib.h>

#include <chrono>
#include <thread>
#include <tuple>
#include <utility>

namespace zarvik::test {

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> mit_eigenen(std::map<std::string, std::string> umgebung,
                                               const fs::path& daten, int inspektor) {
  // Set after the caller's entries, so these values win over the same names in `umgebung`.
  umgebung["XDG_DATA_HOME"] = daten.string();
  umgebung["ZARVIK_AUTOMATISIERUNG"] = "1";
  umgebung["WEBKIT_INSPECTOR_SERVER"] = "127.0.0.1:" + std::to_string(inspektor);
  // The test's X server has only Mesa's software GL, in which the web view's GPU painting worker
  // now and then crashes while a video plays; painting on the CPU avoids that worker.
  umgebung["WEBKIT_SKIA_ENABLE_CPU_RENDERING"] = "1";
  return umgebung;
}

fs::path startprogramm(const std::vector<std::string>& befehl) {
  return befehl.empty() ? programm("zarvik") : fs::path(befehl.front());
}

// With `befehl` {"huelse", "-x"} and `argumente` {"--lang", "de"}, the program is "huelse" and its
// arguments are -x --lang de.
std::vector<std::string> startargumente(const std::vector<std::string>& befehl,
                                        const std::vector<std::string>& argumente) {
  // An empty `befehl` gives the empty range end() to end(); begin() + 1 would step past its end.
  std::vector<std::string> alle(befehl.empty() ? befehl.end() : befehl.begin() + 1, befehl.end());
  alle.insert(alle.end(), argumente.begin(), argumente.end());
  return alle;
}

}  // namespace

// Members are initialised in the order the class declares them, so both ports must stay declared
// before the two processes whose arguments and environment use them.
Fensterlauf::Fensterlauf(const fs::path& daten, const std::vector<std::string>& argumente,
                         std::map<std::string, std::string> umgebung,
                         const std::vector<std::string>& befehl)
    : inspektor_(freier_port()),
      treiberport_(freier_port()),
      zarvik_(startprogramm(befehl), startargumente(befehl, argumente),
              mit_eigenen(std::move(umgebung), daten, inspektor_)),
      treiber_("/usr/bin/WebKitWebDriver", {"--port=" + std::to_string(treiberport_),
                                            "--target=127.0.0.1:" + std::to_string(inspektor_)}) {}

bool Fensterlauf::verbinden() {
  // Scripts may wait long for media on a loaded machine (a sanitizer build beside other tests).
  const Json anfrage = {
      {"capabilities",
       {{"alwaysMatch",
         {{"webkitgtk:browserOptions", Json::object()}, {"timeouts", {{"script", 120000}}}}}}}};
  // No answer and a status other than 200 both count as not ready yet. The pauses alone allow 600
  // × 200 ms, two minutes.
  for (int versuch = 0; versuch < 600; ++versuch) {
    if (auto r = treiber().Post("/session", anfrage.dump(), "application/json");
        r && r->status == 200) {
      sitzung_ = Json::parse(r->body)["value"]["sessionId"];
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

Json Fensterlauf::ausfuehren(const std::string& skript, bool asynchron) {
  const Json anfrage = {{"script", skript}, {"args", Json::array()}};
  const std::string pfad =
      "/session/" + sitzung_ + (asynchron ? "/execute/async" : "/execute/sync");
  auto r = treiber().Post(pfad.c_str(), anfrage.dump(), "application/json");
  if (!r) return Json("(no answer from the driver)");
  // The status is not looked at: when a script throws, the value is WebDriver's error object,
  // which then shows up in the caller's comparison.
  return Json::parse(r->body)["value"];
}

Json Fensterlauf::dienst(const std::string& name, const Json& parameter) {
  // Encoded in layers: the parameters become a text inside the array, and the array is sent as one
  // text. Name "a" with empty parameters posts ["a","{}"]; the outer dump further down only makes
  // that a JavaScript string literal.
  const Json aufruf = Json::array({name, parameter.dump()});
  return ausfuehren(
      "const fertig = arguments[arguments.length - 1];"
      "window.webkit.messageHandlers.huelle.postMessage(" +
          Json(aufruf.dump()).dump() +
          ").then((t) => fertig(JSON.parse(t)), (f) => fertig({fehler: f.message}));",
      true);
}

Json Fensterlauf::ablegen(const std::vector<fs::path>& pfade) {
  Json uris = Json::array();
  for (const fs::path& pfad : pfade) uris.push_back(datei_uri(pfad));
  return dienst("ablage.einspielen", {{"uris", uris}});
}

std::string Fensterlauf::klicken(const std::string& selektor) {
  // Scrolled to the middle first, as a user scrolls to what they want to click: the driver takes
  // an element at the lower edge as in view, though the bottom bar covers it.
  ausfuehren("document.querySelector(" + Json(selektor).dump() +
             ")?.scrollIntoView({block: 'center', inline: 'nearest'}); return 0;");
  // The scroll skips a selector that finds nothing, so the missing element is reported from here
  // as the driver's error.
  return am_element(selektor, "click", "{}");
}

std::string Fensterlauf::tippen(const std::string& selektor, const std::string& text) {
  return am_element(selektor, "value", Json({{"text", text}}).dump());
}

std::string Fensterlauf::am_element(const std::string& selektor, const std::string& aktion,
                                    const std::string& inhalt) {
  const Json suche = {{"using", "css selector"}, {"value", selektor}};
  // Status 0 stands for no answer. Its value is a plain string, not an object, which ends the
  // retry loop below at once.
  const auto schicken = [this](const std::string& pfad, const std::string& koerper) {
    auto r = treiber().Post(("/session/" + sitzung_ + pfad).c_str(), koerper, "application/json");
    return r ? std::pair(r->status, Json::parse(r->body)["value"])
             : std::pair(0, Json("(no answer from the driver)"));
  };
  std::string fehler;
  // The page may redraw between finding and acting; the user would hit the new node.
  for (int versuch = 0; versuch < 20; ++versuch) {
    auto [status, wert] = schicken("/element", suche.dump());
    if (status == 200) {
      const std::string id = wert.begin().value();  // its one key is WebDriver's element key
      std::tie(status, wert) = schicken("/element/" + id + "/" + aktion, inhalt);
      if (status == 200) return "";
    }
    fehler = wert.dump();
    // Only a stale element is worth another try, up to 20 with 50 ms between them. The object
    // check comes first because value() throws on any other JSON type.
    if (!wert.is_object() || wert.value("error", "") != "stale element reference") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fehler;
}

std::string Fensterlauf::taste(const std::string& wert) {
  return aktionen(
      {{"type", "key"},
       {"id", "tastatur"},
       {"actions",
        {{{"type", "keyDown"}, {"value", wert}}, {{"type", "keyUp"}, {"value", wert}}}}});
}

std::string Fensterlauf::aktionen(const Json& quelle) {
  const Json anfrage = {{"actions", Json::array({quelle})}};
  auto r = treiber().Post(("/session/" + sitzung_ + "/actions").c_str(), anfrage.dump(),
                          "application/json");
  // Sent even when the actions failed, so that a key or button left down does not carry over into
  // the next call. The result still depends on the first request alone.
  treiber().Delete(("/session/" + sitzung_ + "/actions").c_str());
  if (!r) return "no answer from the driver";
  return r->status == 200 ? "" : r->body;
}

std::string Fensterlauf::ziehen(const std::string& selektor, double von, double bis) {
  // One script both scrolls and measures, since the pointer can only move to points inside the
  // viewport; a missing element yields null instead of a width.
  const Json breite = ausfuehren("const e = document.querySelector(" + Json(selektor).dump() +
                                 "); e?.scrollIntoView({block: 'center'});"
                                 "return e ? e.getBoundingClientRect().width : null");
  if (!breite.is_number()) return "no element " + selektor;
  const Json suche = {{"using", "css selector"}, {"value", selektor}};
  auto gefunden = treiber().Post(("/session/" + sitzung_ + "/element").c_str(), suche.dump(),
                                 "application/json");
  if (!gefunden || gefunden->status != 200) return gefunden ? gefunden->body : "no answer";
  // Kept as the whole element object, which a pointer move takes as its origin, unlike the bare id
  // that am_element puts into a path.
  const Json element = Json::parse(gefunden->body)["value"];
  // Offsets count from the element's middle.
  const auto stelle = [&](double anteil, int dauer) {
    return Json{{"type", "pointerMove"},
                {"origin", element},
                {"x", static_cast<int>((anteil - 0.5) * breite.get<double>())},
                {"y", 0},
                {"duration", dauer}};
  };
  return aktionen({{"type", "pointer"},
                   {"id", "maus"},
                   {"parameters", {{"pointerType", "mouse"}}},
                   {"actions",
                    {stelle(von, 0),
                     {{"type", "pointerDown"}, {"button", 0}},
                     stelle(bis, 300),
                     {{"type", "pointerUp"}, {"button", 0}}}}});
}

bool Fensterlauf::bildschirmfoto(const fs::path& datei) {
  auto r = treiber().Get(("/session/" + sitzung_ + "/screenshot").c_str());
  if (!r || r->status != 200) return false;
  const Json wert = Json::parse(r->body)["value"];
  if (!wert.is_string()) return false;
  gsize laenge = 0;
  guchar* png = g_base64_decode(wert.get<std::string>().c_str(), &laenge);
  fs::create_directories(datei.parent_path());
  // The length is passed along because PNG data contains zero bytes, at which a plain C string
  // would end.
  datei_schreiben(datei, std::string(reinterpret_cast<const char*>(png), laenge));
  g_free(png);
  return true;
}

bool Fensterlauf::seite_bereit() {
  // The body is tested first, as it is null while the document is still being parsed.
  return warten_bis("document.body && document.body.dataset.bruecke === 'bereit'");
}

bool Fensterlauf::warten_bis(const std::string& bedingung) {
  for (int versuch = 0; versuch < 300; ++versuch) {
    // Boolean() turns truthy values such as an element into true. A driver error is an object or a
    // string, never equal to true, so it counts as not yet.
    if (ausfuehren("return Boolean(" + bedingung + ")") == true) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

int Fensterlauf::schliessen() {
  // Without a window nothing has been asked to end, so this returns -2 instead of waiting for an
  // exit.
  if (!fenster_schliessen(zarvik_.pid())) return -2;
  return zarvik_.warten();
}

httplib::Client Fensterlauf::treiber() const {
  httplib::Client c("127.0.0.1", treiberport_);
  // Longer than the 120 seconds a script may run, so the driver's own timeout error arrives before
  // this client gives up.
  c.set_read_timeout(150, 0);
  return c;
}

}  // namespace zarvik::test
