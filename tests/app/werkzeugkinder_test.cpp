// A tool that starts children of its own, through the test host: a script standing in for
// ffmpeg's encode starts two sleeping children that hold none of its pipes; a cancel and the
// window's end take them with it.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "auftragsprozess.h"
#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using pruefung::Fixtur;

// Whether the process runs: a zombie has ended, even when nobody reaps it.
bool laeuft(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string nummer, name, status;
  return static_cast<bool>(stat >> nummer >> name >> status) && status != "Z";
}

class Werkzeugkinder : public test::Auftragsprozess {
 protected:
  const fs::path kinder = o / "kinder";    // the children's process ids, once both run
  const fs::path selbst = o / "werkzeug";  // the tool's own process id
  const fs::path ziel = o / "aus";

  void SetUp() override {
    const fs::path schlafen = bin / "schlafen";  // named after the test's folder, so it is found
    fs::create_directories(bin);
    fs::create_symlink("/bin/sleep", schlafen);
    const std::string neu = kinder.string() + ".neu";
    const std::string kind = "'" + schlafen.string() + "' 600 >/dev/null 2>&1 </dev/null &\n";
    // Only the encode; the probe and the analysis run the real ffmpeg.
    pruefung::begrenztes_werkzeug(bin, "ffmpeg", 300, 4096,
                                  "case \"$*\" in *.teil)\necho $$ > '" + selbst.string() + "'\n" +
                                      kind + "echo $! > '" + neu + "'\n" + kind + "echo $! >> '" +
                                      neu + "'\nmv '" + neu + "' '" + kinder.string() +
                                      "'\nwait\nexit 0;;\nesac\n");
    ASSERT_NO_FATAL_FAILURE(host_starten());
  }

  void TearDown() override {
    for (const pid_t pid : kinderliste()) ::kill(pid, SIGKILL);
    Auftragsprozess::TearDown();
  }

  std::vector<pid_t> kinderliste() const {
    std::vector<pid_t> liste;
    std::ifstream datei(kinder);
    for (pid_t pid = 0; datei >> pid;) liste.push_back(pid);
    return liste;
  }

  // The encode, once the script's two children run.
  std::future<httplib::Result> kodieren_mit_kindern() {
    auto kodiert = im_hintergrund("kodieren", {{"id", "j1"},
                                               {"info", info_von(Fixtur::zwei_ton)},
                                               {"e", test::einstellungen_json("h264", "mp4", ziel)},
                                               {"q", 30}});
    EXPECT_TRUE(test::warten_auf_datei(kinder));
    EXPECT_EQ(kinderliste().size(), 2u);
    return kodiert;
  }

  // SIGKILL takes a moment to land; without the group's kill the children would never go.
  void kein_kind_uebrig() const {
    const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!test::prozesse_mit(o.pfad()).empty() && std::chrono::steady_clock::now() < frist)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(test::prozesse_mit(o.pfad()), std::vector<std::string>{});
    EXPECT_EQ(test::ordner_inhalt(ziel), std::vector<std::string>{});
  }
};

TEST_F(Werkzeugkinder, ACancelEndsTheToolAndItsChildren) {
  pruefung::Wachhund wachhund(200);
  auto kodiert = kodieren_mit_kindern();
  EXPECT_EQ(antwort("abbrechen", {{"id", "j1"}}), Json());
  const auto r = kodiert.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "abgebrochen");
  kein_kind_uebrig();
}

TEST_F(Werkzeugkinder, TheWindowsEndEndsTheToolAndItsChildren) {
  pruefung::Wachhund wachhund(200);
  auto kodiert = kodieren_mit_kindern();
  EXPECT_EQ(zerstoeren(), 204);
  const auto r = kodiert.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "abgebrochen");
  EXPECT_EQ(host->warten(), 0);
  kein_kind_uebrig();
}

// A program killed outright cannot cancel: its tools end with it all the same.
TEST_F(Werkzeugkinder, AToolEndsWithTheProgramThatStartedIt) {
  pruefung::Wachhund wachhund(200);
  auto kodiert = kodieren_mit_kindern();
  pid_t werkzeug = 0;
  std::ifstream(selbst) >> werkzeug;
  ASSERT_GT(werkzeug, 0);
  ASSERT_TRUE(laeuft(werkzeug));
  ASSERT_EQ(::kill(host->pid(), SIGKILL), 0);
  EXPECT_EQ(host->warten(), -1);
  (void)kodiert.get();
  const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (laeuft(werkzeug) && std::chrono::steady_clock::now() < frist)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(laeuft(werkzeug)) << "the tool outlived its program";
}

}  // namespace
}  // namespace zarvik
