#include "kern/suche/tabellen.h"

namespace zarvik {

Suchwerte suchwerte(Szenario s) {
  switch (s) {
    case Szenario::ruhig:
      return {0.0f, 1.0, 8.0f};
    case Szenario::retro:
      return {0.5f, 1.5, 6.0f};
    case Szenario::normal:
      return {0.0f, 1.5, 6.0f};
    case Szenario::action:
      return {-0.5f, 2.0, 5.0f};
    case Szenario::kamera:
      return {-0.5f, 1.5, 6.0f};
  }
  return {0.0f, 1.5, 6.0f};
}

Qualitaetsgrenzen qualitaet_grenzen(Codec codec, Geraet geraet) {
  const bool gpu = geraet == Geraet::gpu;
  switch (codec) {
    case Codec::av1:
      return gpu ? Qualitaetsgrenzen{14, 48, 30} : Qualitaetsgrenzen{16, 55, 32};
    case Codec::hevc:
      return gpu ? Qualitaetsgrenzen{14, 40, 26} : Qualitaetsgrenzen{14, 38, 24};
    case Codec::h264:
      return gpu ? Qualitaetsgrenzen{14, 38, 24} : Qualitaetsgrenzen{14, 36, 22};
  }
  return {14, 48, 30};
}

}  // namespace zarvik
