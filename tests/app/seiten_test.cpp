// The embedded page files and how they are served.

#include "app/src/seiten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/src/aufruf.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// The page is served as exactly its ten files: the page, the fonts and their licences as they
// come, the style sheet and the script each joined whole from their parts.
TEST(Seiten, TheTenPageFilesAreEmbeddedByteForByte) {
  // The expected bytes come from the source tree when the test runs, so the npm packages must be
  // installed under node_modules there.
  const fs::path quelle = pruefung::quell_ordner();
  const fs::path inter = quelle / "node_modules/@fontsource-variable/inter";
  const fs::path jost = quelle / "node_modules/@fontsource/jost";
  const fs::path pixelify = quelle / "node_modules/@fontsource/pixelify-sans";
  // Each package names its licence plainly LICENSE; the served name carries the font's name, since
  // all three end up in the one folder /schrift. The style sheet and the script have no row here
  // because no single source file holds their bytes.
  const std::pair<std::string, fs::path> wie_geliefert[] = {
      {"/index.html", quelle / "ui/index.html"},
      {"/schrift/inter-latin-opsz-normal.woff2", inter / "files/inter-latin-opsz-normal.woff2"},
      {"/schrift/inter-latin-ext-opsz-normal.woff2",
       inter / "files/inter-latin-ext-opsz-normal.woff2"},
      {"/schrift/jost-latin-600-normal.woff2", jost / "files/jost-latin-600-normal.woff2"},
      {"/schrift/pixelify-sans-latin-600-normal.woff2",
       pixelify / "files/pixelify-sans-latin-600-normal.woff2"},
      {"/schrift/OFL-inter.txt", inter / "LICENSE"},
      {"/schrift/OFL-jost.txt", jost / "LICENSE"},
      {"/schrift/OFL-pixelify-sans.txt", pixelify / "LICENSE"},
  };
  for (const auto& [pfad, datei] : wie_geliefert) {
    const Seitenantwort s = seite_holen(pfad);
    EXPECT_EQ(s.status, 200) << pfad;
    EXPECT_EQ(s.inhalt, test::datei_lesen(datei)) << pfad;
  }
  // The view is kept after the temporary reply is gone, so this needs inhalt to refer to the
  // embedded data and not to own a copy.
  const std::string_view stil = seite_holen("/app.css").inhalt;
  // The sum closes the gap that find() leaves. Parts of 100 and 50 bytes need a sheet of exactly
  // 150, so a separator, a banner or a leftover part would fail the comparison below even though
  // each part is found. The order of the parts is not checked.
  std::size_t summe = 0;
  for (const auto& teil : fs::directory_iterator(quelle / "ui/stil")) {
    const std::string text = test::datei_lesen(teil.path());
    summe += text.size();
    EXPECT_NE(stil.find(text), std::string_view::npos) << teil.path() << " in /app.css";
  }
  EXPECT_EQ(stil.size(), summe);
  // The script is the bundle of every module, which sets the page's one global object.
  const std::string_view skript = seite_holen("/app.js").inhalt;
  // The message shows just the first 80 characters, as a failure would otherwise print the whole
  // bundle.
  EXPECT_TRUE(skript.starts_with("var zarvik = (() => {\n")) << skript.substr(0, 80);
  for (const auto& teil : fs::directory_iterator(quelle / "ui/skript")) {
    // The bundle marks the start of each module with an indented comment line. The newlines on
    // both sides demand that whole line, so a mention of the file name inside other code does not
    // count. directory_iterator does not descend, so a subfolder would itself be looked up as a
    // module.
    const std::string marke = "\n  // skript/" + teil.path().filename().string() + "\n";
    EXPECT_NE(skript.find(marke), std::string_view::npos) << teil.path() << " in /app.js";
  }
  // Sorting makes the comparison independent of the order in which the files are embedded. It also
  // catches an extra or doubled file, which the lookups above would not notice.
  std::vector<std::string_view> pfade;
  for (const Eingebettet& d : seitendateien()) pfade.push_back(d.pfad);
  std::sort(pfade.begin(), pfade.end());
  // Must be written in byte order to match std::sort: capitals come before small letters, so OFL
  // stands before inter, and "-ext" before "-opsz".
  const std::vector<std::string_view> zehn = {"/app.css",
                                              "/app.js",
                                              "/index.html",
                                              "/schrift/OFL-inter.txt",
                                              "/schrift/OFL-jost.txt",
                                              "/schrift/OFL-pixelify-sans.txt",
                                              "/schrift/inter-latin-ext-opsz-normal.woff2",
                                              "/schrift/inter-latin-opsz-normal.woff2",
                                              "/schrift/jost-latin-600-normal.woff2",
                                              "/schrift/pixelify-sans-latin-600-normal.woff2"};
  EXPECT_EQ(pfade, zehn);
}

