#pragma once
// The window program with automation allowed, and a WebDriver session on its one view.

#include <httplib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hilfen.h"
#include "kern/lesen.h"
#include "x11_fenster.h"

namespace zarvik::test {

// A text as a JavaScript string literal, for the scripts the tests send.
inline std::string js(const std::string& text) {
  return Json(text).dump();
}

class Fensterlauf {
 public:
  // `daten` becomes XDG_DATA_HOME; `umgebung` as for Kind. `befehl` starts the program when it is
  // not the build's: the program to run and what it gets before `argumente` (a wrapper that
  // execs the window program, which keeps the process id the window reports).
  Fensterlauf(const std::filesystem::path& daten, const std::vector<std::string>& argumente,
              std::map<std::string, std::string> umgebung = {},
              const std::vector<std::string>& befehl = {});

  // The session, once the program's inspector answers. The waits are generous: under a loaded
  // machine and the sanitizers the web view may take long to start.
  bool verbinden();

  // Runs a script in the page and returns its value; an asynchronous one ends by calling its
  // last argument.
  Json ausfuehren(const std::string& skript, bool asynchron = false);

  // Calls the shell operation `name` as the page's huelle.js would, also the ones only automated
  // runs have ("ablage.einspielen", "dialog.vorgeben", "dialog.protokoll"): its parsed reply, or
  // {"fehler": text} when it is refused.
  Json dienst(const std::string& name, const Json& parameter = Json::object());

  // Drops the files onto the view as a file manager would.
  Json ablegen(const std::vector<std::filesystem::path>& pfade);

  // Clicks the first element the CSS selector finds, as a user would (scrolled to the middle of
  // its scrolling area, then WebDriver's element click, which refuses a hidden or covered one):
  // empty when done, else the driver's error.
  std::string klicken(const std::string& selektor);

  // Types into the first element the selector finds, as a user would (WebDriver's element send
  // keys, which focuses it first; keys such as Enter or Home as WebDriver's code points): empty
  // when done, else the driver's error.
  std::string tippen(const std::string& selektor, const std::string& text);

  // Presses and releases one key where the focus is (WebDriver's key actions; a key such as
  // Escape as WebDriver's code point): empty when done, else the driver's error.
  std::string taste(const std::string& wert);

  // Drags the mouse across the first element the selector finds, at its middle height, from the
  // share `von` of its width to the share `bis` (WebDriver's pointer actions): empty when done,
  // else the driver's error.
  std::string ziehen(const std::string& selektor, double von, double bis);

  // The view as the user sees it, written as a PNG (folders made): false when the driver gave
  // none.
  bool bildschirmfoto(const std::filesystem::path& datei);

  // Waits until the page has had both answers of its start.
  bool seite_bereit();

  // Waits until the page's expression `bedingung` is true, at most about 60 seconds.
  bool warten_bis(const std::string& bedingung);

  std::optional<Fensterdaten> fenster(const std::string& titel = "Zarvik") const {
    return fenster_daten(zarvik_.pid(), titel);
  }
  pid_t pid() const { return zarvik_.pid(); }

  // Closes the window as a window manager does and returns the program's exit code.
  int schliessen();
  // Waits for the program's end and returns its exit code.
  int warten() { return zarvik_.warten(); }

 private:
  httplib::Client treiber() const;
  // Performs one input source's actions and releases what they left pressed.
  std::string aktionen(const Json& quelle);
  // Finds the element and posts `inhalt` to its `aktion` ("click", "value"), again when the page
  // redrew in between.
  std::string am_element(const std::string& selektor, const std::string& aktion,
                         const std::string& inhalt);

  int inspektor_;
  int treiberport_;
  Kind zarvik_;
  Kind treiber_;
  std::string sitzung_;
};

}  // namespace zarvik::test
