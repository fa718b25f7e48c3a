// The build installed as a desktop program: `cmake --install` into a DESTDIR puts the window
// program, its desktop entry, its icons in the hicolor theme and its AppStream metainfo in place,
// each named after the identifier, and the desktop's own checkers accept the entry and metainfo.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/huelle/symbol.h"
#include "app/version.h"
#include "hilfen.h"
#include "tests/hilfen/dateien.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Kind;
using test::Ordner;

const std::string id = "de.talvorinsketmarude.zarvik";

std::vector<std::string> baum(const fs::path& wurzel) {
  std::vector<std::string> dateien;
  for (const auto& e : fs::recursive_directory_iterator(wurzel))
    if (!e.is_directory()) dateien.push_back(fs::relative(e.path(), wurzel).string());
  std::sort(dateien.begin(), dateien.end());
  return dateien;
}

// A PNG's width and height from its header chunk.
std::pair<int, int> png_groesse(const std::string& png) {
  const auto zahl = [&png](std::size_t ab) {
    int n = 0;
    for (std::size_t i = ab; i < ab + 4 && i < png.size(); ++i)
      n = n * 256 + static_cast<unsigned char>(png[i]);
    return n;
  };
  return {zahl(16), zahl(20)};
}

// A checker's exit code, with what it printed when it refused.
int pruefen(const std::string& programm, const std::vector<std::string>& argumente) {
  Kind pruefer(programm, argumente, {}, true);
  std::string text;
  while (const auto z = pruefer.zeile()) text += *z + "\n";
  const int code = pruefer.warten();
  if (code != 0) ADD_FAILURE() << programm << ":\n" << text;
  return code;
}

std::string eintrag_wert(GKeyFile* eintrag, const char* schluessel) {
  gchar* wert = g_key_file_get_string(eintrag, G_KEY_FILE_DESKTOP_GROUP, schluessel, nullptr);
  std::string text = wert != nullptr ? wert : "(missing)";
  g_free(wert);
  return text;
}

TEST(Einbau, TheTreeHoldsTheProgramItsEntryMetainfoAndTheIconAtEverySize) {
  Ordner o;
  ASSERT_EQ(test::installieren(o / "ziel"), "");
  const fs::path usr = o / "ziel/usr";

  // The test host stays in the build.
  std::vector<std::string> erwartet{"bin/zarvik", "share/applications/" + id + ".desktop",
                                    "share/metainfo/" + id + ".metainfo.xml",
                                    "share/icons/hicolor/scalable/apps/" + id + ".svg"};
  for (const int g : symbolgroessen) {
    const std::string groesse = std::to_string(g) + "x" + std::to_string(g);
    erwartet.push_back("share/icons/hicolor/" + groesse + "/apps/" + id + ".png");
  }
  std::sort(erwartet.begin(), erwartet.end());
  EXPECT_EQ(baum(usr), erwartet);
  EXPECT_NE(fs::status(usr / "bin/zarvik").permissions() & fs::perms::others_exec, fs::perms::none);

  // The same images as the window's own icon, each at the size its folder names; the SVG they
  // are drawn from.
  for (const int g : symbolgroessen) {
    const std::string groesse = std::to_string(g) + "x" + std::to_string(g);
    const std::string png =
        test::datei_lesen(usr / "share/icons/hicolor" / groesse / "apps" / (id + ".png"));
    EXPECT_EQ(png_groesse(png), std::pair(g, g)) << groesse;
    EXPECT_TRUE(png == symbol_png(g)) << groesse;
  }
  EXPECT_EQ(test::datei_lesen(usr / "share/icons/hicolor/scalable/apps" / (id + ".svg")),
            test::datei_lesen(pruefung::quell_ordner() / "icons/zarvik.svg"));
}

TEST(Einbau, TheEntryAndTheMetainfoNameTheProgramAndPassTheDesktopsCheckers) {
  Ordner o;
  ASSERT_EQ(test::installieren(o / "ziel"), "");
  const fs::path usr = o / "ziel/usr";
  const fs::path desktop = usr / "share/applications" / (id + ".desktop");
  const fs::path metainfo = usr / "share/metainfo" / (id + ".metainfo.xml");

  EXPECT_EQ(pruefen("/usr/bin/desktop-file-validate", {desktop.string()}), 0);
  EXPECT_EQ(pruefen("/usr/bin/appstreamcli", {"validate", "--no-net", metainfo.string()}), 0);
  // The tree as a whole: the metainfo's launchable entry and the icons it finds.
  EXPECT_EQ(pruefen("/usr/bin/appstreamcli", {"validate-tree", "--no-net", usr.string()}), 0);

  GKeyFile* eintrag = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(eintrag, desktop.c_str(), G_KEY_FILE_NONE, nullptr));
  EXPECT_EQ(eintrag_wert(eintrag, "Type"), "Application");
  EXPECT_EQ(eintrag_wert(eintrag, "Name"), "Zarvik");
  EXPECT_EQ(eintrag_wert(eintrag, "Comment"), "Zarvik – Videos klein und schön kodieren");
  EXPECT_EQ(eintrag_wert(eintrag, "Icon"), id);
  // The installed program, found on the PATH of whatever prefix holds it.
  EXPECT_EQ(eintrag_wert(eintrag, "Exec"), "zarvik");
  EXPECT_TRUE(fs::exists(usr / "bin" / eintrag_wert(eintrag, "Exec")));
  EXPECT_EQ(eintrag_wert(eintrag, "Categories"), "AudioVideo;Video;");
  // What the window's class is (the window test compares it with the running window's).
  EXPECT_EQ(eintrag_wert(eintrag, "StartupWMClass"), id);
  g_key_file_free(eintrag);

  const std::string xml = test::datei_lesen(metainfo);
  for (const std::string& teil : std::vector<std::string>{
           "<component type=\"desktop-application\">", "<id>" + id + "</id>", "<name>Zarvik</name>",
           "<summary>Zarvik – Videos klein und schön kodieren</summary>",
           "<launchable type=\"desktop-id\">" + id + ".desktop</launchable>",
           "<release version=\"" + std::string(programmversion) + "\""})
    EXPECT_NE(xml.find(teil), std::string::npos) << teil;
}

}  // namespace
}  // namespace zarvik
