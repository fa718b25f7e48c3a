#include "kern/info.h"

namespace zarvik::lesen {

namespace {

using S = Sorte;

using T = Tonspur;
constexpr std::array<Feld<T>, 9> tonspur_felder{{
    {"index", S::pflicht, [](const Json& j, T& r) { r.index = u32(j); }},
    {"nr", S::pflicht, [](const Json& j, T& r) { r.nr = u32(j); }},
    {"codec", S::pflicht, [](const Json& j, T& r) { r.codec = text(j); }},
    {"kanaele", S::pflicht, [](const Json& j, T& r) { r.kanaele = u32(j); }},
    {"layout", S::pflicht, [](const Json& j, T& r) { r.layout = text(j); }},
    {"abtastrate", S::pflicht, [](const Json& j, T& r) { r.abtastrate = u32(j); }},
    {"kbps", S::pflicht, [](const Json& j, T& r) { r.kbps = u32(j); }},
    {"sprache", S::pflicht, [](const Json& j, T& r) { r.sprache = text(j); }},
    {"titel", S::pflicht, [](const Json& j, T& r) { r.titel = text(j); }},
}};

using I = Info;
constexpr std::array<Feld<I>, 23> info_felder{{
    {"pfad", S::pflicht, [](const Json& j, I& r) { r.pfad = pfad(j); }},
    {"name", S::pflicht, [](const Json& j, I& r) { r.name = pfad(j); }},
    {"groesse", S::pflicht, [](const Json& j, I& r) { r.groesse = u64(j); }},
    {"dauer", S::pflicht, [](const Json& j, I& r) { r.dauer = f64(j); }},
    {"breite", S::pflicht, [](const Json& j, I& r) { r.breite = u32(j); }},
    {"hoehe", S::pflicht, [](const Json& j, I& r) { r.hoehe = u32(j); }},
    {"fps", S::pflicht, [](const Json& j, I& r) { r.fps = f64(j); }},
    {"vfr", S::pflicht, [](const Json& j, I& r) { r.vfr = wahrheit(j); }},
    {"vcodec", S::pflicht, [](const Json& j, I& r) { r.vcodec = text(j); }},
    {"pixFmt", S::pflicht, [](const Json& j, I& r) { r.pixFmt = text(j); }},
    {"bittiefe", S::pflicht, [](const Json& j, I& r) { r.bittiefe = u32(j); }},
    {"hdr", S::pflicht, [](const Json& j, I& r) { r.hdr = wahrheit(j); }},
    {"farbePrim", S::pflicht, [](const Json& j, I& r) { r.farbePrim = text(j); }},
    {"farbeTrc", S::pflicht, [](const Json& j, I& r) { r.farbeTrc = text(j); }},
    {"farbeMatrix", S::pflicht, [](const Json& j, I& r) { r.farbeMatrix = text(j); }},
    {"interlaced", S::pflicht, [](const Json& j, I& r) { r.interlaced = wahrheit(j); }},
    {"kbps", S::pflicht, [](const Json& j, I& r) { r.kbps = u32(j); }},
    {"videoKbps", S::pflicht, [](const Json& j, I& r) { r.videoKbps = u32(j); }},
    {"ton", S::pflicht, [](const Json& j, I& r) { r.ton = liste(j, tonspur); }},
    {"untertitel", S::pflicht, [](const Json& j, I& r) { r.untertitel = u32(j); }},
    {"untertitelCodecs", S::pflicht,
     [](const Json& j, I& r) { r.untertitelCodecs = liste(j, text); }},
    {"bilder", S::pflicht, [](const Json& j, I& r) { r.bilder = u64(j); }},
    {"videoIndex", S::pflicht, [](const Json& j, I& r) { r.videoIndex = u32(j); }},
}};

}  // namespace

Tonspur tonspur(const Json& wert) {
  return record(wert, "struct Tonspur", tonspur_felder);
}

Info info(const Json& wert) {
  return record(wert, "struct Info", info_felder);
}

}  // namespace zarvik::lesen

namespace zarvik {

Ergebnis<Info> info_lesen(const Json& wert) {
  return gelesen([&] { return lesen::info(wert); });
}

}  // namespace zarvik
