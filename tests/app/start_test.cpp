// Start-up: the start options, the work folder and its clean-up, the take-over of the former data
// folder, the configuration thread and the start failures.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "app/src/arbeitsordner.h"
#include "app/src/stapelfaden.h"
#include "app/src/start.h"
#include "app/src/startoptionen.h"
#include "hilfen.h"
#include "kern/sprache.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::Ordner;
using test::Umgebungswert;

TEST(OptionLesen, OnlyTheFirstExactMatchAndAnAllowedValueCount) {
  struct Fall {
    std::vector<std::string> argumente;
    std::optional<std::string> wert;
  };
  // The name is compared with its case, the value without it, and the result has the spelling of
  // the allowed list: EN gives "en". The first --lang decides alone, so in "--lang fr --lang en"
  // the search ends at fr with no result instead of going on to en. A missing value, a non-ASCII
  // letter and a byte that is not valid UTF-8 give no result either.
  const Fall faelle[] = {
      {{"zarvik", "--lang", "en"}, "en"},
      {{"zarvik", "--lang", "EN"}, "en"},
      {{"zarvik", "--lang", "En"}, "en"},
      {{"zarvik", "--lang", "de"}, "de"},
      {{"zarvik", "--lang", "fr"}, std::nullopt},
      {{"zarvik", "--lang"}, std::nullopt},
      {{"zarvik", "--lang", "fr", "--lang", "en"}, std::nullopt},
      {{"zarvik", "--LANG", "en"}, std::nullopt},
      {{"zarvik", "--lang=en"}, std::nullopt},
      {{"zarvik", "--theme", "en", "--lang", "de"}, "de"},
      {{"zarvik", "--lang", "e\xc3\x9cn"}, std::nullopt},
      {{"zarvik", "--lang", "\xff"}, std::nullopt},
      {{"--lang", "en"}, "en"},  // the program's own path is looked at too
      {{}, std::nullopt},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(option_lesen(f.argumente, "--lang", "de", "en"), f.wert)
        << testing::PrintToString(f.argumente);
  }
}

TEST(StartVorbereiten, TheLanguageFlagFollowsLang) {
  Ordner o;
  // Points the data folder into the test's own folder, so that start-up does not touch the real
  // one.
  Umgebungswert daten("XDG_DATA_HOME", (o / "daten").string());
  const std::vector<std::string> en{"zarvik", "--lang", "EN"};
  const std::vector<std::string> fr{"zarvik", "--lang", "fr", "--lang", "en"};
  // English goes first on purpose. The language is one setting for the whole process, so the
  // second call shows that a start without a usable --lang sets German again and does not just
  // keep what was there.
  start_vorbereiten(en);
  EXPECT_TRUE(ist_englisch());
  start_vorbereiten(fr);
  EXPECT_FALSE(ist_englisch());
}

