/*
 * Maps Info and Tonspur to and from JSON. Two constant tables bind each key to a struct member and
 * to the reader that checks its value; felder::lesen and felder::schreiben both walk these tables,
 * so a changed key changes reading and writing together. The readers in lesen throw on bad input,
 * and info_lesen wraps them for callers that want an Ergebnis instead.
 */
#include "kern/info.h"

#include "kern/bereiche.h"
#include "kern/felder.h"

namespace zarvik::lesen {

namespace {

using felder::Feld;
using felder::feld;
using S = felder::Sorte;

using T = Tonspur;
// The rows follow the member order of Tonspur. The array size is written out, so a new member
// needs its row and a higher count.
constexpr std::array<Feld<T>, 9> tonspur_felder{{
    feld<&T::index, u32>("index", S::pflicht),
    feld<&T::nr, u32>("nr", S::pflicht),
    feld<&T::codec, text>("codec", S::pflicht),
    feld<&T::kanaele, im_bereich<u32, bereiche::kanaele>>("kanaele", S::pflicht),
    feld<&T::layout, text>("layout", S::pflicht),
    feld<&T::abtastrate, u32>("abtastrate", S::pflicht),
    feld<&T::kbps, im_bereich<u32, bereiche::spur_kbps>>("kbps", S::pflicht),
    feld<&T::sprache, text>("sprache", S::pflicht),
    feld<&T::titel, text>("titel", S::pflicht),
}};

using I = Info;
// The entries of ton are read by the function tonspur, so each track passes through the table
// above. All rows are S::pflicht, so a default in the struct, such as 8 for bittiefe, does not
// stand in for a missing key.
constexpr std::array<Feld<I>, 23> info_felder{{
    feld<&I::pfad, pfad>("pfad", S::pflicht),
    feld<&I::name, pfad>("name", S::pflicht),
    feld<&I::groesse, u64>("groesse", S::pflicht),
    feld<&I::dauer, im_bereich<f64, bereiche::zeit>>("dauer", S::pflicht),
    feld<&I::breite, im_bereich<u32, bereiche::bildgroesse>>("breite", S::pflicht),
    feld<&I::hoehe, im_bereich<u32, bereiche::bildgroesse>>("hoehe", S::pflicht),
    feld<&I::fps, im_bereich<f64, bereiche::bildrate>>("fps", S::pflicht),
    feld<&I::vfr, wahrheit>("vfr", S::pflicht),
    feld<&I::vcodec, text>("vcodec", S::pflicht),
    feld<&I::pixFmt, text>("pixFmt", S::pflicht),
    feld<&I::bittiefe, u32>("bittiefe", S::pflicht),
    feld<&I::hdr, wahrheit>("hdr", S::pflicht),
    feld<&I::farbePrim, text>("farbePrim", S::pflicht),
    feld<&I::farbeTrc, text>("farbeTrc", S::pflicht),
    feld<&I::farbeMatrix, text>("farbeMatrix", S::pflicht),
    feld<&I::interlaced, wahrheit>("interlaced", S::pflicht),
    feld<&I::kbps, u32>("kbps", S::pflicht),
    feld<&I::videoKbps, u32>("videoKbps", S::pflicht),
    feld<&I::ton, liste_von<tonspur>>("ton", S::pflicht),
    feld<&I::untertitel, u32>("untertitel", S::pflicht),
    feld<&I::untertitelCodecs, liste_von<text>>("untertitelCodecs", S::pflicht),
    feld<&I::bilder, u64>("bilder", S::pflicht),
    feld<&I::videoIndex, u32>("videoIndex", S::pflicht),
}};

}  // namespace

Tonspur tonspur(const Json& wert) {
  return felder::lesen(wert, "struct Tonspur", tonspur_felder);
}

Info info(const Json& wert) {
  return felder::lesen(wert, "struct Info", info_felder);
}

}  // namespace zarvik::lesen

namespace zarvik {

// The lambda delays the reading until gelesen runs it; passing the result of lesen::info directly
// would throw before gelesen was entered.
Ergebnis<Info> info_lesen(const Json& wert) {
  return gelesen([&] { return lesen::info(wert); });
}

// The tables have internal linkage, so the writers must stay in this translation unit to reach
// them.
void schreiben(Schreiber& s, const Tonspur& wert) {
  felder::schreiben(s, wert, lesen::tonspur_felder);
}

void schreiben(Schreiber& s, const Info& wert) {
  felder::schreiben(s, wert, lesen::info_felder);
}

std::string json_text(const Tonspur& w) {
  return als_json_text(w);
}
std::string json_text(const Info& w) {
  return als_json_text(w);
}

}  // namespace zarvik
