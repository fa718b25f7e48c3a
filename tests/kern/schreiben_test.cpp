/*
 * Pins the exact JSON text that Schreiber and the json_text functions give for the program's
 * records. The float, string and frame tests drive the writer directly, and the golden table then
 * compares whole records byte for byte. Helper functions build filled records, and the constants
 * beside them hold the matching text, so rows for nested records reuse both. Records that carry
 * tool paths return a result that can fail, while the others return the text itself. Json serves
 * as an independent reader that checks whether a text is valid and reads back.
 */
#include "kern/schreiben.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

#include "kern/antworten.h"
#include "kern/info.h"
#include "kern/text.h"
#include "kern/zahlen.h"

namespace zarvik {
namespace {

constexpr double nan_d = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_d = std::numeric_limits<double>::infinity();
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();
// U+FFFD, the replacement character, as its three UTF-8 bytes. It stands in the expected texts
// wherever bytes that are not UTF-8 went in.
const std::string fffd = "\xEF\xBF\xBD";

// F is taken from the argument, so a float is written at 32 bits and a double at 64; widening on
// the way would change the digits. fertig is called on a moved writer, which is used up by it.
template <class F>
std::string allein(F wert) {
  Schreiber s;
  s.gleitzahl(wert);
  return std::move(s).fertig();
}

// ---------------------------------------------------------------------------------------------
// Float forms, through the writer, at both widths. `f32` is the text of the value rounded to
// 32 bits and written from the 32-bit value.

TEST(SchreiberGleitzahl, FormsAtBothWidths) {
  struct Fall {
    const char* name;
    double wert;
    const char* f64;
    const char* f32;
  };
  // The direct neighbours below two thresholds of the double form. They show that it changes
  // exactly there: 1e16 has an exponent while the next double below is plain, and 1e-5 is plain
  // while the next one below has an exponent.
  const double unter_1e16 = std::nextafter(1e16, 0.0);
  const double unter_1e_5 = std::nextafter(1e-5, 0.0);
  // A double is written plain from 1e-5 up to but not including 1e16, a float from 1e-6 up to but
  // not including 1e13. So 1e15 is written out in full as a double and with an exponent as a
  // float. Rounding comes first: 1e39 overflows to infinity at 32 bits and becomes null, and
  // 5e-324 becomes 0.0.
  const Fall faelle[] = {
      {"30.0", 30.0, "30.0", "30.0"},
      {"0.0", 0.0, "0.0", "0.0"},
      {"-0.0", -0.0, "-0.0", "-0.0"},
      {"27.5", 27.5, "27.5", "27.5"},
      {"95.25", 95.25, "95.25", "95.25"},
      {"0.1", 0.1, "0.1", "0.1"},
      {"30000/1001", 30000.0 / 1001.0, "29.97002997002997", "29.97003"},
      {"120", 120.0, "120.0", "120.0"},
      {"-42", -42.0, "-42.0", "-42.0"},
      {"1e16", 1e16, "1e16", "1e16"},
      {"-1e16", -1e16, "-1e16", "-1e16"},
      {"1.5e16", 1.5e16, "1.5e16", "1.5e16"},
      {"1e15", 1e15, "1000000000000000.0", "1e15"},
      {"largest double below 1e16", unter_1e16, "9999999999999998.0", "1e16"},
      {"1e13", 1e13, "10000000000000.0", "1e13"},
      {"1.5e12", 1.5e12, "1500000000000.0", "1500000000000.0"},
      {"9999999e6", 9999999e6, "9999999000000.0", "9999999000000.0"},
      {"1e-5", 1e-5, "0.00001", "0.00001"},
      {"largest double below 1e-5", unter_1e_5, "9.999999999999999e-6", "0.00001"},
      {"9.9e-6", 9.9e-6, "9.9e-6", "0.0000099"},
      {"1e-6", 1e-6, "1e-6", "0.000001"},
      {"9.9e-7", 9.9e-7, "9.9e-7", "9.9e-7"},
      {"1.5e-7", 1.5e-7, "1.5e-7", "1.5e-7"},
      {"123456789012345680", 123456789012345680.0, "1.2345678901234568e17", "1.2345679e17"},
      {"f32 max", 3.4028234663852886e38, "3.4028234663852886e38", "3.4028235e38"},
      {"beyond f32", 1e39, "1e39", "null"},
      {"smallest double", 5e-324, "5e-324", "0.0"},
      {"NaN", nan_d, "null", "null"},
      {"+inf", inf_d, "null", "null"},
      {"-inf", -inf_d, "null", "null"},
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(allein(f.wert), f.f64) << f.name;
    EXPECT_EQ(allein(zu_f32(f.wert)), f.f32) << f.name;
  }
}

// A 32-bit field is written from the 32-bit value; the same value widened is another text.
TEST(SchreiberGleitzahl, FloatFieldsUseTheirOwnWidth) {
  // The float nearest to 1e13 is really 9999999827968. Its shortest 32-bit text is 1e13, but
  // widened it lies below the threshold for doubles, so the same value gets a plain text with
  // other digits.
  const struct {
    float wert;
    const char* f32;
    const char* f64;
  } faelle[] = {
      {0.1f, "0.1", "0.10000000149011612"},
      {27.5f, "27.5", "27.5"},
      {1e13f, "1e13", "9999999827968.0"},
      {std::nextafter(1e13f, 0.0f), "9999999000000.0", "9999998779392.0"},
      {1e-6f, "0.000001", "9.999999974752427e-7"},
      {std::nextafter(1e-6f, 0.0f), "9.999999e-7", "9.99999883788405e-7"},
      {1e-45f, "1e-45", "1.401298464324817e-45"},
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(allein(f.wert), f.f32) << f.f32;
    EXPECT_EQ(allein(static_cast<double>(f.wert)), f.f64) << f.f32;
  }
  // In a record: Punkt.q is f32, Fortschritt.anteil is f64.
  EXPECT_EQ(json_text(Punkt{0.1f, 95.0f, 0.1f, 0, false}),
            R"({"q":0.1,"vmaf":95.0,"vmafMin":0.1,"bytes":0,"ok":false})");
  // 9.9e-6 tells the widths apart: as a double it has an exponent, as a float it would be
  // 0.0000099. NaN and infinity become null, as JSON has no number for them.
  EXPECT_EQ(json_text(Fortschritt{0.1, 1e16, 0, 9.9e-6, nan_d, -inf_d}),
            R"({"anteil":0.1,"sek":1e16,"bytes":0,"tempo":9.9e-6,"fps":null,"restSek":null})");
}

// Every written float reads back to the same value at its width, in the writer's form (plain or
// exponent by magnitude, no plus sign, a point in every plain text).
TEST(SchreiberGleitzahl, EveryTextReadsBackInTheWrittenForm) {
  // A fixed seed makes each run test the same numbers, so a failure can be repeated. It must not
  // be zero, because shifts and xors of zero give zero again.
  std::uint64_t saat = 0x9E3779B97F4A7C15u;
  const auto zufall = [&] {
    saat ^= saat << 13;
    saat ^= saat >> 7;
    saat ^= saat << 17;
    return saat;
  };
  // unten and oben are the powers of ten that bound the plain form, the lower one included and the
  // upper one not. The type of wert decides the width at which the value is compared, so a float
  // has to be passed as a float.
  const auto pruefen = [](auto wert, const std::string& text, int unten, int oben) {
    using F = decltype(wert);
    const Json gelesen = Json::parse(text);
    // A text such as 30 would be read as an integer, so this also checks that a whole number keeps
    // its .0 or its exponent.
    ASSERT_TRUE(gelesen.is_number_float()) << text;
    if constexpr (std::is_same_v<F, float>) {
      // The parser yields a double, so the value is rounded to 32 bits before the comparison; 0.1
      // read as a double does not equal 0.1f.
      EXPECT_EQ(zu_f32(gelesen.get<double>()), wert) << text;
    } else {
      EXPECT_EQ(gelesen.get<double>(), wert) << text;
    }
    const double betrag = std::fabs(static_cast<double>(wert));
    const bool exponent = text.find('e') != std::string::npos;
    // Zero lies below the lower bound but is still written plain, as 0.0 or -0.0.
    const bool schlicht_erwartet =
        betrag == 0.0 || (betrag >= std::pow(10.0, unten) && betrag < std::pow(10.0, oben));
    // Near a threshold the shortest digits decide: 9.9999999e-6 may read as 1e-5.
    if (std::fabs(std::log10(betrag) - unten) > 1e-6 &&
        std::fabs(std::log10(betrag) - oben) > 1e-6) {
      EXPECT_EQ(exponent, !schlicht_erwartet) << text;
    }
    EXPECT_EQ(text.find('+'), std::string::npos) << text;
    if (!exponent) {
      EXPECT_NE(text.find('.'), std::string::npos) << text;
    }
  };
  // Random bit patterns spread over all exponents, where random numbers from a range would cluster
  // near its upper end. NaN and infinity can turn up as well and are skipped, since null does not
  // read back as a number.
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = zufall();
    double d;
    // Copying the bytes is a defined way to view an integer's bits as a double; reading through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) pruefen(d, allein(d), -5, 16);
    const auto bits32 = static_cast<std::uint32_t>(bits >> 32);
    float f;
    std::memcpy(&f, &bits32, sizeof f);
    if (std::isfinite(f)) pruefen(f, allein(f), -6, 13);
  }
}

// ---------------------------------------------------------------------------------------------
// Strings

TEST(SchreiberText, EscapesQuoteBackslashAndControlCharactersOnly) {
  struct Fall {
    std::string text;
    std::string json;
  };
  const Fall faelle[] = {
      {"", R"("")"},
      {"schlicht", R"("schlicht")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01\x1f\x0b\x1b", R"("\u0001\u001f\u000b\u001b")"},
      {"\x7f", "\"\x7f\""},          // DEL as it is
      {"\xC2\x85", "\"\xC2\x85\""},  // U+0085 as it is
      {"Grüße ’–·−", "\"Grüße ’–·−\""},
      {"\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""},  // U+2028, U+2029
      {"\xF0\x9F\x8E\xAC", "\"\xF0\x9F\x8E\xAC\""},
      {"a\xFFz", "\"a" + fffd + "z\""},  // not UTF-8: lossy
      {"\xC3", "\"" + fffd + "\""},
      {"\xED\xA0\x80\"", "\"" + fffd + fffd + fffd + "\\\"\""},
  };
  for (const auto& f : faelle) {
    Schreiber s;
    s.text(f.text);
    const std::string json = std::move(s).fertig();
    EXPECT_EQ(json, f.json) << f.text;
    // Always valid JSON (nlohmann refuses invalid UTF-8 in a string), and it reads back.
    const Json gelesen = Json::parse(json);
    // A text with replaced bytes cannot read back as it was, so the comparison is limited to valid
    // UTF-8.
    if (ist_utf8(f.text)) {
      EXPECT_EQ(gelesen.get<std::string>(), f.text);
    }
  }
}

TEST(SchreiberText, AllControlCharactersReadBack) {
  std::string alle;
  // The string is built character by character because it starts with NUL, at which a literal
  // passed as a plain pointer would end.
  for (int c = 0; c < 0x20; ++c) alle.push_back(static_cast<char>(c));
  Schreiber s;
  s.text(alle);
  const std::string json = std::move(s).fertig();
  // A raw control character in the output would be invalid JSON, so each has to appear as an
  // escape. The cast keeps bytes from 0x80 up from counting as negative where char is signed.
  for (char c : json) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  EXPECT_EQ(Json::parse(json).get<std::string>(), alle);
}

// ---------------------------------------------------------------------------------------------
// The writer's frame

TEST(Schreiber, CommasColonsAndNesting) {
  Schreiber s;
  // The caller writes no commas or colons; the writer places them from what is open and what came
  // before. That includes the field after an empty list and after an empty object, where a lost
  // state would show as a missing or doubled comma.
  s.objekt_auf();
  s.feld("a", std::vector<std::uint32_t>{1, 2});
  s.feld("b", std::vector<std::string>{});
  // feld writes key and value in one step, while schluessel leaves the value to the calls that
  // follow, which is how a nested object gets its key.
  s.schluessel("c");
  s.objekt_auf();
  s.objekt_zu();
  // An empty optional and one that holds NaN both end as null.
  s.feld("d", std::optional<double>());
  s.feld("e", std::optional<float>(nan_f));
  // A pair becomes a list of two, not an object, so its parts have no keys and their order
  // matters.
  s.feld("f", std::vector<std::pair<std::string, std::uint32_t>>{{"x", 1}, {"y", 2}});
  s.feld("g", std::int32_t{-7});
  // Keys are escaped like values, so a quote in a key does not end it early.
  s.feld("h\"", true);
  s.objekt_zu();
  EXPECT_EQ(
      std::move(s).fertig(),
      R"({"a":[1,2],"b":[],"c":{},"d":null,"e":null,"f":[["x",1],["y",2]],"g":-7,"h\"":true})");
}

TEST(Schreiber, MisuseIsAFaultOfTheRecordWriter) {
  // Each case breaks one rule of the frame: a key outside an object, a key in a list, a value
  // without a key, a second key in place of a value, an object closed after a bare key, a list
  // closed where an object is open, a close with nothing open, and a second value at the top
  // level.
  const std::function<void(Schreiber&)> faelle[] = {
      [](Schreiber& s) { s.schluessel("a"); },
      [](Schreiber& s) {
        s.liste_auf();
        s.schluessel("a");
      },
      [](Schreiber& s) {
        s.objekt_auf();
        s.null();
      },
      [](Schreiber& s) {
        s.objekt_auf();
        s.schluessel("a");
        s.schluessel("b");
      },
      [](Schreiber& s) {
        s.objekt_auf();
        s.schluessel("a");
        s.objekt_zu();
      },
      [](Schreiber& s) {
        s.objekt_auf();
        s.liste_zu();
      },
      [](Schreiber& s) { s.objekt_zu(); },
      [](Schreiber& s) {
        s.null();
        s.null();
      },
  };
  for (const auto& fall : faelle) {
    // A fresh writer for each case, so the state left by one fault cannot cause the next
    // exception.
    Schreiber s;
    EXPECT_THROW(fall(s), std::logic_error);
  }
  // fertig checks as well: a list still open and a writer without a value are both refused, so a
  // text cut short is not handed out.
  Schreiber offen;
  offen.liste_auf();
  EXPECT_THROW(std::move(offen).fertig(), std::logic_error);
  EXPECT_THROW(Schreiber().fertig(), std::logic_error);
}

// ---------------------------------------------------------------------------------------------
// The golden table: every record with distinct values, and every null case of their fields.

Tonspur tonspur_a() {
  // index and nr hold different numbers, so swapping the two fields would change the text.
  return {1, 0, "aac", 2, "stereo", 48000, 192, "deu", "Kommentar"};
}
Tonspur tonspur_b() {
  return {3, 1, "ac3", 6, "5.1(side)", 44100, 448, "", ""};
}
const char* tonspur_a_json =
    R"({"index":1,"nr":0,"codec":"aac","kanaele":2,"layout":"stereo","abtastrate":48000,)"
    R"("kbps":192,"sprache":"deu","titel":"Kommentar"})";
// The delimiter j is needed because the text contains 5.1(side) followed by a quote, and that pair
// of characters would end a raw string without a delimiter.
const char* tonspur_b_json =
    R"j({"index":3,"nr":1,"codec":"ac3","kanaele":6,"layout":"5.1(side)","abtastrate":44100,)j"
    R"("kbps":448,"sprache":"","titel":""})";

// The quotes in pfad and name must come out escaped, and groesse is above 4294967295, so a size
// cut to 32 bits would show in the text.
Info info_voll() {
  Info i;
  i.pfad = "/home/a/Filme/Urlaub \"2024\".mkv";
  i.name = "Urlaub \"2024\".mkv";
  i.groesse = 123456789012;
  i.dauer = 120.0;
  i.breite = 1920;
  i.hoehe = 1080;
  // The quotient has no short decimal form, so the row also depends on all 16 digits of the
  // double, 29.97002997002997; at 32 bits it would read 29.97003.
  i.fps = 30000.0 / 1001.0;
  i.vfr = true;
  i.vcodec = "h264";
  i.pixFmt = "yuv420p10le";
  i.bittiefe = 10;
  i.hdr = true;
  i.farbePrim = "bt2020";
  i.farbeTrc = "smpte2084";
  i.farbeMatrix = "bt2020nc";
  i.interlaced = false;
  i.kbps = 8123;
  i.videoKbps = 7800;
  i.ton = {tonspur_a(), tonspur_b()};
  i.untertitel = 2;
  i.untertitelCodecs = {"subrip", "ass"};
  i.bilder = 215784;
  i.videoIndex = 4;
  return i;
}
// The first piece is a std::string, since + cannot join two plain literals or pointers. The track
// texts are shared constants, so a changed Tonspur field has to be updated in one place.
const std::string info_voll_json =
    std::string(R"({"pfad":"/home/a/Filme/Urlaub \"2024\".mkv","name":"Urlaub \"2024\".mkv",)") +
    R"("groesse":123456789012,"dauer":120.0,"breite":1920,"hoehe":1080,)"
    R"("fps":29.97002997002997,"vfr":true,"vcodec":"h264","pixFmt":"yuv420p10le",)"
    R"("bittiefe":10,"hdr":true,"farbePrim":"bt2020","farbeTrc":"smpte2084",)"
    R"("farbeMatrix":"bt2020nc","interlaced":false,"kbps":8123,"videoKbps":7800,"ton":[)" +
    tonspur_a_json + "," + tonspur_b_json +
    R"(],"untertitel":2,"untertitelCodecs":["subrip","ass"],"bilder":215784,"videoIndex":4})";

// These floats are exact binary fractions, such as 95.25, so their texts are the same at both
// widths and the rows depend on keys and order, not on rounding.
Punkt punkt_a() {
  return {28.0f, 95.25f, 91.5f, 987654321, true};
}
Punkt punkt_b() {
  return {34.5f, 92.75f, 88.0f, 123456789, false};
}
const char* punkt_a_json = R"({"q":28.0,"vmaf":95.25,"vmafMin":91.5,"bytes":987654321,"ok":true})";
const char* punkt_b_json = R"({"q":34.5,"vmaf":92.75,"vmafMin":88.0,"bytes":123456789,"ok":false})";

Bericht bericht_voll() {
  return {6.5f, 3.25f, 412, -16.0f, 7};
}
const char* bericht_voll_json =
    R"({"abstand":6.5,"abstandKnapp":3.25,"sprechSek":412,"gesamt":-16.0,"lautSek":7})";

// Each entry of spuren is a pair and appears as a list of two. The dash in the first name is not
// ASCII and must pass through unescaped.
TonPlan tonplan_voll() {
  return {{{"Deutsch – Stereo", 192}, {"Kommentar", 128}},
          {"-map", "[a0]", "-c:a:0", "aac", "-b:a:0", "192k"},
          "[0:a:0]volume=3.0dB[a0]",
          "[amix]"};
}
const char* tonplan_voll_json = R"({"spuren":[["Deutsch – Stereo",192],["Kommentar",128]],)"
                                R"("args":["-map","[a0]","-c:a:0","aac","-b:a:0","192k"],)"
                                R"("filterComplex":"[0:a:0]volume=3.0dB[a0]","einzeln":"[amix]"})";
// The two texts that a TonPlan may lack are null, whereas its lists are empty but still lists, so
// a reader can loop over them without a check.
const char* tonplan_leer_json = R"({"spuren":[],"args":[],"filterComplex":null,"einzeln":null})";

Kann kann_voll() {
  return {
      true, false, true, false, true, false, true, false, true, false, "NVIDIA GeForce RTX 4070"};
}
const char* kann_voll_json =
    R"({"av1Nvenc":true,"hevcNvenc":false,"h264Nvenc":true,"nvenc10bit":false,)"
    R"("av1NvencBframes":true,"svtav1":false,"x265":true,"x264":false,"vmaf":true,)"
    R"("zscale":false,"grafikkarte":"NVIDIA GeForce RTX 4070"})";

Werkzeug werkzeug_voll() {
  return {"/home/a/.local/share/de.talvorinsketmarude.zarvik/ffmpeg/bin/ffmpeg",
          "/home/a/.local/share/de.talvorinsketmarude.zarvik/ffmpeg/bin/ffprobe",
          "N-118000-g1234abcd-20250101", kann_voll()};
}
const std::string werkzeug_voll_json =
    std::string(
        R"({"ffmpeg":"/home/a/.local/share/de.talvorinsketmarude.zarvik/ffmpeg/bin/ffmpeg",)"
        R"("ffprobe":"/home/a/.local/share/de.talvorinsketmarude.zarvik/ffmpeg/bin/ffprobe",)"
        R"("version":"N-118000-g1234abcd-20250101","kann":)") +
    kann_voll_json + "}";

Stand stand_voll() {
  return {"Probe 2 von 6", 0.375, {punkt_a()}};
}
const std::string stand_voll_json =
    std::string(R"({"schritt":"Probe 2 von 6","anteil":0.375,"punkte":[)") + punkt_a_json + "]}";

Fortschritt fortschritt_voll() {
  return {0.5, 61.25, 10485760, 1.75, 59.94, 61.0};
}
const char* fortschritt_voll_json =
    R"({"anteil":0.5,"sek":61.25,"bytes":10485760,"tempo":1.75,"fps":59.94,"restSek":61.0})";

// schreiben is a function, so a row's text is produced when the test reaches it and not while the
// table is built. name is more than a label: the test leaves rows whose name begins with u64 out
// of its validity check.
struct Golden {
  const char* name;
  std::function<std::string()> schreiben;
  std::string json;
};

std::vector<Golden> goldene_tabelle() {
  return {
      // Settings records
      {"Clip",
       [] {
         return json_text(Clip{"/v/Intro (1).mp4", 1920, 1080, 4.5, true, false});
       },
       R"({"pfad":"/v/Intro (1).mp4","breite":1920,"hoehe":1080,"dauer":4.5,"ton":true,"hdr":false})"},
      {"Clip hdr, whole duration",
       [] {
         return json_text(Clip{"/v/outro.mkv", 3840, 2160, 8.0, false, true});
       },
       R"({"pfad":"/v/outro.mkv","breite":3840,"hoehe":2160,"dauer":8.0,"ton":false,"hdr":true})"},
      {"SpurPegel",
       [] {
         return json_text(SpurPegel{2, -3.5f, "mikro"});
       },
       R"({"nr":2,"db":-3.5,"rolle":"mikro"})"},
      // Analysis and measurement records
      {"Tonspur", [] { return json_text(tonspur_a()); }, tonspur_a_json},
      {"Info", [] { return json_text(info_voll()); }, info_voll_json},
      {"Info without streams",
       [] {
         // The fields left alone show the record's defaults: bittiefe is 8, while the other
         // numbers are 0.
         Info i;
         i.pfad = "/a.mp4";
         i.name = "a.mp4";
         return json_text(i);
       },
       R"({"pfad":"/a.mp4","name":"a.mp4","groesse":0,"dauer":0.0,"breite":0,"hoehe":0,)"
       R"("fps":0.0,"vfr":false,"vcodec":"","pixFmt":"","bittiefe":8,"hdr":false,)"
       R"("farbePrim":"","farbeTrc":"","farbeMatrix":"","interlaced":false,"kbps":0,)"
       R"("videoKbps":0,"ton":[],"untertitel":0,"untertitelCodecs":[],"bilder":0,)"
       R"("videoIndex":0})"},
      {"Info with a non-finite duration and frame rate: null",
       [] {
         // Both fields are plain doubles and not optionals, yet they can become null, so a reader
         // of the JSON must expect null there too.
         Info i;
         i.dauer = inf_d;
         i.fps = nan_d;
         return json_text(i);
       },
       R"({"pfad":"","name":"","groesse":0,"dauer":null,"breite":0,"hoehe":0,"fps":null,)"
       R"("vfr":false,"vcodec":"","pixFmt":"","bittiefe":8,"hdr":false,"farbePrim":"",)"
       R"("farbeTrc":"","farbeMatrix":"","interlaced":false,"kbps":0,"videoKbps":0,"ton":[],)"
       R"("untertitel":0,"untertitelCodecs":[],"bilder":0,"videoIndex":0})"},
      {"Messung",
       [] {
         // 0.1f in the list must appear as 0.1, so list elements are written at 32 bits like the
         // single fields; widened it would read 0.10000000149011612.
         return json_text(Messung{1, -23.5f, {-20.25f, -70.0f, 0.1f}, 0.75f, -1.5f});
       },
       R"({"nr":1,"integriert":-23.5,"sekunden":[-20.25,-70.0,0.1],"aktiv":0.75,"spitze":-1.5})"},
      {"Messung of a silent track: non-finite floats are null",
       [] {
         return json_text(Messung{3, -inf_f, {-inf_f, nan_f}, 0.0f, -inf_f});
       },
       R"({"nr":3,"integriert":null,"sekunden":[null,null],"aktiv":0.0,"spitze":null})"},
      {"list of Messung (ton_messen)",
       [] {
         // A list can be the outermost value, without an object around it.
         return json_text(std::vector<Messung>{{0, -18.0f, {}, 1.0f, -0.5f},
                                               {1, -31.25f, {-31.0f}, 0.5f, -12.0f}});
       },
       R"([{"nr":0,"integriert":-18.0,"sekunden":[],"aktiv":1.0,"spitze":-0.5},)"
       R"({"nr":1,"integriert":-31.25,"sekunden":[-31.0],"aktiv":0.5,"spitze":-12.0}])"},
      {"empty list of Messung", [] { return json_text(std::vector<Messung>{}); }, "[]"},
      {"Punkt", [] { return json_text(punkt_a()); }, punkt_a_json},
      {"Bericht", [] { return json_text(bericht_voll()); }, bericht_voll_json},
      {"Bericht without speech: abstand and abstandKnapp null",
       [] {
         return json_text(Bericht{std::nullopt, std::nullopt, 0, -30.5f, 0});
       },
       R"({"abstand":null,"abstandKnapp":null,"sprechSek":0,"gesamt":-30.5,"lautSek":0})"},
      {"Bericht with non-finite values: null",
       [] {
         // The optionals hold values here, yet the text is the same null as for empty ones: a
         // reader of the JSON cannot tell the two apart.
         return json_text(Bericht{nan_f, -inf_f, 1, inf_f, 2});
       },
       R"({"abstand":null,"abstandKnapp":null,"sprechSek":1,"gesamt":null,"lautSek":2})"},
      // Reply records
      {"TonPlan", [] { return json_text(tonplan_voll()); }, tonplan_voll_json},
      {"TonPlan without outputs, filter graph and mixed stream",
       [] { return json_text(TonPlan{}); }, tonplan_leer_json},
      {"TonPlan with a filter graph only",
       [] {
         // Each optional is decided on its own: a filter graph without a mixed stream gives one
         // text and one null.
         return json_text(TonPlan{{}, {"-an"}, "anull", std::nullopt});
       },
       R"({"spuren":[],"args":["-an"],"filterComplex":"anull","einzeln":null})"},
      {"Plan",
       [] {
         // The command holds quotes of its own, which must be escaped inside the JSON text.
         return json_text(Plan{"/home/a/Filme/Urlaub [AV1].mp4", tonplan_voll(), true, 1080, 1920,
                               25.0, "ffmpeg -hide_banner -i \"/home/a/Urlaub.mkv\""});
       },
       std::string(R"({"zielpfad":"/home/a/Filme/Urlaub [AV1].mp4","ton":)") + tonplan_voll_json +
           R"(,"zehnBit":true,"hoehe":1080,"breite":1920,"fps":25.0,)"
           R"("befehl":"ffmpeg -hide_banner -i \"/home/a/Urlaub.mkv\""})"},
      {"Kann", [] { return json_text(kann_voll()); }, kann_voll_json},
      {"Kann without a card name", [] { return json_text(Kann{}); },
       R"({"av1Nvenc":false,"hevcNvenc":false,"h264Nvenc":false,"nvenc10bit":false,)"
       R"("av1NvencBframes":false,"svtav1":false,"x265":false,"x264":false,"vmaf":false,)"
       R"("zscale":false,"grafikkarte":""})"},
      {"Werkzeug", [] { return json_text(werkzeug_voll()).wert(); }, werkzeug_voll_json},
      {"Umgebung with tools: fehler is the empty text",
       [] {
         // wert is needed because this record returns a result: the paths of the tools inside it
         // can be refused.
         return json_text(Umgebung{werkzeug_voll(), "",
                                   "/home/a/.local/share/de.talvorinsketmarude.zarvik", 16})
             .wert();
       },
       std::string(R"({"werkzeug":)") + werkzeug_voll_json +
           R"(,"fehler":"","ordner":"/home/a/.local/share/de.talvorinsketmarude.zarvik",)"
           R"("kerne":16})"},
      {"Umgebung without tools: werkzeug null",
       [] {
         // The return type is the same without tools, although no tool path is left that could be
         // refused.
         return json_text(
                    Umgebung{std::nullopt, "ffmpeg wurde nicht gefunden.", "/tmp/Zarvik-1000", 8})
             .wert();
       },
       R"({"werkzeug":null,"fehler":"ffmpeg wurde nicht gefunden.","ordner":"/tmp/Zarvik-1000",)"
       R"("kerne":8})"},
      {"Suchergebnis",
       [] {
         // quelleBytes is 2147483648, one more than a signed 32-bit integer can hold, so a
         // narrower or signed field would show.
         return json_text(Suchergebnis{31.5f,
                                       95.0f,
                                       95.75f,
                                       93.25f,
                                       734003200,
                                       4890,
                                       256,
                                       812.5,
                                       {punkt_a(), punkt_b()},
                                       false,
                                       6,
                                       true,
                                       2147483648u});
       },
       std::string(R"({"q":31.5,"ziel":95.0,"vmaf":95.75,"vmafMin":93.25,"bytes":734003200,)") +
           R"("videoKbps":4890,"tonKbps":256,"dauerSek":812.5,"punkte":[)" + punkt_a_json + "," +
           punkt_b_json +
           R"(],"zielVerfehlt":false,"proben":6,"lohntNicht":true,"quelleBytes":2147483648})"},
      {"Suchergebnis for a fixed value: ziel 0, no points, target missed",
       [] {
         // ziel is a plain number, so the case without a target appears as 0.0 and not as null.
         return json_text(
             Suchergebnis{30.0f, 0.0f, 96.0f, 94.5f, 1, 2, 3, 4.0, {}, true, 5, false, 7});
       },
       R"({"q":30.0,"ziel":0.0,"vmaf":96.0,"vmafMin":94.5,"bytes":1,"videoKbps":2,)"
       R"("tonKbps":3,"dauerSek":4.0,"punkte":[],"zielVerfehlt":true,"proben":5,)"
       R"("lohntNicht":false,"quelleBytes":7})"},
      {"Stand", [] { return json_text(stand_voll()); }, stand_voll_json},
      {"Stand without points",
       [] {
         return json_text(Stand{"Referenz", 0.0, {}});
       },
       R"({"schritt":"Referenz","anteil":0.0,"punkte":[]})"},
      {"Ausgabe",
       [] {
         return json_text(Ausgabe{"/v/Urlaub [AV1].mp4", 734003201});
       },
       R"({"pfad":"/v/Urlaub [AV1].mp4","bytes":734003201})"},
      {"VorschauErgebnis",
       [] {
         return json_text(VorschauErgebnis{
             "/w/vorschau/neu-133.mkv", "/w/vorschau/neu-133-anzeige.mp4",
             "/w/vorschau/original-9.mp4", 1048577, 4194, 629145600, 96.5f, 60.0, 10.25});
       },
       R"({"neu":"/w/vorschau/neu-133.mkv","neuAnzeige":"/w/vorschau/neu-133-anzeige.mp4",)"
       R"("original":"/w/vorschau/original-9.mp4","bytes":1048577,"kbps":4194,)"
       R"("bytesGanz":629145600,"vmaf":96.5,"ab":60.0,"dauer":10.25})"},
      {"VorschauErgebnis without VMAF: vmaf null",
       [] {
         // A missing score must be null, since 0.0 would read as a measured one.
         return json_text(
             VorschauErgebnis{"/n.mkv", "/n-a.mp4", "/o.mp4", 1, 2, 3, std::nullopt, 0.5, 2.0});
       },
       R"({"neu":"/n.mkv","neuAnzeige":"/n-a.mp4","original":"/o.mp4","bytes":1,"kbps":2,)"
       R"("bytesGanz":3,"vmaf":null,"ab":0.5,"dauer":2.0})"},
      {"Vorgaben",
       [] {
         return json_text(Vorgaben{"dark", "en"});
       },
       R"({"theme":"dark","lang":"en"})"},
      {"Vorgaben without options: both null", [] { return json_text(Vorgaben{}); },
       R"({"theme":null,"lang":null})"},
      {"Vorgaben with one option",
       [] {
         return json_text(Vorgaben{std::nullopt, "de"});
       },
       R"({"theme":null,"lang":"de"})"},
      {"Vorschlag",
       [] {
         // An empty rolle stays an empty text, unlike the absent texts of Vorgaben, which become
         // null.
         return json_text(Vorschlag{{{0, 2.5f, "mikro"}, {1, -6.0f, ""}},
                                    bericht_voll(),
                                    {"Die Stimme ist knapp.", "Musik ist laut."}});
       },
       std::string(
           R"({"pegel":[{"nr":0,"db":2.5,"rolle":"mikro"},{"nr":1,"db":-6.0,"rolle":""}],)") +
           R"("bericht":)" + bericht_voll_json +
           R"(,"hinweise":["Die Stimme ist knapp.","Musik ist laut."]})"},
      {"Vorschlag without tracks or hints", [] { return json_text(Vorschlag{}); },
       R"({"pegel":[],"bericht":{"abstand":null,"abstandKnapp":null,"sprechSek":0,)"
       R"("gesamt":0.0,"lautSek":0},"hinweise":[]})"},
      {"Fortschritt", [] { return json_text(fortschritt_voll()); }, fortschritt_voll_json},
      {"Fortschritt with non-finite values: null",
       [] {
         // Each value is judged by itself: the finite sek and bytes keep their numbers beside
         // fields that turn into null.
         return json_text(Fortschritt{nan_d, 0.0, 0, inf_d, -inf_d, nan_d});
       },
       R"({"anteil":null,"sek":0.0,"bytes":0,"tempo":null,"fps":null,"restSek":null})"},
      {"Ladestand (event laden)",
       [] {
         return json_text(Ladestand{1024, 0, "lädt"});
       },
       R"({"bytes":1024,"gesamt":0,"schritt":"lädt"})"},
      {"Ladestand unpacking",
       [] {
         return json_text(Ladestand{90000000, 90000001, "packt aus"});
       },
       R"({"bytes":90000000,"gesamt":90000001,"schritt":"packt aus"})"},
      // Event payloads
      {"{id, f} (fortschritt, vorschau, tonmessung)",
       [] {
         // The record sits under f in this message but under stand in the search message that
         // follows, so the two payloads cannot be read with the same key.
         return json_text(Fortschrittsmeldung{"jm5x2k1-t", fortschritt_voll()});
       },
       std::string(R"({"id":"jm5x2k1-t","f":)") + fortschritt_voll_json + "}"},
      {"{id, stand} (suche)",
       [] {
         return json_text(Suchmeldung{"jm5x2k1", stand_voll()});
       },
       std::string(R"({"id":"jm5x2k1","stand":)") + stand_voll_json + "}"},
      // Largest integers
      {"u64 and u32 at their maximum",
       [] {
         // Above 2 to the 53rd a double cannot hold every integer, and this value would be rounded
         // to 18446744073709551616. It comes out right if the digits are written from the integer
         // itself.
         return json_text(Ausgabe{"/x", std::numeric_limits<std::uint64_t>::max()}) +
                json_text(SpurPegel{std::numeric_limits<std::uint32_t>::max(), 0.0f, ""});
       },
       R"({"pfad":"/x","bytes":18446744073709551615})"
       R"({"nr":4294967295,"db":0.0,"rolle":""})"},
  };
}

