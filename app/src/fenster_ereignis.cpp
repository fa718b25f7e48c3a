/*
 * Cancels the registered jobs once the window is destroyed; a close request changes nothing here.
 */
#include "app/src/fenster_ereignis.h"

namespace zarvik {

void fenster_ereignis(Anwendung& app, FensterEreignis ereignis) {
  if (ereignis != FensterEreignis::zerstoert) return;
  app.zustand().laeufe.alle_abbrechen();
}

}  // namespace zarvik
