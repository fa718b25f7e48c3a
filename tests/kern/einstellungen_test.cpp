/*
 * Checks how job settings and track levels are read from JSON, down to the exact wording of each
 * refusal. Most tests take the complete object from seite, change or remove a key and hand it to
 * einstellungen_lesen, which gives either a value or the text of one error. Structures may come as
 * objects or as arrays in field order, and both forms are tested. Because the error texts are
 * compared whole, a change in the order of the reader's checks can fail a test even if the same
 * input is refused.
 */
#include "kern/einstellungen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvik {
namespace {

// The page's settings object for a new job, all 23 keys.
Json seite() {
  return Json::parse(R"({
    "codec":"av1","geraet":"gpu","szenario":"normal","qualitaet":{"art":"ziel","vmaf":95},
    "hoeheMax":null,"fpsMax":null,"zehnBit":true,"gruendlichkeit":7,"keyintSek":null,
    "lookahead":null,"aqStaerke":null,"hdrZuSdr":false,"entflechten":null,
    "ton":{"modus":"original","kbps":256,"spuren":[],"mischen":false,"pegel":[]},
    "start":null,"ende":null,"behaelter":"mp4","untertitel":false,"ordner":null,"zusatz":"",
    "intro":null,"outro":null,"bildKopieren":false})");
}

// Lays the values out by position. The table has to follow the reader's field order, since an
// array carries no names. laenge may be at most 23, the size of the table, and the object must
// hold each key used.
Json als_array(const Json& objekt, std::size_t laenge) {
  static const char* reihenfolge[] = {"codec",       "geraet",     "szenario",    "qualitaet",
                                      "hoeheMax",    "fpsMax",     "zehnBit",     "gruendlichkeit",
                                      "keyintSek",   "lookahead",  "aqStaerke",   "hdrZuSdr",
                                      "entflechten", "ton",        "start",       "ende",
                                      "behaelter",   "untertitel", "ordner",      "zusatz",
                                      "intro",       "outro",      "bildKopieren"};
  Json a = Json::array();
  for (std::size_t i = 0; i < laenge; ++i) a.push_back(objekt.at(reihenfolge[i]));
  return a;
}

// Returns the marker "(read)" on success. No expected error has that text, so input that is
// wrongly accepted shows up as a mismatch.
std::string fehler_von(const Json& e) {
  auto r = einstellungen_lesen(e);
  return r.ok() ? "(read)" : r.fehler();
}

TEST(Einstellungen, PageObjectReadsToThePageValues) {
  auto r = einstellungen_lesen(seite());
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), Einstellungen{});
}

TEST(Einstellungen, ArrayFormFrom20To23Elements) {
  Json e = seite();
  e["intro"] =
      Json::parse(R"({"pfad":"/a/intro.mp4","breite":1920,"hoehe":1080,"dauer":3.5,"ton":true})");
  e["bildKopieren"] = true;
  // Only the last three fields may be cut off. With 20 elements the array ends before intro, 21
  // adds it, 22 adds the null outro and 23 adds bildKopieren.
  for (std::size_t n : {20u, 21u, 22u, 23u}) {
    auto r = einstellungen_lesen(als_array(e, n));
    ASSERT_TRUE(r.ok()) << n << ": " << r.fehler();
    EXPECT_EQ(r.wert().intro.has_value(), n >= 21) << n;
    EXPECT_EQ(r.wert().bildKopieren, n == 23) << n;
    EXPECT_FALSE(r.wert().outro.has_value());
  }
  // The message names all 23 fields, although 20 elements would have been enough.
  EXPECT_EQ(fehler_von(als_array(e, 19)),
            "invalid length 19, expected struct Einstellungen with 23 elements");
  Json lang = als_array(e, 23);
  lang.push_back(1);
  EXPECT_EQ(fehler_von(lang), "invalid length 24, expected fewer elements in array");
  EXPECT_EQ(fehler_von(Json::array()),
            "invalid length 0, expected struct Einstellungen with 23 elements");
  // An optional field in the middle still needs its element: null is nothing.
  Json mitte = als_array(e, 20);
  // Position 4 is hoeheMax.
  mitte[4] = 720;
  ASSERT_TRUE(einstellungen_lesen(mitte).ok());
  EXPECT_EQ(einstellungen_lesen(mitte).wert().hoeheMax, 720u);
}

