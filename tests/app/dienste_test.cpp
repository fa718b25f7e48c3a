// The shell services' rules that the window and the test host share, and the window's own pure
// parts: byte ranges, request heads as the loopback servers read them, the link rule, MIME types,
// the shell operations' arguments, the drop payload, the dialog patterns and answers, the web
// view's languages and the icon sizes.

#include <gtest/gtest.h>

#include <cstring>

#include "app/dienste/anfragekopf.h"
#include "app/dienste/byte_bereich.h"
#include "app/dienste/huellendienste.h"
#include "app/dienste/verweis.h"
#include "app/huelle/ablage.h"
#include "app/huelle/dialoge.h"
#include "app/huelle/huelle.h"
#include "app/huelle/symbol.h"
#include "app/src/seiten.h"
#include "kern/sprache.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// Checks the parsing alone, without a server. `bis` is the last byte included, so 100-199 means
// 100 bytes, and a suffix counts from the end: -100 of 1000 bytes starts at 900.
TEST(Bytebereich, RangesAgainstAThousandBytes) {
  using A = Bytebereich::Art;
  struct Fall {
    const char* kopf;
    A art;
    std::uint64_t von = 0;
    std::uint64_t bis = 0;
  };
  // The number of twenty nines does not fit into 64 bits, yet the header is not treated as
  // malformed. As an end it is cut to 999, as a start it lies behind the content. Blanks around
  // the whole field are accepted, blanks inside the range are not.
  const Fall faelle[] = {
      {"", A::ganz},
      {"bytes=0-", A::teil, 0, 999},
      {"bytes=100-199", A::teil, 100, 199},
      {"bytes=-100", A::teil, 900, 999},
      {"bytes=1000-", A::unerfuellbar},
      {"bytes=2000-3000", A::unerfuellbar},
      {"bytes=990-2000", A::teil, 990, 999},  // the end is cut to the content
      {"bytes=999-999", A::teil, 999, 999},
      {"bytes=-2000", A::teil, 0, 999},
      {"bytes=-0", A::unerfuellbar},
      {"bytes=0-99999999999999999999", A::teil, 0, 999},
      {"bytes=99999999999999999999-", A::unerfuellbar},
      {" bytes=5-9\t", A::teil, 5, 9},  // the field's own blanks
      {"Bytes=0-5", A::teil, 0, 5},     // units are case-insensitive
      {"bytes=5-1", A::ganz},           // malformed ranges are ignored, as HTTP allows
      {"bytes=10-5", A::ganz},
      {"bytes= 5-9", A::ganz},
      {"bytes=5 -9", A::ganz},
      {"bytes=5- 9", A::ganz},
      {"bytes =5-9", A::ganz},
      {"bytes=abc", A::ganz},
      {"bytes=", A::ganz},
      {"bytes", A::ganz},
      {"=0-5", A::ganz},
      {"bytes=0-1,5-6", A::ganz},
      {"bytes=-", A::ganz},
      {"bytes=a-", A::ganz},
      {"bytes=+5-", A::ganz},
      {"bytes=5", A::ganz},
      {"items=0-5", A::ganz},
      {"bytes=0x10-", A::ganz},
  };
  for (const Fall& f : faelle) {
    const Bytebereich b = bytebereich_lesen(f.kopf, 1000);
    EXPECT_EQ(b.art, f.art) << f.kopf;
    // The bounds mean something for a partial answer only, so the other kinds leave them
    // unchecked.
    if (f.art != A::teil) continue;
    EXPECT_EQ(b.von, f.von) << f.kopf;
    EXPECT_EQ(b.bis, f.bis) << f.kopf;
  }
  // Nothing of an empty file can be asked for.
  EXPECT_EQ(bytebereich_lesen("bytes=0-", 0).art, A::unerfuellbar);
  EXPECT_EQ(bytebereich_lesen("bytes=-5", 0).art, A::unerfuellbar);
  // Without a Range header even an empty file is answered as a whole and not as unsatisfiable.
  EXPECT_EQ(bytebereich_lesen("", 0).art, A::ganz);
}

