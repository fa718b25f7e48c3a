#include "app/huelle/konfiguration.h"

#include "app/src/identitaet.h"

namespace zarvik {

Kontext kontext_erzeugen() {
  return Kontext{produktname, Fensterwerte{}};
}

}  // namespace zarvik