TEST(Einstellungen, SortsOfFields) {
  Json e = seite();
  // A key left out gives false, but the null set below is refused: this field has a default and is
  // not optional.
  e.erase("bildKopieren");
  ASSERT_TRUE(einstellungen_lesen(e).ok());
  EXPECT_FALSE(einstellungen_lesen(e).wert().bildKopieren);
  e["bildKopieren"] = nullptr;
  EXPECT_EQ(fehler_von(e), "invalid type: null, expected a boolean");

  // For these fields absent and null mean the same, so the result still equals the defaults.
  Json ohne = seite();
  for (const char* k : {"hoeheMax", "fpsMax", "keyintSek", "lookahead", "aqStaerke", "entflechten",
                        "start", "ende", "ordner", "intro", "outro"})
    ohne.erase(k);
  auto r = einstellungen_lesen(ohne);
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), Einstellungen{});
  // zusatz is empty on the page, yet its key must be there.
  ohne.erase("zusatz");
  EXPECT_EQ(fehler_von(ohne), "missing field `zusatz`");
}

TEST(Einstellungen, WrongValuesComeBeforeMissingKeysAndPresentKeysInByteOrder) {
  struct Fall {
    const char* name;
    std::vector<std::string> weg;
    Json setzen;
    std::string fehler;
  };
  // Values are checked as the keys are met, and absent keys are looked for only afterwards. That
  // is why the number in zusatz is reported even when codec is gone, and why the -5 inside ton
  // wins as well.
  const Fall faelle[] = {
      {"both missing: field order", {"codec", "zusatz"}, Json::object(), "missing field `codec`"},
      {"codec unknown, zusatz a number: codec sorts first",
       {},
       {{"codec", "vp9"}, {"zusatz", 3}},
       "unknown variant `vp9`, expected one of `av1`, `hevc`, `h264`"},
      {"codec missing, zusatz a number",
       {"codec"},
       {{"zusatz", 3}},
       "invalid type: integer `3`, expected a string"},
      {"a wrong nested value beats a missing key",
       {"codec"},
       {{"ton", {{"modus", "aac"}, {"kbps", -5}, {"spuren", Json::array()}, {"mischen", false}}}},
       "invalid value: integer `-5`, expected u32"},
  };
  for (const auto& f : faelle) {
    Json e = seite();
    for (const auto& k : f.weg) e.erase(k);
    // Set after the removals, so a row can both drop keys and replace others.
    for (auto it = f.setzen.begin(); it != f.setzen.end(); ++it) e[it.key()] = it.value();
    EXPECT_EQ(fehler_von(e), f.fehler) << f.name;
  }
}