// The length includes the blank line and excludes the body: the 14 characters of "GET / HTTP/1.1"
// and two line ends make 18. A head without its blank line gives no value, and bare line feeds do
// not end one.
TEST(Anfragekopf, AHeadEndsAtItsBlankLine) {
  const std::pair<std::string_view, std::optional<std::size_t>> faelle[] = {
      {"GET / HTTP/1.1\r\n\r\n", 18},
      {"GET / HTTP/1.1\r\nHost: x\r\n\r\nKoerper", 27},
      {"GET / HTTP/1.1\r\nHost: x\r\n", std::nullopt},
      {"GET / HTTP/1.1\n\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [gelesen, laenge] : faelle) EXPECT_EQ(kopf_laenge(gelesen), laenge) << gelesen;
}

// The path and the parameters come back percent-decoded, so %74 turns into t and the path reads
// /datei. Header names match in any case, and blanks around a value are dropped. The line without
// a colon is skipped instead of spoiling the head, which leaves three headers of four lines.
TEST(Anfragekopf, ReadAsTheLibraryReadsIt) {
  const auto kopf = kopf_lesen(
      "GET /da%74ei?pfad=%2Fa%20b&schluessel=k HTTP/1.1\r\nHost: x\r\n"
      "authorization:  Bearer k \r\nOhne-Doppelpunkt\r\nCookie: a=1; b=2\r\n\r\n");
  ASSERT_TRUE(kopf);
  EXPECT_EQ(kopf->method, "GET");
  EXPECT_EQ(kopf->path, "/datei");
  EXPECT_EQ(kopf->version, "HTTP/1.1");
  EXPECT_EQ(kopf->get_param_value("pfad"), "/a b");
  EXPECT_EQ(kopf->get_param_value("schluessel"), "k");
  EXPECT_EQ(kopf->get_header_value("Authorization"), "Bearer k");
  EXPECT_EQ(kopf->get_header_value("Cookie"), "a=1; b=2");
  EXPECT_EQ(kopf->headers.size(), 3u);
  // A request line needs exactly three parts with single blanks between them. These lack the
  // version, double a blank, start with one, carry a fourth part or are empty.
  for (const char* kaputt : {"GET /\r\n\r\n", "GET  / HTTP/1.1\r\n\r\n", " / HTTP/1.1\r\n\r\n",
                             "GET / HTTP/1.1 x\r\n\r\n", "\r\n\r\n"})
    EXPECT_FALSE(kopf_lesen(kaputt)) << kaputt;
}

// Takes the Range lines out of the string in place and returns their values in order. Names match
// in any case but as a whole, so X-Range stays, and the text behind the blank line belongs to the
// body and is not touched.
TEST(Anfragekopf, RangeLinesAreTakenOutOfTheHeadAlone) {
  std::string kopf =
      "GET /datei HTTP/1.1\r\nrange: bytes=10-5\r\nHost: x\r\nRANGE:  bytes=0- \r\n"
      "X-Range: bleibt\r\n\r\nRange: im Koerper\r\n";
  // The values are not judged here: the malformed 10-5 is handed back like the other one.
  EXPECT_EQ(bereiche_herausnehmen(kopf), (std::vector<std::string>{"bytes=10-5", "bytes=0-"}));
  EXPECT_EQ(kopf, "GET /datei HTTP/1.1\r\nHost: x\r\nX-Range: bleibt\r\n\r\nRange: im Koerper\r\n");
  std::string ohne = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  EXPECT_TRUE(bereiche_herausnehmen(ohne).empty());
  EXPECT_EQ(ohne, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  // A head that is not whole yet is left as it is.
  std::string halb = "GET / HTTP/1.1\r\nRange: bytes=0-\r\n";
  EXPECT_TRUE(bereiche_herausnehmen(halb).empty());
  EXPECT_EQ(halb, "GET / HTTP/1.1\r\nRange: bytes=0-\r\n");
}

TEST(Verweis, OnlyTheFourSchemesInAnyCase) {
  struct Fall {
    const char* adresse;
    bool erlaubt;
  };
  // The scheme has to match from the first character up to the colon, so a longer name, a leading
  // blank or a missing colon is refused. A blank, a tab or a line feed refuses the address
  // wherever it stands, even behind a permitted scheme.
  const Fall faelle[] = {
      {"https://example.org/a?b=c#d", true},
      {"HTTPS://EXAMPLE.ORG/", true},  // schemes are case-insensitive
      {"Http://example.org", true},
      {"mailto:ich@example.org", true},
      {"MAILTO:ich@example.org", true},
      {"tel:+49301234567", true},
      {"file:///etc/passwd", false},
      {"ftp://example.org/", false},
      {"javascript:alert(1)", false},
      {"data:text/html,x", false},
      {"smb://server/share", false},
      {"httpsx://example.org", false},
      {"xhttp://example.org", false},
      {"/etc/passwd", false},
      {"example.org", false},
      {"https", false},
      {"", false},
      {":https", false},
      {" https://example.org", false},
      {"https://example.org/\n", false},
      {"https://exa mple.org", false},
      {"ht\ttps://example.org", false},
  };
  for (const Fall& f : faelle) EXPECT_EQ(verweis_erlaubt(f.adresse), f.erlaubt) << f.adresse;
  // The language outlasts the call, so German is set last and the tests that follow in this
  // process start with it.
  englisch_setzen(true);
  EXPECT_EQ(verweis_pruefen("file:///x").fehler(),
            "Only mailto, tel, http and https links can be opened.");
  englisch_setzen(false);
  EXPECT_EQ(verweis_pruefen("file:///x").fehler(),
            "Nur Links mit mailto, tel, http oder https lassen sich öffnen.");
  EXPECT_TRUE(verweis_pruefen("tel:110").ok());
}

TEST(Seiten, TheLocalFilesTypes) {
  struct Fall {
    const char* pfad;
    const char* mime;
  };
  // The last ending decides, so a.mp4.teil is not served as a video.
  const Fall faelle[] = {
      {"/v/neu-1.mp4", "video/mp4"}, {"/v/neu-1-anzeige.mp4", "video/mp4"},
      {"/v/a.m4v", "video/mp4"},     {"/v/original-1.mkv", "video/x-matroska"},
      {"/v/a.webm", "video/webm"},   {"/v/a.mov", "video/quicktime"},
      {"/v/bild.jpg", "image/jpeg"}, {"/v/a.mp4.teil", "application/octet-stream"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(mime_typ(f.pfad), f.mime) << f.pfad;
}

// The server's address is added to the media rule, and the rest has to equal the shared rules.
TEST(Seiten, TheWindowAllowsMediaFromItsFileServerOnly) {
  const std::string regeln = inhaltsregeln_mit_medien("http://127.0.0.1:4711");
  EXPECT_NE(regeln.find("; media-src 'self' http://127.0.0.1:4711; "), std::string::npos) << regeln;
  std::string ohne = regeln;
  // Takes out the first occurrence only. If the address had been added to a second rule too, the
  // comparison below would fail.
  ohne.erase(ohne.find(" http://127.0.0.1:4711"), std::strlen(" http://127.0.0.1:4711"));
  EXPECT_EQ(ohne, inhaltsregeln);
}

// Each row is checked against the full error text, which names both the parameter and the command,
// so a change of wording shows up here.
TEST(Huellendienste, ArgumentsAreReadAsTheCommandsReadTheirs) {
  struct Fall {
    std::string_view name;
    const char* argumente;
    const char* fehler;  // nullptr: read
  };
  // A `titel` of null is accepted like a missing one. Required parameters such as `text` and `an`
  // are reported as missing fields, and a wrong type is reported with the value that was given. A
  // command without parameters accepts even an empty list.
  const Fall faelle[] = {
      {dienst::dialog_oeffnen, "{}", nullptr},
      {dienst::dialog_oeffnen,
       R"({"titel":"T","mehrere":true,"filter":[{"name":"Videos","endungen":["mp4"]}]})", nullptr},
      {dienst::dialog_oeffnen, R"({"titel":null,"ordner":true})", nullptr},
      {dienst::dialog_oeffnen, R"({"mehrere":"ja"})",
       "invalid args `mehrere` for command `dialog.oeffnen`: invalid type: string \"ja\", "
       "expected a boolean"},
      {dienst::dialog_oeffnen, R"({"filter":[{"name":"Videos"}]})",
       "invalid args `filter` for command `dialog.oeffnen`: missing field `endungen`"},
      {dienst::dialog_oeffnen, R"({"filter":[{"name":"Videos","endungen":"mp4"}]})",
       "invalid args `filter` for command `dialog.oeffnen`: invalid type: string \"mp4\", "
       "expected a sequence"},
      {dienst::dialog_frage, R"({"text":"Wirklich?"})", nullptr},
      {dienst::dialog_frage, R"({"text":"Wirklich?","art":"warnung"})", nullptr},
      {dienst::dialog_mitteilung, R"({"titel":"T"})",
       "invalid args `text` for command `dialog.mitteilung`: missing field `text`"},
      {dienst::dialog_mitteilung, R"({"text":"x","art":"laut"})",
       "invalid args `art` for command `dialog.mitteilung`: unknown variant `laut`, expected one "
       "of "
       "`info`, `warnung`, `fehler`"},
      {dienst::verweis_oeffnen, R"({"adresse":5})",
       "invalid args `adresse` for command `oeffner.verweisOeffnen`: invalid type: integer `5`, "
       "expected a string"},
      {dienst::im_ordner_zeigen, R"({"pfad":"/a"})", nullptr},
      {dienst::vollbild, R"({"an":true})", nullptr},
      {dienst::schliessen_abfangen, "{}",
       "invalid args `an` for command `fenster.schliessenAbfangen`: missing field `an`"},
      {dienst::zerstoeren, "[]", nullptr},
  };
  for (const Fall& f : faelle) {
    const auto gelesen = dienst_parameter_pruefen(f.name, Json::parse(f.argumente));
    if (f.fehler == nullptr)
      EXPECT_TRUE(gelesen.ok()) << f.name << " " << f.argumente << ": " << gelesen.fehler();
    else
      EXPECT_EQ(gelesen.ok() ? "(read)" : gelesen.fehler(), f.fehler) << f.argumente;
  }
  // Values left out take their defaults, here `ordner` as false, and the endings keep their case.
  const Dateiwahl wahl = dateiwahl_lesen(Json::parse(
      R"({"titel":"T","mehrere":true,"filter":[{"name":"Videos","endungen":["mp4","MKV"]}]})"));
  EXPECT_EQ(wahl.titel, "T");
  EXPECT_TRUE(wahl.mehrere);
  EXPECT_FALSE(wahl.ordner);
  ASSERT_EQ(wahl.filter.size(), 1u);
  EXPECT_EQ(wahl.filter[0].name, "Videos");
  EXPECT_EQ(wahl.filter[0].endungen, (std::vector<std::string>{"mp4", "MKV"}));
  // Only `text` is given: the title becomes empty, and the kind stays without a value instead of
  // falling back to one of the three.
  const Mitteilung m = mitteilung_lesen(dienst::dialog_frage, Json::parse(R"({"text":"x"})"));
  EXPECT_EQ(m.text, "x");
  EXPECT_EQ(m.titel, "");
  EXPECT_FALSE(m.art);
}

TEST(Huellendienste, TheDropPayload) {
  EXPECT_EQ(ablage_nutzlast("enter", {}), R"({"art":"enter","pfade":[]})");
  // File names are bytes and need not be UTF-8, while JSON text must be. The lone 0xFF therefore
  // comes out as the replacement character U+FFFD, whose bytes are EF BF BD. Quotes and
  // backslashes are escaped.
  EXPECT_EQ(ablage_nutzlast("drop", {"/a b/c.mp4", "/\"x\"\\y.mkv", "/kaputt\xff.mp4"}),
            "{\"art\":\"drop\",\"pfade\":[\"/a b/c.mp4\",\"/\\\"x\\\"\\\\y.mkv\","
            "\"/kaputt\xEF\xBF\xBD.mp4\"]}");
}

// A file address counts as local with no host or with localhost. Another host, another scheme and
// text that is no address are left out without failing the rest, and the order is kept. Percent
// codes become raw bytes, so %FF survives although it is not valid UTF-8.
TEST(Ablage, OnlyLocalFilesOfADroppedListArePaths) {
  EXPECT_EQ(
      pfade_aus_uris({"file:///videos/a%20b.MKV", "http://example.org/c.mp4",
                      "file://localhost/videos/d.mp4", "file://anderer/videos/e.mp4",
                      "file:///videos/%C3%BC%FF.mp4", "kaputt", ""}),
      (std::vector<fs::path>{"/videos/a b.MKV", "/videos/d.mp4", "/videos/\xC3\xBC\xFF.mp4"}));
}

TEST(Dialoge, EndingsMatchInAnyCase) {
  struct Fall {
    const char* endung;
    const char* muster;
  };
  // A letter becomes a class of its two cases, whichever case it was given in, and a digit stays
  // as it is. Characters with a meaning in patterns are put in brackets so that they stand for
  // themselves. A lone * is the exception and stays a wildcard for all files.
  const Fall faelle[] = {
      {"mp4", "*.[mM][pP]4"},   {"M2TS", "*.[mM]2[tT][sS]"},
      {"3gp", "*.3[gG][pP]"},   {"*", "*"},
      {"a*b", "*.[aA][*][bB]"}, {"x?[]\\", "*.[xX][?][[][]][\\]"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(endungsmuster(f.endung), f.muster) << f.endung;

  // GTK's own matcher, as the open dialog uses it.
  GtkFileFilter* filter = gtk_file_filter_new();
  // A new filter carries a floating reference. Sinking it makes the test its owner, and the unref
  // at the end gives it back.
  g_object_ref_sink(filter);
  for (const char* endung : {"mp4", "MKV"})
    gtk_file_filter_add_pattern(filter, endungsmuster(endung).c_str());
  struct Name {
    const char* name;
    bool passt;
  };
  // The pattern asks for the dot directly before the ending and for nothing behind it, so "mp4",
  // "h.xmp4" and "f.mp4.txt" do not match.
  const Name namen[] = {{"a.mp4", true}, {"B.MP4", true}, {"c.Mp4", true},
                        {"d.mkv", true}, {"e.MkV", true}, {"f.mp4.txt", false},
                        {"mp4", false},  {"g.mp", false}, {"h.xmp4", false}};
  for (const Name& n : namen) {
    GtkFileFilterInfo info{};
    // Tells GTK which fields of `info` are filled in; a pattern is compared with the display name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = n.name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info), n.passt) << n.name;
  }
  g_object_unref(filter);
}

// The flag decides the form and not the number chosen: one file is still a list when several were
// allowed. No choice is null in both cases.
TEST(Dialoge, TheAnswerForTheChosenPaths) {
  EXPECT_EQ(wahl_antwort({}, true), "null");
  EXPECT_EQ(wahl_antwort({}, false), "null");
  EXPECT_EQ(wahl_antwort({"/v/a.mp4"}, true), R"(["/v/a.mp4"])");
  EXPECT_EQ(wahl_antwort({"/v/a.mp4", "/v/\"b\".mkv"}, true), R"(["/v/a.mp4","/v/\"b\".mkv"])");
  EXPECT_EQ(wahl_antwort({"/v/ordner"}, false), R"("/v/ordner")");
}

TEST(Huelle, TheWebViewsLanguagesComeFromTheLocale) {
  struct Fall {
    std::vector<const char*> namen;
    std::vector<std::string> sprachen;
  };
  // Entries with an encoding or a modifier add no languages of their own, so the five German names
  // give de-DE and de. The underscore becomes the hyphen that language tags use, and C and POSIX,
  // which name no language, drop out.
  const Fall faelle[] = {
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de-DE", "de"}},
      {{"en_GB.UTF-8@euro", "en_GB", "en", "C"}, {"en-GB", "en"}},
      {{"sr_RS@latin", "sr_RS", "sr@latin", "sr", "C"}, {"sr-RS", "sr"}},
      {{"C.UTF-8", "C"}, {}},
      {{"POSIX"}, {}},
      {{}, {}},
  };
  for (const Fall& f : faelle) {
    std::vector<const char*> namen = f.namen;
    // The function gets a bare pointer without a length, so a null pointer has to mark the end of
    // the list.
    namen.push_back(nullptr);
    EXPECT_EQ(bevorzugte_sprachen(namen.data()), f.sprachen) << (f.namen.empty() ? "" : f.namen[0]);
  }
  EXPECT_EQ(bevorzugte_sprachen(nullptr), std::vector<std::string>{});
}

TEST(Symbol, SizesForEachScale) {
  struct Fall {
    int skala;
    int gross;
    int klein;
  };
  // The base sizes 32 and 16 are multiplied by the scale, so 3 gives 96 and 48. A scale below 1
  // gives 16 for both.
  const Fall faelle[] = {{1, 32, 16},  {2, 64, 32}, {3, 96, 48}, {4, 128, 64},
                         {5, 160, 80}, {0, 16, 16}, {-1, 16, 16}};
  for (const Fall& f : faelle) {
    const Symbolpaar paar = symbolpaar_fuer(f.skala);
    EXPECT_EQ(paar.gross, f.gross) << f.skala;
    EXPECT_EQ(paar.klein, f.klein) << f.skala;
  }
}

// A pixel of the image as RGBA.
std::array<int, 4> pixel(GdkPixbuf* bild, int x, int y) {
  // Rows may be padded at their end, so the step from one row to the next is the rowstride and not
  // the width times the channels.
  const guchar* p = gdk_pixbuf_get_pixels(bild) + y * gdk_pixbuf_get_rowstride(bild) +
                    x * gdk_pixbuf_get_n_channels(bild);
  // The fourth byte exists only with an alpha channel. Without one the pixel counts as opaque, and
  // nothing is read behind it.
  return {p[0], p[1], p[2], gdk_pixbuf_get_has_alpha(bild) ? p[3] : 255};
}

TEST(Symbol, FourteenSquareImagesOfTheMark) {
  EXPECT_EQ(symbolbilder().size(), symbolgroessen.size());
  for (const int groesse : symbolgroessen) {
    EXPECT_FALSE(symbol_png(groesse).empty()) << groesse;
    GdkPixbuf* bild = symbol_lesen(groesse);
    // Ends the test on a null image, since the calls below need a real one.
    ASSERT_NE(bild, nullptr) << groesse;
    EXPECT_EQ(gdk_pixbuf_get_width(bild), groesse);
    EXPECT_EQ(gdk_pixbuf_get_height(bild), groesse);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(bild));
    // Rounded corners; the gold Z crosses the middle; night blue beside it.
    EXPECT_EQ(pixel(bild, 0, 0)[3], 0) << groesse;
    const auto mitte = pixel(bild, groesse / 2, groesse / 2);
    // The colours are checked from 32 pixels up. Gold means plenty of red and clearly more red
    // than blue.
    if (groesse >= 32) {
      EXPECT_GT(mitte[0], 150) << groesse;
      EXPECT_GT(mitte[0], mitte[2] + 60) << groesse;
      // 40/256 is a share of the height, so the same spot is met in each size: row 5 at 32 pixels,
      // row 40 at 256.
      const auto nacht = pixel(bild, groesse / 2, groesse * 40 / 256);
      EXPECT_LT(nacht[0], 60) << groesse;
      EXPECT_EQ(nacht[3], 255) << groesse;
    }
    g_object_unref(bild);
  }
  // symbol_png knows the fixed sizes alone and gives nothing for 33, whereas symbol_lesen below
  // also answers for other sizes.
  EXPECT_TRUE(symbol_png(33).empty());
  // Sizes in between are drawn from the next larger image.
  for (const int groesse : {160, 100, 300, 17}) {
    // The caller owns the image returned and releases it in each round.
    GdkPixbuf* bild = symbol_lesen(groesse);
    ASSERT_NE(bild, nullptr) << groesse;
    EXPECT_EQ(gdk_pixbuf_get_width(bild), groesse);
    EXPECT_EQ(gdk_pixbuf_get_height(bild), groesse);
    g_object_unref(bild);
  }
}

}  // namespace
}  // namespace zarvik