TEST(Seiten, PathsAndTypes) {
  struct Fall {
    const char* pfad;
    int status;
    const char* mime;
  };
  // Paths are looked up exactly as given. Only "/" stands for another path; a different case, a
  // missing leading slash, an empty path or ".." segments find nothing, and the refusal has the
  // plain text type.
  const Fall faelle[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/index.html", 200, "text/html; charset=utf-8"},
      {"/app.css", 200, "text/css; charset=utf-8"},
      {"/app.js", 200, "text/javascript; charset=utf-8"},
      {"/App.js", 404, "text/plain; charset=utf-8"},
      {"/../ui/app.js", 404, "text/plain; charset=utf-8"},
      {"app.js", 404, "text/plain; charset=utf-8"},
      {"", 404, "text/plain; charset=utf-8"},
  };
  for (const Fall& f : faelle) {
    const Seitenantwort s = seite_holen(f.pfad);
    EXPECT_EQ(s.status, f.status) << f.pfad;
    EXPECT_EQ(s.mime, f.mime) << f.pfad;
  }
  // Asked directly, the type follows from the ending alone: /x.bin is no page file and still gets
  // an answer, the general binary type.
  EXPECT_EQ(mime_typ("/schrift/inter-latin-opsz-normal.woff2"), "font/woff2");
  EXPECT_EQ(mime_typ("/schrift/OFL-inter.txt"), "text/plain; charset=utf-8");
  EXPECT_EQ(mime_typ("/x.bin"), "application/octet-stream");
}

TEST(Seiten, OnlyThePagesOwnOriginIsOnIt) {
  struct Fall {
    const char* adresse;
    bool darauf;
  };
  const Fall faelle[] = {
      {"zarvik://app/index.html", true},
      {"zarvik://app/", true},
      {"zarvik://app", false},
      {"zarvik://app.example/", false},
      {"zarvik://apps/index.html", false},
      {"zarvik://other/index.html", false},
      {"https://app/index.html", false},
      {"file:///tmp/video.mp4", false},
      {"about:blank", false},
  };
  for (const Fall& f : faelle) EXPECT_EQ(im_seitenursprung(f.adresse), f.darauf) << f.adresse;
}

TEST(Seiten, ThePageSchemeServesOnlyItsOwnHost) {
  struct Fall {
    const char *adresse, *pfad;
    int status;
  };
  // Host and path are judged separately: the rows with a foreign host ask for paths that do exist,
  // so their 404 can only come from the host.
  const Fall faelle[] = {
      {"zarvik://app/index.html", "/index.html", 200},
      {"zarvik://app/app.js", "/app.js", 200},
      {"zarvik://other/index.html", "/index.html", 404},
      {"zarvik://app.example/app.js", "/app.js", 404},
      {"zarvik://apps/app.js", "/app.js", 404},
      {"zarvik://app/nicht-da.js", "/nicht-da.js", 404},
  };
  for (const Fall& f : faelle) {
    const Seitenantwort s = schema_seite(f.adresse, f.pfad);
    EXPECT_EQ(s.status, f.status) << f.adresse;
    // A foreign host and a missing file get the same body, so the reply does not tell which of the
    // two it was.
    if (f.status == 404) {
      EXPECT_EQ(s.inhalt, "Not Found") << f.adresse;
    }
  }
}

// The window's page sends [name, parameter JSON text]; anything else gets its one refusal.
TEST(Seitenaufruf, OnlyANameAndParameterJsonMakeACall) {
  // The second element is JSON text inside a JSON string, so the parameters are parsed twice:
  // first the outer array, then this text.
  const auto aufruf = seitenaufruf_lesen(R"(["sprache","{\"englisch\":true}"])");
  ASSERT_TRUE(aufruf);
  EXPECT_EQ(aufruf->name, "sprache");
  // The extra parentheses are needed: the preprocessor does not see braces as grouping and would
  // split the macro's argument at the comma.
  EXPECT_EQ(aufruf->parameter, (Json{{"englisch", true}}));
  // In turn: no JSON at all, no array, too few or too many elements, a name that is no string,
  // parameters given as an object instead of text, text that does not parse, and an object in
  // place of the array.
  for (const char* text :
       {"", "kaputt", "5", "[]", R"(["sprache"])", R"(["sprache","{}","x"])", R"([5,"{}"])",
        R"(["sprache",{}])", R"(["sprache","{kaputt"])", R"({"name":"sprache"})"})
    EXPECT_FALSE(seitenaufruf_lesen(text)) << text;
}

TEST(Seiten, TheGlobalObjectSitsAboveEachTransportInOneScope) {
  for (const char* weg : {"weg_webkit.js", "weg_http.js"}) {
    const std::string skript = seitenobjekt_skript(weg);
    // The enclosing arrow function keeps the const names out of the page's global scope.
    EXPECT_TRUE(skript.starts_with("(() => {\n")) << weg;
    EXPECT_TRUE(skript.ends_with("})();\n")) << weg;
    // A const cannot be read before its declaration has run, so the transport has to stand above
    // the object built on it.
    const auto transport = skript.find("const weg = {");
    const auto objekt = skript.find("const huelle = Object.freeze(");
    ASSERT_NE(transport, std::string::npos) << weg;
    // Has to stop the test: a missing object would give npos, the largest value, and the order
    // check below would then pass.
    ASSERT_NE(objekt, std::string::npos) << weg;
    EXPECT_LT(transport, objekt) << weg;
  }
  EXPECT_NE(seitenobjekt_skript("weg_webkit.js").find("messageHandlers.zarvik"), std::string::npos);
}

}  // namespace
}  // namespace zarvik