TEST(Einstellungen, IntegerStrictnessByKindAndWidth) {
  struct Fall {
    const char* schluessel;
    const char* wert;
    std::string fehler;  // empty: reads
  };
  // Whole-number fields refuse a number written with a point or an exponent even if its value is
  // whole: 1e3 is reported as 1000.0. Limits are tested on both sides, such as 255 and 256 for u8,
  // and 4294967295 and 4294967296 for u32. Floating-point fields take integers too; the -1 for
  // fpsMax has a valid type and fails only at the range check.
  const Fall faelle[] = {
      {"gruendlichkeit", "7", ""},
      {"gruendlichkeit", "0", ""},
      {"gruendlichkeit", "255", ""},
      {"gruendlichkeit", "7.0", "invalid type: floating point `7.0`, expected u8"},
      {"gruendlichkeit", "-1", "invalid value: integer `-1`, expected u8"},
      {"gruendlichkeit", "256", "invalid value: integer `256`, expected u8"},
      {"gruendlichkeit", "\"7\"", "invalid type: string \"7\", expected u8"},
      {"gruendlichkeit", "1e3", "invalid type: floating point `1000.0`, expected u8"},
      {"hoeheMax", "1080", ""},
      {"hoeheMax", "4294967295", ""},
      {"hoeheMax", "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"hoeheMax", "1080.0", "invalid type: floating point `1080.0`, expected u32"},
      {"hoeheMax", "true", "invalid type: boolean `true`, expected u32"},
      {"fpsMax", "30", ""},
      {"fpsMax", "29.97", ""},
      {"fpsMax", "-1",
       "Eine Bildrate muss 0 (unbekannt) sein oder zwischen 0.01 und 1000 fps liegen, nicht -1."},
      {"fpsMax", "\"30\"", "invalid type: string \"30\", expected f64"},
      {"keyintSek", "1e300", ""},
      {"keyintSek", "[]", "invalid type: sequence, expected f32"},
      {"zehnBit", "1", "invalid type: integer `1`, expected a boolean"},
      {"zusatz", "{}", "invalid type: map, expected a string"},
  };
  for (const auto& f : faelle) {
    Json e = seite();
    e[f.schluessel] = Json::parse(f.wert);
    EXPECT_EQ(einstellungen_lesen(e).ok() ? "" : einstellungen_lesen(e).fehler(), f.fehler)
        << f.schluessel << " = " << f.wert;
  }
  Json e = seite();
  e["keyintSek"] = 1e300;
  // 1e300 is beyond the range of float and becomes infinity instead of an error. Code that uses
  // keyintSek has to expect this, with either sign.
  EXPECT_EQ(*einstellungen_lesen(e).wert().keyintSek, std::numeric_limits<float>::infinity());
  e["keyintSek"] = -1e300;
  EXPECT_EQ(*einstellungen_lesen(e).wert().keyintSek, -std::numeric_limits<float>::infinity());
  e["fpsMax"] = 30;
  EXPECT_EQ(*einstellungen_lesen(e).wert().fpsMax, 30.0);
}

TEST(Einstellungen, EnumerationsInBothForms) {
  struct Fall {
    Json wert;
    std::string fehler;
  };
  // A braced list of pairs whose first part is a string becomes a JSON object, so {{"hevc",
  // nullptr}} stands for {"hevc":null}. In that form exactly one key is allowed and its value must
  // be null.
  const Fall faelle[] = {
      {"hevc", ""},
      {{{"hevc", nullptr}}, ""},
      {"AV1", "unknown variant `AV1`, expected one of `av1`, `hevc`, `h264`"},
      {{{"vp9", nullptr}}, "unknown variant `vp9`, expected one of `av1`, `hevc`, `h264`"},
      {{{"hevc", 1}}, "invalid type: integer `1`, expected unit variant"},
      {Json::object(), "invalid value: map, expected map with a single key"},
      {{{"hevc", nullptr}, {"av1", nullptr}}, "invalid value: map, expected map with a single key"},
      {3, "invalid type: integer `3`, expected string or map"},
      {nullptr, "invalid type: null, expected string or map"},
  };
  for (const auto& f : faelle) {
    Json e = seite();
    e["codec"] = f.wert;
    auto r = einstellungen_lesen(e);
    EXPECT_EQ(r.ok() ? "" : r.fehler(), f.fehler) << f.wert.dump();
    if (r.ok()) {
      // The page object starts with av1, so hevc here shows that the value was really taken over.
      EXPECT_EQ(r.wert().codec, Codec::hevc);
    }
  }
}

TEST(Einstellungen, QualitaetForms) {
  struct Fall {
    const char* wert;
    std::string fehler;
    Qualitaet erwartet;
  };
  // The tag art may stand after the value, and keys that belong to the other variant are ignored.
  // In the array form the tag comes first and is not counted: ["fest",28,1] has length 2 and
  // ["fest"] length 0. Refused rows leave the last column at its default, which is not compared.
  const Fall faelle[] = {
      {R"({"vmaf":95,"art":"ziel"})", "", Ziel{95}},
      {R"({"art":"ziel","vmaf":93.5})", "", Ziel{93.5f}},
      {R"({"art":"ziel"})", "missing field `vmaf`", {}},
      {R"({"art":"fest","wert":30,"vmaf":95})", "", Fest{30}},
      {R"(["fest",28])", "", Fest{28}},
      {R"(["ziel",91.5])", "", Ziel{91.5f}},
      {R"(["fest"])",
       "invalid length 0, expected struct variant Qualitaet::Fest with 1 element",
       {}},
      {R"(["ziel"])",
       "invalid length 0, expected struct variant Qualitaet::Ziel with 1 element",
       {}},
      {R"(["fest",28,1])", "invalid length 2, expected fewer elements in array", {}},
      {R"([])", "missing field `art`", {}},
      {R"({"vmaf":95})", "missing field `art`", {}},
      {R"({"art":"Ziel","vmaf":95})", "unknown variant `Ziel`, expected one of `ziel`, `fest`", {}},
      {R"({"art":1,"vmaf":95})", "invalid type: integer `1`, expected variant identifier", {}},
      {R"("ziel")", "invalid type: string \"ziel\", expected internally tagged enum Qualitaet", {}},
      {R"({"art":"fest","wert":"30"})", "invalid type: string \"30\", expected f32", {}},
      {R"({"art":"fest","wert":null})", "invalid type: null, expected f32", {}},
  };
  for (const auto& f : faelle) {
    Json e = seite();
    e["qualitaet"] = Json::parse(f.wert);
    auto r = einstellungen_lesen(e);
    EXPECT_EQ(r.ok() ? "" : r.fehler(), f.fehler) << f.wert;
    if (r.ok()) {
      EXPECT_EQ(r.wert().qualitaet, f.erwartet) << f.wert;
    }
  }
}

TEST(Einstellungen, TonSpurPegelAndClip) {
  Json e = seite();
  // pegel is left out here and reads as an empty list; the other four keys are present.
  e["ton"] = Json::parse(R"({"modus":"aac","kbps":192,"spuren":[-1],"mischen":true})");
  auto r = einstellungen_lesen(e);
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert().ton.spuren, std::vector<std::int32_t>{-1});
  EXPECT_TRUE(r.wert().ton.pegel.empty());
  // As an array, ton may end before pegel as well, so four elements are enough, but the three
  // below are not.
  e["ton"] = Json::parse(R"(["flac",0,[0,2],false])");
  ASSERT_TRUE(einstellungen_lesen(e).ok());
  e["ton"] = Json::parse(R"(["flac",0,[0,2]])");
  EXPECT_EQ(fehler_von(e), "invalid length 3, expected struct Ton with 5 elements");
  e["ton"] = Json::parse(R"({"modus":"aac","kbps":192,"spuren":[0,null],"mischen":true})");
  EXPECT_EQ(fehler_von(e), "invalid type: null, expected i32");
  // 2147483648 is 2 to the power of 31, one more than the largest i32.
  e["ton"] = Json::parse(R"({"modus":"aac","kbps":192,"spuren":[2147483648],"mischen":true})");
  EXPECT_EQ(fehler_von(e), "invalid value: integer `2147483648`, expected i32");
  e["ton"] = "aac";
  EXPECT_EQ(fehler_von(e), "invalid type: string \"aac\", expected struct Ton");

  // Starts from a fresh page object, since the refused ton would make the successful read below
  // fail.
  e = seite();
  e["intro"] =
      Json::parse(R"({"pfad":"/v/i.mkv","breite":1280,"hoehe":720,"dauer":2,"ton":false})");
  r = einstellungen_lesen(e);
  ASSERT_TRUE(r.ok()) << r.fehler();
  // The sixth field was not given and reads as false; the whole number 2 is accepted for dauer.
  EXPECT_EQ(r.wert().intro, (Clip{"/v/i.mkv", 1280, 720, 2.0, false, false}));
  e["intro"]["breite"] = -1;
  EXPECT_EQ(fehler_von(e), "invalid value: integer `-1`, expected u32");
  e["intro"] = Json::parse(R"(["/v/i.mkv",1280,720,2])");
  EXPECT_EQ(fehler_von(e), "invalid length 4, expected struct Clip with 6 elements");
  // Five elements are enough, because only the sixth field of a clip has a default.
  e["intro"] = Json::parse(R"(["/v/i.mkv",1280,720,2,true])");
  ASSERT_TRUE(einstellungen_lesen(e).ok());
  e["intro"] = 5;
  EXPECT_EQ(fehler_von(e), "invalid type: integer `5`, expected struct Clip");
}

