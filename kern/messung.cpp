#include "kern/messung.h"

namespace zarvik::lesen {

namespace {

using S = Sorte;
using M = Messung;
constexpr std::array<Feld<M>, 5> messung_felder{{
    {"nr", S::pflicht, [](const Json& j, M& r) { r.nr = u32(j); }},
    {"integriert", S::pflicht, [](const Json& j, M& r) { r.integriert = f32(j); }},
    {"sekunden", S::pflicht, [](const Json& j, M& r) { r.sekunden = liste(j, f32); }},
    {"aktiv", S::pflicht, [](const Json& j, M& r) { r.aktiv = f32(j); }},
    {"spitze", S::vorgabe, [](const Json& j, M& r) { r.spitze = f32(j); }},
}};

}  // namespace

Messung messung(const Json& wert) {
  return record(wert, "struct Messung", messung_felder);
}

std::vector<Messung> messungen(const Json& wert) {
  return liste(wert, messung);
}

}  // namespace zarvik::lesen

namespace zarvik {

Ergebnis<std::vector<Messung>> messungen_lesen(const Json& wert) {
  return gelesen([&] { return lesen::messungen(wert); });
}

}  // namespace zarvik
