// The window program: start-up in the order the program relies on.

#include <exception>
#include <iostream>
#include <optional>

#include "app/huelle/huelle.h"
#include "app/huelle/konfiguration.h"
#include "app/src/stapelfaden.h"
#include "app/src/start.h"
#include "app/src/startoptionen.h"

namespace zarvik {

namespace {

// The fixed configuration, built on its own thread with a large stack.
std::optional<Kontext> kontext_bauen() {
  std::optional<Kontext> kontext;
  try {
    auto faden = mit_grossem_stapel([&kontext] { kontext = kontext_erzeugen(); });
    if (!faden) std::cerr << "unable to create thread with 8MiB stack: " << faden.fehler() << '\n';
  } catch (const std::exception& f) {
    std::cerr << "zarvik: building the configuration failed during creation: " << f.what() << '\n';
  }
  return kontext;
}

int starten(int argc, char** argv) {
  auto argumente = argumente_von(argc, argv);
  start_vorbereiten(argumente);
  const std::optional<Kontext> kontext = kontext_bauen();
  if (!kontext) return startfehler_code;
  auto gelaufen = huelle_ausfuehren(*kontext, std::move(argumente));
  if (!gelaufen) {
    std::cerr << "Zarvik startet nicht: " << gelaufen.fehler() << '\n';
    return startfehler_code;
  }
  return gelaufen.wert();
}

}  // namespace

}  // namespace zarvik

int main(int argc, char** argv) {
  return zarvik::starten(argc, argv);
}