TEST(SpurPegelListe, DefaultsAndRefusals) {
  // Both forms may be mixed in one list. Only nr is required; the gain defaults to 0 and the role
  // to an empty text.
  auto r = spur_pegel_liste_lesen(Json::parse(R"([{"nr":2},[1,-3.5,"mikro"],[0]])"));
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), (std::vector<SpurPegel>{{2, 0.0f, ""}, {1, -3.5f, "mikro"}, {0, 0.0f, ""}}));
  // One bad entry refuses the whole list, even though the first entry is complete.
  auto f = spur_pegel_liste_lesen(Json::parse(R"([{"nr":2},{"db":3}])"));
  EXPECT_EQ(f.fehler(), "missing field `nr`");
  f = spur_pegel_liste_lesen(Json::parse(R"([[]])"));
  EXPECT_EQ(f.fehler(), "invalid length 0, expected struct SpurPegel with 3 elements");
  f = spur_pegel_liste_lesen(Json::parse(R"({"nr":2})"));
  EXPECT_EQ(f.fehler(), "invalid type: map, expected a sequence");
  f = spur_pegel_liste_lesen(Json::parse(R"([true])"));
  EXPECT_EQ(f.fehler(), "invalid type: boolean `true`, expected struct SpurPegel");
  auto rolle = spur_pegel_liste_lesen(Json::parse(R"([{"nr":0,"rolle":"irgendwas"}])"));
  ASSERT_TRUE(rolle.ok());
  // The role is kept as plain text and not compared with the known names, so code that uses it
  // must cope with others.
  EXPECT_EQ(rolle.wert()[0].rolle, "irgendwas");
}

TEST(Einstellungen, UnknownKeysAreIgnoredAndOtherKindsRefused) {
  Json e = seite();
  // An unknown key is skipped along with whatever is nested in it.
  e["wasAuchImmer"] = Json::parse(R"({"tief":[1,2,{"x":null}]})");
  e["Codec"] = 12;  // keys are matched case-sensitively
  EXPECT_TRUE(einstellungen_lesen(e).ok());
  // At the top level only an object or an array is taken; other kinds are refused with their type
  // and, where there is one, their value.
  EXPECT_EQ(fehler_von(Json("x")), "invalid type: string \"x\", expected struct Einstellungen");
  EXPECT_EQ(fehler_von(Json(nullptr)), "invalid type: null, expected struct Einstellungen");
  EXPECT_EQ(fehler_von(Json(1.5)),
            "invalid type: floating point `1.5`, expected struct Einstellungen");
}

}  // namespace
}  // namespace zarvik
