// The test host: prints its address with the key once it listens, then serves until the
// window-destroy request has run its course.

#include <iostream>

#include "app/pruefstand/pruefstand.h"
#include "app/src/arbeitsordner.h"
#include "app/src/start.h"
#include "app/src/startoptionen.h"

int main(int argc, char** argv) {
  using namespace zarvik;
  auto argumente = argumente_von(argc, argv);
  const auto port = port_lesen(argumente);
  auto quelle = ladequelle_lesen(argumente);
  if (!port || !quelle) {
    std::cerr << "zarvik-pruefstand: " << (port ? quelle.fehler() : port.fehler()) << '\n';
    return 2;
  }
  start_vorbereiten(argumente);
  Pruefstand pruefstand(std::move(argumente), std::move(quelle).wert());
  aufraeumen();
  const auto gebunden = pruefstand.binden(port.wert());
  if (!gebunden) {
    std::cerr << "zarvik-pruefstand: " << gebunden.fehler() << '\n';
    return startfehler_code;
  }
  std::cout << pruefstand.adresse() << std::endl;
  pruefstand.bedienen();
  return 0;
}
