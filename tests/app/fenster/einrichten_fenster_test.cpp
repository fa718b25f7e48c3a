// The real window without ffmpeg: the setup panel stands in for everything, and "Nochmal suchen"
// finds the tools once they are put into the work folder by hand.

#include <gtest/gtest.h>

#include "fensterlauf.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Fensterlauf;
using test::Ordner;

TEST(Fenster, WithoutFfmpegTheSetupShowsAndSearchAgainFindsToolsPutInPlace) {
  pruefung::Wachhund wachhund(280);
  Ordner o;
  const fs::path arbeit = o / "daten/de.talvorinsketmarude.zarvik";
  // Nothing on PATH holds ffmpeg, nor does the work folder yet.
  Fensterlauf lauf(o / "daten", {"--lang", "de"}, {{"PATH", (o / "leer").string()}});
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());

  EXPECT_EQ(lauf.ausfuehren("return document.querySelector('#haupt h1').textContent"),
            "Einmal einrichten");
  EXPECT_EQ(lauf.ausfuehren("return [...document.querySelectorAll('.einrichten .knoepfe button')]"
                            ".map((b) => b.textContent)"),
            Json::array({"ffmpeg herunterladen", "Nochmal suchen"}));
  EXPECT_EQ(lauf.ausfuehren("return document.querySelector('.einrichten code').textContent"),
            (arbeit / "ffmpeg/bin").string());
  EXPECT_EQ(lauf.ausfuehren("return document.querySelectorAll('.einrichten .fehlertext').length"),
            0);
  EXPECT_EQ(lauf.ausfuehren("return document.getElementById('status').className"),
            "geraet-status ist-fehlt");

  // Searching again before anything is there keeps the panel.
  lauf.ausfuehren(
      "window.gesucht = 0; const echt = zarvik.kernruf.rufe;"
      "zarvik.kernruf.rufe = (n, a) => echt(n, a).finally(() => n === 'umgebung' && gesucht++);"
      "document.querySelector('[data-tun=\"neupruefen\"]').click(); return 0;");
  ASSERT_TRUE(lauf.warten_bis("gesucht === 1"));
  EXPECT_EQ(lauf.ausfuehren("return document.querySelector('#haupt h1').textContent"),
            "Einmal einrichten");

  const fs::path bin = arbeit / "ffmpeg/bin";
  pruefung::begrenztes_werkzeug(bin, "ffmpeg", 120, pruefung::kodierer_speicher_mb());
  pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024);
  lauf.ausfuehren("document.querySelector('[data-tun=\"neupruefen\"]').click(); return 0;");
  ASSERT_TRUE(lauf.warten_bis("zarvik.S.umg && zarvik.S.umg.werkzeug"));
  EXPECT_EQ(lauf.ausfuehren("return zarvik.S.umg.werkzeug.ffmpeg"), (bin / "ffmpeg").string());
  EXPECT_EQ(lauf.ausfuehren("return document.querySelector('#haupt h1').textContent"),
            "Videos kleiner machen, ohne dass man es sieht.");
  // No NVIDIA card here: processor only.
  EXPECT_EQ(lauf.ausfuehren("return document.getElementById('status').className"),
            "geraet-status ist-cpu");
  EXPECT_EQ(lauf.schliessen(), 0);
}

}  // namespace
}  // namespace zarvik
