/*
 * Reads the page's settings and their nested records from JSON, and writes two of those records
 * back. Each record has a table pairing its keys with a kind and a reader, and felder::lesen walks
 * that table. Readers nest: the settings call those for quality, sound and clips, and sound calls
 * the one for its list of levels. A refused value throws through all of these levels, and the
 * *_lesen functions at the end hand the outcome on as an Ergebnis. Row order is also the order of
 * the array form, so moving a row changes which element fills which field.
 */
#include "kern/einstellungen.h"

#include "kern/bereiche.h"
#include "kern/codec.h"
#include "kern/felder.h"
#include "kern/texte.h"

namespace zarvik::lesen {

namespace {

using felder::Feld;
using felder::feld;
using S = felder::Sorte;

// Goes into the output's file name: a "/" would write outside the chosen folder.
std::string namenszusatz(const Json& wert) {
  std::string t = text(wert);
  // The length 2 is needed: built from the bare literal, the view would end before the NUL and
  // only "/" would be searched for.
  if (t.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
    throw LeseFehler(text_waehlen(texte::zusatz_ungueltig));
  return t;
}

// Rows made with feld<> carry a writer as well as a reader. This record goes back to the page, and
// felder::schreiben throws a logic_error on a row without a writer.
constexpr std::array<Feld<SpurPegel>, 3> spur_pegel_felder{{
    feld<&SpurPegel::nr, u32>("nr", S::pflicht),
    feld<&SpurPegel::db, im_bereich<f32, bereiche::pegel>>("db", S::vorgabe),
    feld<&SpurPegel::rolle, text>("rolle", S::vorgabe),
}};

// These rows have a reader only, so this table cannot be used for writing. Without "pegel" the
// list stays empty, but a null there goes to the reader.
constexpr std::array<Feld<Ton>, 5> ton_felder{{
    {"modus", S::pflicht, [](const Json& j, Ton& r) { r.modus = aufzaehlung(j, ton_modus_werte); }},
    {"kbps", S::pflicht,
     [](const Json& j, Ton& r) { r.kbps = im_bereich<u32, bereiche::ton_kbps>(j); }},
    {"spuren", S::pflicht, [](const Json& j, Ton& r) { r.spuren = liste(j, i32); }},
    {"mischen", S::pflicht, [](const Json& j, Ton& r) { r.mischen = wahrheit(j); }},
    {"pegel", S::vorgabe, [](const Json& j, Ton& r) { r.pegel = spur_pegel_liste(j); }},
}};

// "hdr" is defaulted and stands last, so an array of five elements is still a full clip, with hdr
// false.
constexpr std::array<Feld<Clip>, 6> clip_felder{{
    feld<&Clip::pfad, pfad>("pfad", S::pflicht),
    feld<&Clip::breite, u32>("breite", S::pflicht),
    feld<&Clip::hoehe, u32>("hoehe", S::pflicht),
    feld<&Clip::dauer, im_bereich<f64, bereiche::zeit>>("dauer", S::pflicht),
    feld<&Clip::ton, wahrheit>("ton", S::pflicht),
    feld<&Clip::hdr, wahrheit>("hdr", S::vorgabe),
}};

using E = Einstellungen;
// A null or absent optional key leaves its std::optional empty. In the array form only the last
// three rows may be missing: 20 elements are enough, while 19 lack "zusatz" and are refused. No
// range from bereiche.h is applied to gruendlichkeit, keyintSek, lookahead and aqStaerke; werte()
// in video_argumente.cpp limits them when the encoder's arguments are built.
constexpr std::array<Feld<E>, 23> einstellungen_felder{{
    {"codec", S::pflicht, [](const Json& j, E& r) { r.codec = aufzaehlung(j, codec_werte); }},
    {"geraet", S::pflicht, [](const Json& j, E& r) { r.geraet = aufzaehlung(j, geraet_werte); }},
    {"szenario", S::pflicht,
     [](const Json& j, E& r) { r.szenario = aufzaehlung(j, szenario_werte); }},
    {"qualitaet", S::pflicht, [](const Json& j, E& r) { r.qualitaet = qualitaet(j); }},
    {"hoeheMax", S::optional, [](const Json& j, E& r) { r.hoeheMax = u32(j); }},
    {"fpsMax", S::optional,
     [](const Json& j, E& r) { r.fpsMax = im_bereich<f64, bereiche::bildrate>(j); }},
    {"zehnBit", S::pflicht, [](const Json& j, E& r) { r.zehnBit = wahrheit(j); }},
    {"gruendlichkeit", S::pflicht, [](const Json& j, E& r) { r.gruendlichkeit = byte(j); }},
    {"keyintSek", S::optional, [](const Json& j, E& r) { r.keyintSek = f32(j); }},
    {"lookahead", S::optional, [](const Json& j, E& r) { r.lookahead = u32(j); }},
    {"aqStaerke", S::optional, [](const Json& j, E& r) { r.aqStaerke = u32(j); }},
    {"hdrZuSdr", S::pflicht, [](const Json& j, E& r) { r.hdrZuSdr = wahrheit(j); }},
    {"entflechten", S::optional, [](const Json& j, E& r) { r.entflechten = wahrheit(j); }},
    {"ton", S::pflicht, [](const Json& j, E& r) { r.ton = ton(j); }},
    {"start", S::optional,
     [](const Json& j, E& r) { r.start = im_bereich<f64, bereiche::zeit>(j); }},
    {"ende", S::optional, [](const Json& j, E& r) { r.ende = im_bereich<f64, bereiche::zeit>(j); }},
    {"behaelter", S::pflicht,
     [](const Json& j, E& r) { r.behaelter = aufzaehlung(j, behaelter_werte); }},
    {"untertitel", S::pflicht, [](const Json& j, E& r) { r.untertitel = wahrheit(j); }},
    {"ordner", S::optional, [](const Json& j, E& r) { r.ordner = pfad(j); }},
    {"zusatz", S::pflicht, [](const Json& j, E& r) { r.zusatz = namenszusatz(j); }},
    {"intro", S::optional, [](const Json& j, E& r) { r.intro = clip(j); }, true},
    {"outro", S::optional, [](const Json& j, E& r) { r.outro = clip(j); }, true},
    {"bildKopieren", S::vorgabe, [](const Json& j, E& r) { r.bildKopieren = wahrheit(j); }},
}};

// The numbers only link the tag to the branch in variante(), which takes 0 as Ziel and everything
// else as Fest; a third kind needs a row here and a branch there.
constexpr std::array<Wert<int>, 2> qualitaet_arten{{{"ziel", 0}, {"fest", 1}}};

constexpr std::array<Feld<Ziel>, 1> ziel_felder{{
    {"vmaf", S::pflicht, [](const Json& j, Ziel& r) { r.vmaf = f32(j); }},
}};
constexpr std::array<Feld<Fest>, 1> fest_felder{{
    {"wert", S::pflicht, [](const Json& j, Fest& r) { r.wert = f32(j); }},
}};

// The tag must be one of the two texts; any other JSON kind is refused.
int qualitaet_art(const Json& tag) {
  if (!tag.is_string()) falsche_art(tag, "variant identifier");
  return aufzaehlung(tag, qualitaet_arten);
}

Qualitaet variante(int art, const Json& rest) {
  if (art == 0) return felder::lesen(rest, "struct variant Qualitaet::Ziel", ziel_felder);
  return felder::lesen(rest, "struct variant Qualitaet::Fest", fest_felder);
}

}  // namespace

// Accepts two forms, both led by the tag: {"art":"ziel","vmaf":93} gives Ziel with 93, and
// ["fest",28] gives Fest with 28. The tag is read first because it decides which table reads the
// remaining fields.
Qualitaet qualitaet(const Json& wert) {
  if (wert.is_object()) {
    const auto tag = wert.find("art");
    if (tag == wert.end()) fehlendes_feld("art");
    // The tag itself is no field of the variant, so the variant's reader skips it.
    return variante(qualitaet_art(*tag), wert);
  }
  if (wert.is_array()) {
    // Checked before wert[0] is touched; an empty array is reported like an object without the
    // tag.
    if (wert.empty()) fehlendes_feld("art");
    const int art = qualitaet_art(wert[0]);
    // The variant's table counts array elements from 0, so the tag has to be dropped first:
    // ["fest",28] becomes [28], and 28 lands in "wert". Left in, the tag would be read as the
    // number.
    Json rest = Json::array();
    for (std::size_t i = 1; i < wert.size(); ++i) rest.push_back(wert[i]);
    return variante(art, rest);
  }
  // Any other JSON kind, null included, ends here with an error; no value is returned after it.
  falsche_art(wert, "internally tagged enum Qualitaet");
}

SpurPegel spur_pegel(const Json& wert) {
  return felder::lesen(wert, "struct SpurPegel", spur_pegel_felder);
}

std::vector<SpurPegel> spur_pegel_liste(const Json& wert) {
  return liste(wert, spur_pegel);
}

Ton ton(const Json& wert) {
  return felder::lesen(wert, "struct Ton", ton_felder);
}

Clip clip(const Json& wert) {
  return felder::lesen(wert, "struct Clip", clip_felder);
}

Einstellungen einstellungen(const Json& wert) {
  return felder::lesen(wert, "struct Einstellungen", einstellungen_felder);
}

}  // namespace zarvik::lesen

namespace zarvik {

// The reader runs inside the callable so that a LeseFehler is thrown within gelesen and not past
// the caller.
Ergebnis<Einstellungen> einstellungen_lesen(const Json& wert) {
  return gelesen([&] { return lesen::einstellungen(wert); });
}

Ergebnis<std::vector<SpurPegel>> spur_pegel_liste_lesen(const Json& wert) {
  return gelesen([&] { return lesen::spur_pegel_liste(wert); });
}

// The tables are local to this file, so the writers that share them with the readers have to stay
// here too.
void schreiben(Schreiber& s, const SpurPegel& wert) {
  felder::schreiben(s, wert, lesen::spur_pegel_felder);
}

// Writes all six keys, "hdr" also when it is false, so the result can be read back by the same
// table.
void schreiben(Schreiber& s, const Clip& wert) {
  felder::schreiben(s, wert, lesen::clip_felder);
}

std::string json_text(const SpurPegel& w) {
  return als_json_text(w);
}
std::string json_text(const Clip& w) {
  return als_json_text(w);
}

}  // namespace zarvik