TEST(GoldeneTabelle, EveryRecordByteForByte) {
  for (const auto& zeile : goldene_tabelle()) {
    const std::string json = zeile.schreiben();
    EXPECT_EQ(json, zeile.json) << zeile.name;
    // Concatenated rows are no single value; every other row is valid JSON.
    if (std::string(zeile.name).rfind("u64", 0) != 0) {
      // accept checks the syntax alone and answers with true or false, without throwing, so one
      // bad row does not stop the table.
      EXPECT_TRUE(Json::accept(json)) << zeile.name;
    }
  }
}

// Each capability flag lands under its own key (the golden row alternates, which would not
// notice two equal flags swapped).
TEST(GoldeneTabelle, KannEachFlagUnderItsOwnKey) {
  // The two arrays are matched by index and follow the order in which the record is written,
  // because the expected text is built from them in that order. A new flag needs the same place in
  // both, and the count of 10 in the loops has to grow with it.
  const char* schluessel[] = {"av1Nvenc", "hevcNvenc", "h264Nvenc", "nvenc10bit", "av1NvencBframes",
                              "svtav1",   "x265",      "x264",      "vmaf",       "zscale"};
  bool Kann::*flaggen[] = {&Kann::av1Nvenc,
                           &Kann::hevcNvenc,
                           &Kann::h264Nvenc,
                           &Kann::nvenc10bit,
                           &Kann::av1NvencBframes,
                           &Kann::svtav1,
                           &Kann::x265,
                           &Kann::x264,
                           &Kann::vmaf,
                           &Kann::zscale};
  for (std::size_t i = 0; i < 10; ++i) {
    Kann k;
    // One flag is set per round and the others stay false. For i = 2 just h264Nvenc may be true,
    // so a flag written under another key puts true in the wrong place.
    k.*flaggen[i] = true;
    std::string soll = "{";
    for (std::size_t j = 0; j < 10; ++j)
      soll += "\"" + std::string(schluessel[j]) + "\":" + (i == j ? "true" : "false") + ",";
    soll += R"("grafikkarte":""})";
    EXPECT_EQ(json_text(k), soll) << schluessel[i];
  }
}

