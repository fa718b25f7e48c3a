#include "app/src/fenster_ereignis.h"

namespace zarvik {

void fenster_ereignis(Anwendung& app, FensterEreignis ereignis) {
  if (ereignis != FensterEreignis::zerstoert) return;
  app.zustand().laeufe.mit([](Laeufe& laeufe) {
    laeufe.fenster_zerstoert = true;
    // The cancel pass over the registered jobs goes here, under this same lock.
  });
}

}  // namespace zarvik