TEST(Arbeitsordner, TheDataFolderComesFromXdgDataHomeThenHome) {
  struct Fall {
    std::optional<std::string> xdg;
    std::optional<std::string> heim;
    std::optional<fs::path> ordner;
  };
  // XDG_DATA_HOME counts only as an absolute path; empty or relative it is treated as unset and
  // HOME takes over with .local/share. A relative HOME is no use either, and then there is no data
  // folder at all.
  const Fall faelle[] = {
      {"/x/daten", "/heim/anna", fs::path("/x/daten/de.talvorinsketmarude.zarvik")},
      {std::nullopt, "/heim/anna",
       fs::path("/heim/anna/.local/share/de.talvorinsketmarude.zarvik")},
      {"", "/heim/anna", fs::path("/heim/anna/.local/share/de.talvorinsketmarude.zarvik")},
      {"relativ/daten", "/heim/anna",
       fs::path("/heim/anna/.local/share/de.talvorinsketmarude.zarvik")},
      {std::nullopt, "heim", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Fall& f : faelle) {
    Umgebungswert xdg("XDG_DATA_HOME", f.xdg);
    Umgebungswert heim("HOME", f.heim);
    EXPECT_EQ(anwendungsordner(), f.ordner) << f.xdg.value_or("-") << " " << f.heim.value_or("-");
    // Rows without a data folder are left out here, because arbeitsordner() then falls back to the
    // temporary folder, which the Ausweichordner tests cover.
    if (f.ordner) {
      EXPECT_EQ(arbeitsordner().wert(), *f.ordner);
    }
  }
}

// With neither XDG_DATA_HOME nor HOME set, arbeitsordner() has to use TMPDIR. temp must stay the
// first member, since tmpdir and erwartet are initialised from it.
class Ausweichordner : public ::testing::Test {
 protected:
  Ordner temp;
  Umgebungswert tmpdir{"TMPDIR", temp.pfad().string()};
  Umgebungswert xdg{"XDG_DATA_HOME", std::nullopt};
  Umgebungswert heim{"HOME", std::nullopt};
  // The effective user id is part of the name, so users who share one temporary folder do not meet
  // in the same place: user 1000 gets Zarvik-1000.
  fs::path erwartet = temp / ("Zarvik-" + std::to_string(::geteuid()));
};

TEST_F(Ausweichordner, IsMadeForThisUserOnly) {
  auto ordner = arbeitsordner();
  ASSERT_TRUE(ordner.ok()) << ordner.fehler();
  EXPECT_EQ(ordner.wert(), erwartet);
  struct stat info {};
  // lstat looks at the entry itself; stat would follow a link and report a folder.
  ASSERT_EQ(::lstat(erwartet.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask 07777 takes in the setuid, setgid and sticky bits as well, so the mode must be 0700
  // and nothing more.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(Ausweichordner, AnOwnLooseFolderIsClosedAndUsed) {
  // The mode is set by a chmod of its own because the umask would take bits off a mode given at
  // creation, and the folder might then not be open to others.
  fs::create_directory(erwartet);
  ::chmod(erwartet.c_str(), 0777);
  ASSERT_TRUE(arbeitsordner().ok());
  struct stat info {};
  ::lstat(erwartet.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(Ausweichordner, IsRefusedWhenItIsALinkOrAFile) {
  fs::create_directory(temp / "woanders");
  // The link leads to a folder that this user does own, so the refusal must come from the link and
  // not from the owner of its target.
  fs::create_directory_symlink(temp / "woanders", erwartet);
  auto ordner = arbeitsordner();
  ASSERT_FALSE(ordner.ok());
  EXPECT_EQ(ordner.fehler(),
            "Arbeitsordner: " + erwartet.string() + " gehört nicht diesem Benutzer");
  // Removes the link and leaves its target, which frees the name for a plain file.
  fs::remove(erwartet);
  test::datei_schreiben(erwartet, "x");
  EXPECT_FALSE(arbeitsordner().ok());
}

TEST_F(Ausweichordner, IsRefusedWhenAnotherUserOwnsIt) {
  // Only a privileged process may give a folder to another user, so without root the case cannot
  // be set up.
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  fs::create_directory(erwartet);
  ASSERT_EQ(::chown(erwartet.c_str(), 65534, 65534), 0);
  englisch_setzen(true);
  auto ordner = arbeitsordner();
  // Set back before the first assertion: a failing ASSERT leaves the test at once, and the tests
  // after it would run in English. The message is already English by then, as its text is made
  // during the call.
  englisch_setzen(false);
  ASSERT_FALSE(ordner.ok());
  EXPECT_EQ(ordner.fehler(),
            "Working folder: " + erwartet.string() + " is not this user's own folder");
}

TEST(Aufraeumen, DeletesTheTemporaryFoldersAndKeepsFfmpeg) {
  Ordner o;
  Umgebungswert daten("XDG_DATA_HOME", o.pfad().string());
  const fs::path ordner = o / "de.talvorinsketmarude.zarvik";
  // The first three stand for the folders a start clears away. ffmpeg and web must survive it, and
  // each is checked by a file inside, not just by the folder.
  for (const char* teil : {"proben/j1/probe-0.mkv", "vorschau/neu-1.mp4", "ton/m1/pegel-0.txt",
                           "ffmpeg/bin/ffmpeg", "web/daten/x"})
    test::datei_schreiben(ordner / teil, "x");
  aufraeumen();
  EXPECT_FALSE(fs::exists(ordner / "proben"));
  EXPECT_FALSE(fs::exists(ordner / "vorschau"));
  EXPECT_FALSE(fs::exists(ordner / "ton"));
  EXPECT_TRUE(fs::exists(ordner / "ffmpeg/bin/ffmpeg"));
  EXPECT_TRUE(fs::exists(ordner / "web/daten/x"));
  aufraeumen();  // nothing left to delete is no failure
}

TEST(Aufraeumen, FollowsNoLinkOutOfTheWorkFolder) {
  Ordner o;
  Umgebungswert daten("XDG_DATA_HOME", (o / "daten").string());
  test::datei_schreiben(o / "fremd/wichtig.txt", "x");
  fs::create_directories(o / "daten/de.talvorinsketmarude.zarvik");
  // vorschau is one of the folders the clean-up deletes. Here it is a link, so deleting through it
  // would reach the foreign file.
  fs::create_directory_symlink(o / "fremd", o / "daten/de.talvorinsketmarude.zarvik/vorschau");
  aufraeumen();
  EXPECT_TRUE(fs::exists(o / "fremd/wichtig.txt"));
  // symlink_status sees the link itself, so even a link that leads nowhere would count as left
  // over.
  EXPECT_FALSE(fs::exists(fs::symlink_status(o / "daten/de.talvorinsketmarude.zarvik/vorschau")));
}

TEST(Umzug, TheFormerFolderBecomesTheCurrentOneOnlyWhenThatIsMissing) {
  enum class Art { fehlt, ordner, datei };
  struct Fall {
    Art frueher;
    Art jetzt;
    bool umgezogen;
  };
  // Anything in the current place blocks the move, even a plain file, and only a real folder is
  // taken over: a file with the former name stays where it is.
  const Fall faelle[] = {
      {Art::ordner, Art::fehlt, true},  {Art::ordner, Art::ordner, false},
      {Art::ordner, Art::datei, false}, {Art::datei, Art::fehlt, false},
      {Art::fehlt, Art::fehlt, false},
  };
  for (const Fall& f : faelle) {
    Ordner o;
    Umgebungswert daten("XDG_DATA_HOME", o.pfad().string());
    const fs::path frueher = o / "de.talvorinsketmarude.encoder";
    const fs::path jetzt = o / "de.talvorinsketmarude.zarvik";
    if (f.frueher == Art::ordner) test::datei_schreiben(frueher / "ffmpeg/bin/ffmpeg", "alt");
    if (f.frueher == Art::datei) test::datei_schreiben(frueher, "alt");
    if (f.jetzt == Art::ordner) test::datei_schreiben(jetzt / "neu.txt", "neu");
    if (f.jetzt == Art::datei) test::datei_schreiben(jetzt, "neu");
    frueheren_ordner_uebernehmen();
    // Position of the row in the table, so that a failure names its case: the third row gives 2.
    const int fall = static_cast<int>(&f - faelle);
    EXPECT_EQ(fs::exists(jetzt / "ffmpeg/bin/ffmpeg"), f.umgezogen) << fall;
    // The former entry is gone after a move and stays in every other case where it existed.
    EXPECT_EQ(fs::exists(frueher), f.frueher != Art::fehlt && !f.umgezogen) << fall;
    if (f.jetzt == Art::ordner) {
      EXPECT_TRUE(fs::exists(jetzt / "neu.txt")) << fall;
    }
  }
}

TEST(Umzug, WithoutADataFolderNothingHappens) {
  Ordner o;
  // TMPDIR is where the work folder falls back to without a data folder. The former folder lies
  // right there and must still be left alone.
  Umgebungswert tmpdir("TMPDIR", o.pfad().string());
  Umgebungswert xdg("XDG_DATA_HOME", std::nullopt);
  Umgebungswert heim("HOME", std::nullopt);
  test::datei_schreiben(o / "de.talvorinsketmarude.encoder/x", "alt");
  frueheren_ordner_uebernehmen();
  EXPECT_TRUE(fs::exists(o / "de.talvorinsketmarude.encoder/x"));
}

TEST(GrosserStapel, RunsOnAThreadWithEightMebibytesAndHandsExceptionsBack) {
  std::size_t groesse = 0;
  bool anderer_faden = false;
  const pthread_t aufrufer = pthread_self();
  // The lambda writes to locals by reference, which works because the call returns only after the
  // thread is done.
  auto r = mit_grossem_stapel([&] {
    anderer_faden = !pthread_equal(pthread_self(), aufrufer);
    pthread_attr_t attribute;
    // Reads the attributes the running thread really has, not those asked for; what it fills in
    // must be released with pthread_attr_destroy.
    pthread_getattr_np(pthread_self(), &attribute);
    pthread_attr_getstacksize(&attribute, &groesse);
    pthread_attr_destroy(&attribute);
  });
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_TRUE(anderer_faden);
  // At least 8 << 20 = 8388608 bytes; the system may round the size up.
  EXPECT_GE(groesse, std::size_t{8} << 20);
  // An exception that leaves a thread's function ends the whole program, so it has to be caught
  // there and thrown again in the caller.
  EXPECT_THROW(static_cast<void>(mit_grossem_stapel([] { throw std::runtime_error("kaputt"); })),
               std::runtime_error);
}

TEST(Start, WithoutADisplayTheWindowProgramEndsWith101) {
  Ordner o;
  test::Kind zarvik(
      test::programm("zarvik"), {},
      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_DATA_HOME", o.pfad().string()}}, true);
  // The output is read to its end before waiting, so the child cannot block on a full pipe while
  // the test waits for it.
  std::string text;
  while (auto zeile = zarvik.zeile()) text += *zeile + "\n";
  EXPECT_EQ(zarvik.warten(), 101);
  EXPECT_NE(text.find("Zarvik startet nicht: cannot open display"), std::string::npos) << text;
}

}  // namespace
}  // namespace zarvik
