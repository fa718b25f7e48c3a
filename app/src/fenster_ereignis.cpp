#include "app/src/fenster_ereignis.h"

namespace zarvik {

void fenster_ereignis(Anwendung& app, FensterEreignis ereignis) {
  if (ereignis != FensterEreignis::zerstoert) return;
  app.zustand().laeufe.mit([](Laufliste& liste) {
    liste.fenster_zerstoert = true;
    alle_abbrechen(liste);
  });
}

}  // namespace zarvik
