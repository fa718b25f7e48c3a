/*
 * Checks that info_lesen turns the JSON text from json_text back into an equal Info and refuses
 * malformed input with an exact message. The tests start from the record built by beispiel, write
 * and parse it, alter the parsed JSON and read the result. wie_browser stands between writing and
 * reading to imitate a trip through JavaScript, which changes number types. fehler_von reduces a
 * read to one string, so that refusals can be compared as plain text.
 */
#include "kern/info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarvik {
namespace {

// The values are picked to strain writer and reader: quotes, a backslash, a tab and a non-ASCII
// letter need escaping or exact UTF-8, dauer and fps are whole doubles, and the second Tonspur has
// empty strings and a kbps of 0.
Info beispiel() {
  Info i;
  i.pfad = "/home/a/Filme/Ü \"neu\"\\x.mkv";
  i.name = "Ü \"neu\"\\x.mkv";
  i.groesse = 9007199254740991;  // 2^53 - 1: the largest integer a browser keeps exactly
  i.dauer = 120.0;
  i.breite = 3840;
  i.hoehe = 2160;
  i.fps = 25.0;
  i.vfr = true;
  i.vcodec = "hevc";
  i.pixFmt = "yuv420p10le";
  i.bittiefe = 10;
  i.hdr = true;
  i.farbePrim = "bt2020";
  i.farbeTrc = "arib-std-b67";
  i.farbeMatrix = "bt2020nc";
  i.interlaced = true;
  i.kbps = 40123;
  i.videoKbps = 39000;
  i.ton = {{1, 0, "aac", 2, "stereo", 48000, 192, "deu", "Mikro\tlinks"},
           {2, 1, "opus", 6, "5.1", 48000, 0, "", ""}};
  i.untertitel = 1;
  i.untertitelCodecs = {"hdmv_pgs_subtitle"};
  i.bilder = 3000;
  i.videoIndex = 0;
  return i;
}

// What a browser does to a reply before it sends it back: JSON.parse and JSON.stringify keep
// only numbers, so a whole float such as 25.0 comes back as the integer 25.
Json wie_browser(const Json& wert) {
  if (wert.is_number_float()) {
    const double d = wert.get<double>();
    // Below 2^53 in magnitude the cast to a 64-bit integer is in range and exact: 25.0 becomes an
    // unsigned 25, -3.0 a signed -3. A fraction such as 0.5 fails the trunc test and stays a
    // float.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
      return d < 0 ? Json(static_cast<std::int64_t>(d)) : Json(static_cast<std::uint64_t>(d));
    return wert;
  }
  if (wert.is_array() || wert.is_object()) {
    Json aus = wert;
    for (auto it = aus.begin(); it != aus.end(); ++it) *it = wie_browser(*it);
    return aus;
  }
  return wert;
}

// An accepted input gives "(read)", which matches no expected message, so a missing refusal shows
// up as a plain mismatch.
std::string fehler_von(const Json& j) {
  auto r = info_lesen(j);
  return r.ok() ? "(read)" : r.fehler();
}

TEST(InfoLesen, WrittenInfoReadsToAnEqualInfo) {
  const Info i = beispiel();
  auto r = info_lesen(Json::parse(json_text(i)));
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), i);

  Info krumm = beispiel();
  // 30000/1001 and 0.1 + 0.2 have no short decimal form, so equality holds only if the text
  // carries enough digits to restore the same double.
  krumm.fps = 30000.0 / 1001.0;
  krumm.dauer = 0.1 + 0.2;
  krumm.ton.clear();
  krumm.untertitelCodecs.clear();
  r = info_lesen(Json::parse(json_text(krumm)));
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), krumm);
}

TEST(InfoLesen, RoundTripThroughABrowser) {
  const Info i = beispiel();
  const std::string zurueck = wie_browser(Json::parse(json_text(i))).dump();
  // The case this test is about: whole floats come back as integers.
  ASSERT_NE(zurueck.find(R"("fps":25,)"), std::string::npos) << zurueck;
  // The comma belongs to the search: an unconverted 120.0 would have a point after the 120 and not
  // match.
  ASSERT_NE(zurueck.find(R"("dauer":120,)"), std::string::npos) << zurueck;
  auto r = info_lesen(Json::parse(zurueck));
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), i);
}

