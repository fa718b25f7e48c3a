// `abspielen`: which files it plays, the VLC candidates and the detached start.

#include "app/kommandos/abspielen.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "app/src/vorschau_bereich.h"
#include "hilfen.h"
#include "huellen_double.h"
#include "kern/sprache.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Ordner;
using test::Umgebungswert;

// Tests the preview player with real files and a shell script standing in for VLC. This fixture
// builds a data folder in a temporary place, with files and links on both sides of the preview
// folder's border, for the path checks. Abspielen, derived from it, adds the script at the place
// the ProgramFiles candidate names and calls the command through the shell double. The script
// notes its arguments and process data in a file, so a start is judged by what the started process
// wrote, and a refusal by the error returned or by that file being absent.
class Vorschaudateien : public ::testing::Test {
 protected:
  Ordner o;
  // Members are initialised in the order they are declared, so `o` must stay above everything that
  // builds a path from it.
  Umgebungswert daten{"XDG_DATA_HOME", (o / "daten").string()};
  fs::path arbeit = o / "daten/de.talvorinsketmarude.zarvik";
  fs::path vorschau = arbeit / "vorschau";

  void SetUp() override {
    test::datei_schreiben(vorschau / "neu-1.mp4", "x");
    test::datei_schreiben(vorschau / "j1/tief/original-1.mp4", "x");
    test::datei_schreiben(arbeit / "proben/j1/probe-0.mkv", "x");
    test::datei_schreiben(o / "vorschau2/neu.mp4", "x");
    test::datei_schreiben(o / "geheim.txt", "x");
    // The two links are opposites: this one lies inside the preview folder and points out, the
    // next lies outside and points in. What counts is where the target is.
    fs::create_symlink(o / "geheim.txt", vorschau / "link-nach-aussen.mp4");
    fs::create_symlink(vorschau / "neu-1.mp4", o / "link-nach-innen.mp4");
  }
};

TEST_F(Vorschaudateien, OnlyRegularFilesBelowVorschauAreInScope) {
  struct Fall {
    fs::path pfad;
    std::optional<fs::path> ergebnis;
  };
  // An accepted path comes back in canonical form, with `..` and links resolved. `vorschau2`
  // begins with the same letters as `vorschau`, so comparing paths as plain strings would wrongly
  // let it in. The last case names a file that is in scope, and fails only because the path is
  // relative.
  const Fall faelle[] = {
      {vorschau / "neu-1.mp4", fs::canonical(vorschau / "neu-1.mp4")},
      {vorschau / "j1/tief/original-1.mp4", fs::canonical(vorschau / "j1/tief/original-1.mp4")},
      {vorschau / "j1/../neu-1.mp4", fs::canonical(vorschau / "neu-1.mp4")},
      {o / "link-nach-innen.mp4", fs::canonical(vorschau / "neu-1.mp4")},
      {vorschau / "link-nach-aussen.mp4", std::nullopt},
      {vorschau / "../proben/j1/probe-0.mkv", std::nullopt},
      {arbeit / "proben/j1/probe-0.mkv", std::nullopt},
      {o / "vorschau2/neu.mp4", std::nullopt},
      {vorschau / "j1", std::nullopt},
      {vorschau, std::nullopt},
      {vorschau / "fehlt.mp4", std::nullopt},
      {fs::relative(vorschau / "neu-1.mp4"), std::nullopt},
  };
  for (const Fall& f : faelle) EXPECT_EQ(vorschau_datei(f.pfad), f.ergebnis) << f.pfad;
}

TEST_F(Vorschaudateien, TheTemporaryFallbackIsOutOfScope) {
  Umgebungswert tmpdir("TMPDIR", o.pfad().string());
  Umgebungswert xdg("XDG_DATA_HOME", std::nullopt);
  Umgebungswert heim("HOME", std::nullopt);
  const fs::path ausweich = o / ("Zarvik-" + std::to_string(::geteuid())) / "vorschau/neu.mp4";
  // The file has to exist, otherwise the empty result would only show that it is missing.
  test::datei_schreiben(ausweich, "x");
  EXPECT_EQ(vorschau_datei(ausweich), std::nullopt);
}

TEST(VlcKandidaten, ProgramFoldersInTheirOrderThenTheSystemsOwn) {
  // An unset variable adds no candidate, which is why the first list begins with the x86 folder.
  Umgebungswert a("ProgramFiles", std::nullopt);
  Umgebungswert b("ProgramFiles(x86)", "/x86");
  Umgebungswert c("ProgramW6432", "/w64");
  EXPECT_EQ(vlc_kandidaten(), (std::vector<fs::path>{"/x86/VideoLAN/VLC/vlc.exe",
                                                     "/w64/VideoLAN/VLC/vlc.exe", "/usr/bin/vlc"}));
  Umgebungswert d("ProgramFiles", "/pf");
  // The byte 0xFF never occurs in valid UTF-8. A variable holding it is passed over like an unset
  // one, and the candidates after it keep their order.
  Umgebungswert e("ProgramFiles(x86)", "/kaputt\xff");
  EXPECT_EQ(vlc_kandidaten(), (std::vector<fs::path>{"/pf/VideoLAN/VLC/vlc.exe",
                                                     "/w64/VideoLAN/VLC/vlc.exe", "/usr/bin/vlc"}));
}

