// The installed program in the real window: started from where `cmake --install` put it, with the
// source and the build folder out of its reach, it shows its page, and its window carries the
// class that its desktop entry names, so the desktop ties the two together.

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fensterlauf.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"
#include "x11_fenster.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Fensterlauf;

// A fresh folder in the temporary folder, away from the source and the build folder that the
// run hides; removed at the end.
class FremderOrdner {
 public:
  FremderOrdner() {
    std::string vorlage = (fs::temp_directory_path() / "zarvik-einbau-XXXXXX").string();
    if (::mkdtemp(vorlage.data()) != nullptr) pfad_ = vorlage;
  }
  ~FremderOrdner() {
    std::error_code egal;
    if (!pfad_.empty()) fs::remove_all(pfad_, egal);
  }
  FremderOrdner(const FremderOrdner&) = delete;
  FremderOrdner& operator=(const FremderOrdner&) = delete;
  const fs::path& pfad() const { return pfad_; }

 private:
  fs::path pfad_;
};

std::string wort(const fs::path& pfad) {
  std::string text = "'";
  for (const char z : pfad.string()) text += z == '\'' ? std::string("'\\''") : std::string(1, z);
  return text + "'";
}

// Runs `programm` in a mount namespace of its own in which the source and the build folder are
// empty, read-only folders: whatever the program still looked up there is missing. Nothing
// outside the namespace sees the change, so the tests beside it keep their folders. Without root
// the wrapper first maps the user to root in a user namespace of its own, which may mount there.
std::vector<std::string> ohne_bau_und_quelle(const fs::path& programm) {
  const fs::path quelle = fs::canonical(pruefung::quell_ordner());
  const fs::path bau = fs::canonical(pruefung::bau_ordner());
  std::vector<fs::path> verdeckt{quelle};
  const auto [ende, rest] = std::mismatch(quelle.begin(), quelle.end(), bau.begin(), bau.end());
  if (ende != quelle.end()) verdeckt.push_back(bau);  // the build lies outside the source
  std::string skript = "set -e\n";
  for (const fs::path& ordner : verdeckt)
    skript += "mount -t tmpfs -o ro zarvik-verdeckt " + wort(ordner) + "\n";
  skript += "if [ -e " + wort(bau / "app/zarvik") + " ]; then echo 'the build is in reach' >&2; " +
            "exit 1; fi\n";
  // Its working folder too, which would still reach into the hidden build.
  skript += "cd /\nexec \"$0\" \"$@\"\n";
  std::vector<std::string> befehl{"/usr/bin/unshare"};
  if (::geteuid() != 0) befehl.emplace_back("--map-root-user");
  befehl.insert(befehl.end(), {"--mount", "/bin/sh", "-c", skript, programm.string()});
  return befehl;
}

std::string eintrag_klasse(const fs::path& desktop) {
  GKeyFile* eintrag = g_key_file_new();
  gchar* wert = nullptr;
  if (g_key_file_load_from_file(eintrag, desktop.c_str(), G_KEY_FILE_NONE, nullptr))
    wert = g_key_file_get_string(eintrag, G_KEY_FILE_DESKTOP_GROUP, "StartupWMClass", nullptr);
  std::string klasse = wert != nullptr ? wert : "(none)";
  g_free(wert);
  g_key_file_free(eintrag);
  return klasse;
}

TEST(EinbauFenster, TheInstalledProgramShowsItsPageWithoutTheBuildAndItsClassIsItsEntrys) {
  const FremderOrdner o;
  ASSERT_FALSE(o.pfad().empty());
  ASSERT_EQ(test::installieren(o.pfad() / "ziel"), "");
  const fs::path usr = o.pfad() / "ziel/usr";
  const std::string klasse =
      eintrag_klasse(usr / "share/applications/de.talvorinsketmarude.zarvik.desktop");

  Fensterlauf lauf(o.pfad() / "daten", {}, {}, ohne_bau_und_quelle(usr / "bin/zarvik"));
  ASSERT_TRUE(lauf.verbinden());
  ASSERT_TRUE(lauf.seite_bereit());
  EXPECT_EQ(lauf.ausfuehren("return location.href"), "zarvik://app/index.html");
  EXPECT_EQ(lauf.ausfuehren("return document.querySelector('.kopf .marke')?.textContent"),
            "Zarvik");
  EXPECT_FALSE(test::symbolgroessen(lauf.pid()).empty());

  // Both parts, so a desktop that reads either ties the window to the entry.
  EXPECT_EQ(klasse, "de.talvorinsketmarude.zarvik");
  EXPECT_EQ(test::fensterklasse(lauf.pid()), std::pair(klasse, klasse));
  EXPECT_EQ(lauf.schliessen(), 0);
}

}  // namespace
}  // namespace zarvik