// ---------------------------------------------------------------------------------------------
// Paths: lossy for the reply paths, strict for the two tool paths.

TEST(Pfade, InvalidUtf8IsReplacedWhereLossy) {
  // A Linux path is a string of bytes and need not be UTF-8. FF and FE cannot occur in UTF-8 at
  // all, so each becomes one U+FFFD.
  const std::filesystem::path kaputt = "/home/a/Film\xFF\xFE.mkv";
  const std::string ersetzt = "/home/a/Film" + fffd + fffd + ".mkv";
  EXPECT_EQ(pfad_text_verlustig(kaputt), ersetzt);

  EXPECT_EQ(json_text(Ausgabe{kaputt, 5}), R"({"pfad":")" + ersetzt + R"(","bytes":5})");
  Plan plan;
  plan.zielpfad = kaputt;
  // rfind with position 0 can match at the start alone, so this compares the beginning of the text
  // and leaves the rest of the plan open.
  EXPECT_EQ(json_text(plan).rfind(R"({"zielpfad":")" + ersetzt + R"(","ton":)", 0), 0u);
  // The same broken path stands in all three places, so each of them has to go through the lossy
  // conversion.
  VorschauErgebnis v{kaputt, kaputt, kaputt, 0, 0, 0, std::nullopt, 0.0, 0.0};
  EXPECT_EQ(json_text(v),
            R"({"neu":")" + ersetzt + R"(","neuAnzeige":")" + ersetzt + R"(","original":")" +
                ersetzt +
                R"(","bytes":0,"kbps":0,"bytesGanz":0,"vmaf":null,"ab":0.0,"dauer":0.0})");
  // The work folder of Umgebung is lossy too, with and without tools.
  auto ohne = json_text(Umgebung{std::nullopt, "x", kaputt, 1});
  ASSERT_TRUE(ohne.ok()) << ohne.fehler();
  EXPECT_EQ(ohne.wert(),
            R"({"werkzeug":null,"fehler":"x","ordner":")" + ersetzt + R"(","kerne":1})");
  // With valid tools, a broken work folder must not make the record fail.
  auto mit = json_text(Umgebung{werkzeug_voll(), "", kaputt, 1});
  ASSERT_TRUE(mit.ok()) << mit.fehler();
  EXPECT_NE(mit.wert().find(R"("ordner":")" + ersetzt + "\""), std::string::npos);
  // Every text is still valid JSON.
  EXPECT_EQ(Json::parse(json_text(Ausgabe{kaputt, 5}))["pfad"], ersetzt);
}