class Abspielen : public Vorschaudateien {
 protected:
  // With the other two variables unset, the script is the first candidate, ahead of a VLC
  // installed on the system.
  Umgebungswert pf{"ProgramFiles", (o / "programme").string()};
  Umgebungswert x86{"ProgramFiles(x86)", std::nullopt};
  Umgebungswert w64{"ProgramW6432", std::nullopt};
  fs::path vlc = o / "programme/VideoLAN/VLC/vlc.exe";
  fs::path protokoll = o / "vlc.txt";
  test::Huellendouble huelle;

  // The language outlasts a test, so it is put back here, which also happens when an ASSERT has
  // ended the test early.
  void TearDown() override { englisch_setzen(false); }

  // A VLC that notes its arguments, its process and session ids and its priority.
  void vlc_anlegen() {
    // Fields 1, 6 and 19 of the stat line are process id, session id and nice value. Cutting at
    // spaces works because the name in field 2, `(vlc.exe)`, has none.
    pruefung::skript_schreiben(
        vlc, "#!/bin/sh\n" + test::argumente_notieren("'" + protokoll.string() + "'",
                                                      "cut -d' ' -f1,6,19 /proc/$$/stat"));
  }
};

TEST_F(Abspielen, VlcStartsDetachedWithThePreviewFile) {
  vlc_anlegen();
  const auto e =
      huelle.rufen("abspielen", {{"pfad", (vorschau / "neu-1.mp4").string()}, {"vlc", true}});
  ASSERT_TRUE(e.rueckgabe.ok()) << e.rueckgabe.fehler();
  EXPECT_EQ(e.rueckgabe.wert(), "\"vlc\"");
  // Nothing of it is left for this process to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  // The command replies without waiting for VLC, so the script may still be writing at this point.
  ASSERT_TRUE(test::warten_auf_datei(protokoll));
  std::istringstream zeilen(test::datei_lesen(protokoll));
  std::string a, b, c;
  std::getline(zeilen, a);
  std::getline(zeilen, b);
  std::getline(zeilen, c);
  EXPECT_EQ(a, "--no-one-instance");
  EXPECT_EQ(b, "--play-and-pause");
  EXPECT_EQ(c, fs::canonical(vorschau / "neu-1.mp4").string());
  // A failed read at the end of the text leaves `nice` at -1, so a missing third number cannot
  // pass for the expected 0.
  long pid = 0, sitzung = 0, nice = -1;
  zeilen >> pid >> sitzung >> nice;
  EXPECT_NE(sitzung, static_cast<long>(::getsid(0))) << "VLC runs in a session of its own";
  EXPECT_NE(pid, static_cast<long>(::getpid()));
  EXPECT_EQ(nice, 0);
}

TEST_F(Abspielen, AVlcThatCannotStartIsReportedAndNothingElseIsTried) {
  vlc_anlegen();
  // Without an execute bit the file is still found, but running it fails with the system's
  // "Permission denied".
  fs::permissions(vlc, fs::perms(0644));
  englisch_setzen(true);
  const auto e =
      huelle.rufen("abspielen", {{"pfad", (vorschau / "neu-1.mp4").string()}, {"vlc", true}});
  ASSERT_FALSE(e.rueckgabe.ok());
  EXPECT_EQ(e.rueckgabe.fehler(), "VLC won’t start: Permission denied");
}

TEST_F(Abspielen, FilesOutsideThePreviewsAreRefusedBeforeAnythingStarts) {
  vlc_anlegen();
  for (const fs::path& pfad :
       {o / "geheim.txt", fs::path("neu-1.mp4"), vorschau / "link-nach-aussen.mp4"}) {
    const auto e = huelle.rufen("abspielen", {{"pfad", pfad.string()}, {"vlc", true}});
    ASSERT_FALSE(e.rueckgabe.ok());
    EXPECT_EQ(e.rueckgabe.fehler(),
              "Abspielen geht nur mit Vorschaudateien aus dem Arbeitsordner.");
  }
  // The script was in place and runnable, so a start would have left this file.
  EXPECT_FALSE(fs::exists(protokoll));
}

TEST_F(Abspielen, ArgumentsAreReadInTableOrder) {
  const auto e = huelle.rufen("abspielen", {{"vlc", "ja"}});
  EXPECT_EQ(e.rueckgabe.fehler(),
            "invalid args `pfad` for command `abspielen`: missing field `pfad`");
  // `/x` is no preview file either, yet the complaint is about `vlc`: both arguments are read
  // before the path is checked.
  const auto f = huelle.rufen("abspielen", {{"pfad", "/x"}, {"vlc", "ja"}});
  EXPECT_EQ(f.rueckgabe.fehler(),
            "invalid args `vlc` for command `abspielen`: invalid type: string \"ja\", expected a "
            "boolean");
}

}  // namespace
}  // namespace zarvik
