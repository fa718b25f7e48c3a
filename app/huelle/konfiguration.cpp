#include "app/huelle/konfiguration.h"

#include "app/src/identitaet.h"

namespace zarvik {

Kontext kontext_erzeugen() {
  return Kontext{kennung, produktname, produktversion, beschreibung, Fensterwerte{}};
}

}  // namespace zarvik