TEST(InfoLesen, ArrayFormInFieldOrder) {
  const Json objekt = Json::parse(json_text(beispiel()));
  // An array has no keys, so position alone decides which field a value fills; this list must
  // follow the order info_lesen expects.
  const char* reihenfolge[] = {
      "pfad",      "name",       "groesse",          "dauer",      "breite",    "hoehe",
      "fps",       "vfr",        "vcodec",           "pixFmt",     "bittiefe",  "hdr",
      "farbePrim", "farbeTrc",   "farbeMatrix",      "interlaced", "kbps",      "videoKbps",
      "ton",       "untertitel", "untertitelCodecs", "bilder",     "videoIndex"};
  Json feld = Json::array();
  for (const char* k : reihenfolge) feld.push_back(objekt.at(k));
  auto r = info_lesen(feld);
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), beispiel());

  // A Tonspur as an array inside the object form.
  Json gemischt = objekt;
  gemischt["ton"][0] = Json::parse(R"([1,0,"aac",2,"stereo",48000,192,"deu","Mikro\tlinks"])");
  r = info_lesen(gemischt);
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), beispiel());

  Json kurz = feld;
  kurz.erase(kurz.size() - 1);
  EXPECT_EQ(fehler_von(kurz), "invalid length 22, expected struct Info with 23 elements");
  Json lang = feld;
  lang.push_back(0);
  EXPECT_EQ(fehler_von(lang), "invalid length 24, expected fewer elements in array");
  // Removing index 8, the titel, leaves 8 of 9 values; the message then speaks of the inner
  // struct, not of Info.
  gemischt["ton"][0].erase(8);
  EXPECT_EQ(fehler_von(gemischt), "invalid length 8, expected struct Tonspur with 9 elements");
}

TEST(InfoLesen, Refusals) {
  struct Fall {
    const char* name;
    std::vector<std::string> weg;  // keys removed
    Json setzen;                   // keys set (merged over the example)
    std::string fehler;
  };
  const Json tonspur_ohne_titel =
      Json::parse(R"([{"index":1,"nr":0,"codec":"aac","kanaele":2,"layout":"stereo",)"
                  R"("abtastrate":48000,"kbps":192,"sprache":""}])");
  // In the braces for setzen a list of string and value pairs becomes an object, while {"ass", 3}
  // inside it becomes an array of two elements.
  const Fall faelle[] = {
      {"without videoIndex", {"videoIndex"}, Json::object(), "missing field `videoIndex`"},
      {"first missing key in field order",
       {"videoIndex", "pfad", "ton"},
       Json::object(),
       "missing field `pfad`"},
      {"groesse 1.5", {}, {{"groesse", 1.5}}, "invalid type: floating point `1.5`, expected u64"},
      {"groesse -1", {}, {{"groesse", -1}}, "invalid value: integer `-1`, expected u64"},
      {"groesse 1e3",
       {},
       Json::parse(R"({"groesse":1e3})"),
       "invalid type: floating point `1000.0`, expected u64"},
      {"breite above u32",
       {},
       {{"breite", 4294967296u}},
       "invalid value: integer `4294967296`, expected u32"},
      {"dauer null (a non-finite value written as null)",
       {},
       {{"dauer", nullptr}},
       "invalid type: null, expected f64"},
      {"fps as text", {}, {{"fps", "25"}}, "invalid type: string \"25\", expected f64"},
      {"vfr as number", {}, {{"vfr", 1}}, "invalid type: integer `1`, expected a boolean"},
      {"vcodec null", {}, {{"vcodec", nullptr}}, "invalid type: null, expected a string"},
      {"ton as object", {}, {{"ton", Json::object()}}, "invalid type: map, expected a sequence"},
      {"ton element a number",
       {},
       {{"ton", {5}}},
       "invalid type: integer `5`, expected struct Tonspur"},
      {"Tonspur without titel", {}, {{"ton", tonspur_ohne_titel}}, "missing field `titel`"},
      {"untertitelCodecs element a number",
       {},
       {{"untertitelCodecs", {"ass", 3}}},
       "invalid type: integer `3`, expected a string"},
      // A wrong value is found before a missing key.
      {"wrong value beats missing key",
       {"pfad"},
       {{"bilder", true}},
       "invalid type: boolean `true`, expected u64"},
  };
  for (const auto& f : faelle) {
    // A fresh copy per case keeps changes from leaking into the next. Keys are removed before
    // others are set, and setting "ton" replaces the whole list.
    Json j = Json::parse(json_text(beispiel()));
    for (const auto& k : f.weg) j.erase(k);
    for (auto it = f.setzen.begin(); it != f.setzen.end(); ++it) j[it.key()] = it.value();
    EXPECT_EQ(fehler_von(j), f.fehler) << f.name;
  }
  EXPECT_EQ(fehler_von(Json("info")), "invalid type: string \"info\", expected struct Info");
  EXPECT_EQ(fehler_von(Json()), "invalid type: null, expected struct Info");
  EXPECT_EQ(fehler_von(Json(3)), "invalid type: integer `3`, expected struct Info");
  // An empty array counts as the array form with too few values, not as a wrong type.
  EXPECT_EQ(fehler_von(Json::array()), "invalid length 0, expected struct Info with 23 elements");
}

TEST(InfoLesen, IntegerFpsAndUnknownKeys) {
  Json j = Json::parse(json_text(beispiel()));
  // An integer is accepted where a double is expected, although the reverse, 1.5 or 1000.0 for
  // groesse, is refused. Unknown keys are skipped in Info and in a Tonspur alike.
  j["fps"] = 25;
  j["dauer"] = 120;
  j["unbekannt"] = {{"irgendwas", Json::array()}};
  j["ton"][1]["zusatz"] = nullptr;
  auto r = info_lesen(j);
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert().fps, 25.0);
  EXPECT_EQ(r.wert(), beispiel());
}

}  // namespace
}  // namespace zarvik