TEST(Pfade, ToolPathsMustBeValidUnicode) {
  // C3 announces a second byte, but the parenthesis cannot be one. Just the C3 is invalid, so the
  // message shows one U+FFFD and keeps the parenthesis.
  const std::filesystem::path kaputt = "/opt/ff\xC3(/ffmpeg";
  const std::string meldung = "path contains invalid UTF-8 characters: /opt/ff" + fffd + "(/ffmpeg";

  Werkzeug w = werkzeug_voll();
  w.ffmpeg = kaputt;
  auto r = json_text(w);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.fehler(), meldung);

  // The record is built anew so that ffprobe is its one broken path; otherwise the error could
  // still come from ffmpeg.
  w = werkzeug_voll();
  w.ffprobe = kaputt;
  r = json_text(w);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.fehler(), meldung);

  // w still has the broken ffprobe, and the refusal must pass out through the record around it
  // with the same message.
  auto u = json_text(Umgebung{w, "", "/w", 4});
  ASSERT_FALSE(u.ok());
  EXPECT_EQ(u.fehler(), meldung);

  // Refused before anything is written: the writer stays usable.
  Schreiber s;
  // The list stays open across both refusals. Had a refused record already written a brace or a
  // key, the null below would be refused or the final text would differ from [null]. Checking the
  // paths ahead of the first write is what keeps this true.
  s.liste_auf();
  EXPECT_FALSE(schreiben(s, w).ok());
  EXPECT_FALSE(schreiben(s, Umgebung{w, "", "/w", 4}).ok());
  s.null();
  s.liste_zu();
  EXPECT_EQ(std::move(s).fertig(), "[null]");

  // Valid non-ASCII tool paths are written as they are.
  w = werkzeug_voll();
  // Strict means valid UTF-8, not ASCII: the umlaut and the curly quotes pass, and they are
  // neither escaped nor replaced.
  w.ffmpeg = "/opt/Größe ’x’/ffmpeg";
  r = json_text(w);
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert().rfind(R"({"ffmpeg":"/opt/Größe ’x’/ffmpeg","ffprobe":)", 0), 0u) << r.wert();

  // The strict conversion gives the same message on its own, so the records pass it on without
  // adding to it.
  EXPECT_EQ(pfad_text_streng(kaputt).fehler(), meldung);
  EXPECT_EQ(pfad_text_streng("/usr/bin/ffmpeg").wert(), "/usr/bin/ffmpeg");
}

}  // namespace
}  // namespace zarvik
