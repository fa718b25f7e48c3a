/*
 * Builds the fixed configuration from default window values and the 32-pixel icon.
 */
#include "app/huelle/konfiguration.h"

#include "app/huelle/symbol.h"
#include "app/src/identitaet.h"

namespace zarvik {

Kontext kontext_erzeugen() {
  return Kontext{kennung, produktname, Fensterwerte{}, symbol_png(symbolpaar_fuer(1).gross)};
}

}  // namespace zarvik
