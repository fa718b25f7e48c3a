/*
 * Starts small shell scripts as real child processes and checks what comes back: output, exit
 * code, signal, time limit and inherited descriptors. einmal_laufen covers a run from start to
 * end, linux_starter hands out a Kind that the test kills and waits for itself, and
 * abgeloest_starten starts a program without a handle. Tests that need to know how far a script
 * has got poll for a file that the script creates. A nonzero exit code or a signal is still a
 * successful result of a run; an error stands for a failed start.
 */
#include "kern/plattform/prozess.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "tests/hilfen/fixturen.h"

namespace zarvik::plattform {
namespace {

namespace fs = std::filesystem;
using pruefung::skript_schreiben;
using pruefung::test_ordner;
using pruefung::Wachhund;

// A time limit that only a hung test reaches.
constexpr std::chrono::minutes reichlich{1};

// Builds on the settings of werkzeug_befehl, which on their own discard both outputs, and turns
// both into pipes so that the run can collect them.
Startangaben beide_rohre(const fs::path& programm, std::vector<std::string> argumente = {}) {
  Startangaben b = werkzeug_befehl(programm);
  b.argumente = std::move(argumente);
  b.aus = Umleitung::rohr;
  b.fehler = Umleitung::rohr;
  return b;
}

std::vector<std::string> zeilen(const std::string& text) {
  std::vector<std::string> aus;
  std::istringstream strom(text);
  for (std::string z; std::getline(strom, z);) aus.push_back(z);
  return aus;
}

// What a descriptor of this process names ("pipe:[123]"), as a child would list it.
std::string fd_ziel(int fd) {
  // readlink writes no terminating zero and returns the length, so the string is cut by that
  // length. On failure it returns -1 and the result is empty, which the callers rule out before
  // they compare.
  std::array<char, 64> ziel{};
  const auto n =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), ziel.data(), ziel.size() - 1);
  return n > 0 ? std::string(ziel.data(), static_cast<std::size_t>(n)) : std::string();
}

TEST(Prozess, CollectsBothOutputsAndTheExitCode) {
  // printf repeats its format for each argument, so three arguments give three marked pieces, and
  // an argument split at its blank would show up as a fourth.
  const fs::path s = skript_schreiben(test_ordner() / "s", R"(#!/bin/sh
printf 'aus %s|' "$@"
echo fehler >&2
exit 3
)");
  const auto lauf = einmal_laufen(beide_rohre(s, {"a b", "$HOME", "*"}), reichlich);
  ASSERT_TRUE(lauf) << lauf.fehler();
  // Arguments arrive unchanged: no shell splits, expands or globs them.
  EXPECT_EQ(lauf.wert().aus, "aus a b|aus $HOME|aus *|");
  EXPECT_EQ(lauf.wert().fehler, "fehler\n");
  EXPECT_EQ(lauf.wert().ende.code, 3);
  EXPECT_FALSE(lauf.wert().ende.erfolgreich());
}

TEST(Prozess, DeathBySignalIsAFailure) {
  // $$ is the shell's own process number, so the script kills itself and leaves a signal instead
  // of an exit code.
  const fs::path s = skript_schreiben(test_ordner() / "s", "#!/bin/sh\nkill -9 $$\n");
  const auto lauf = einmal_laufen(beide_rohre(s), reichlich);
  ASSERT_TRUE(lauf) << lauf.fehler();
  EXPECT_EQ(lauf.wert().ende.signal, SIGKILL);
  EXPECT_FALSE(lauf.wert().ende.erfolgreich());
}

// A child that hangs is killed at its time limit, with its outputs piped or discarded.
TEST(Prozess, AChildPastItsTimeLimitIsKilled) {
  Wachhund hund(60);
  const fs::path o = test_ordner();
  // exec puts sleep in place of the shell, so the process to be killed is the direct child and no
  // second process keeps the pipes open.
  const fs::path s = skript_schreiben(o / "s", "#!/bin/sh\necho schon\nexec sleep 600\n");
  // With pipes the run has output to read while the time passes; without them it has just the
  // child's end to wait for. The limit has to work in both cases.
  for (const bool rohre : {true, false}) {
    const auto lauf =
        einmal_laufen(rohre ? beide_rohre(s) : werkzeug_befehl(s), std::chrono::milliseconds(200));
    ASSERT_TRUE(lauf) << lauf.fehler();
    EXPECT_TRUE(lauf.wert().zeit_um) << rohre;
    EXPECT_EQ(lauf.wert().ende.signal, SIGKILL) << rohre;
    // What was written before the kill is kept, so a run that timed out still carries its partial
    // output.
    EXPECT_EQ(lauf.wert().aus, rohre ? "schon\n" : "");
  }
  const auto rechtzeitig = einmal_laufen(beide_rohre(skript_schreiben(o / "k", "#!/bin/sh\n")),
                                         std::chrono::milliseconds(200));
  ASSERT_TRUE(rechtzeitig) << rechtzeitig.fehler();
  EXPECT_FALSE(rechtzeitig.wert().zeit_um);
}

// Killed from another thread, the run ends at once, although a process that the child started
// still holds its pipes open.
TEST(Prozess, AKilledChildEndsTheRunWhileItsOwnChildHoldsThePipes) {
  Wachhund hund(60);
  const fs::path o = test_ordner();
  // The number is written under a second name and then moved into place. Renaming within a folder
  // is a single step, so once enkel exists it holds the whole number.
  const std::string neu = (o / "enkel.neu").string();
  // The background sleep inherits both pipes, so the death of the shell alone does not bring them
  // to their end. wait keeps the shell alive until the test kills it.
  const fs::path s =
      skript_schreiben(o / "s", "#!/bin/sh\necho da\nsleep 600 &\necho $! > '" + neu + "'\nmv '" +
                                    neu + "' '" + (o / "enkel").string() + "'\nwait\n");
  // The callback passes the Kind out of the worker thread once the child has started, while
  // einmal_laufen is still blocked there.
  std::promise<std::shared_ptr<Kind>> gestartet;
  auto lauf = std::async(std::launch::async, [&] {
    // Ten minutes is far beyond what the test needs, so a false zeit_um shows that the kill and
    // not the limit ended the run.
    return einmal_laufen(beide_rohre(s), std::chrono::minutes(10),
                         [&](const std::shared_ptr<Kind>& kind) { gestartet.set_value(kind); });
  });
  const std::shared_ptr<Kind> kind = gestartet.get_future().get();
  while (!fs::exists(o / "enkel")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kind->toeten();
  const auto ende = lauf.get();
  pid_t enkel = 0;
  std::ifstream(o / "enkel") >> enkel;
  // The value 0, left when no number could be read, must be skipped: kill with process number 0
  // signals the caller's whole process group, here the test itself.
  if (enkel > 0) ::kill(enkel, SIGKILL);
  ASSERT_TRUE(ende) << ende.fehler();
  EXPECT_FALSE(ende.wert().zeit_um);
  EXPECT_EQ(ende.wert().ende.signal, SIGKILL);
  EXPECT_EQ(ende.wert().aus, "da\n");
}

// Whether the process runs (a zombie has ended).
bool lebt(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string zeile;
  if (!std::getline(stat, zeile)) return false;
  // The name in parentheses may itself hold blanks and parentheses, so the search runs from the
  // end. In "12 (a) b) S 1" the last parenthesis is followed by a blank and then by the state S,
  // two places on.
  const auto klammer = zeile.rfind(')');
  return klammer != std::string::npos && klammer + 2 < zeile.size() && zeile[klammer + 2] != 'Z';
}

// A tool's own children die with it, also those that hold none of its pipes.
TEST(Prozess, AKillEndsWhatTheChildStartedToo) {
  Wachhund hund(60);
  const fs::path o = test_ordner();
  const std::string neu = (o / "kinder.neu").string();
  const std::string liste = (o / "kinder").string();
  const fs::path s = skript_schreiben(o / "s",
                                      "#!/bin/sh\n"
                                      "sleep 600 >/dev/null 2>&1 &\n"
                                      "echo $! > '" +
                                          neu +
                                          "'\n"
                                          "sleep 600 >/dev/null 2>&1 &\n"
                                          "echo $! >> '" +
                                          neu +
                                          "'\n"
                                          "mv '" +
                                          neu + "' '" + liste +
                                          "'\n"
                                          "wait\n");
  for (const bool rohre : {true, false}) {
    // The list of the previous round would end the polling at once and give the numbers of
    // processes that are already dead.
    fs::remove(o / "kinder");
    // Started without einmal_laufen, because the test has to kill at a moment of its own choice,
    // once both children are listed.
    auto gestartet = linux_starter().starten(rohre ? beide_rohre(s) : werkzeug_befehl(s));
    ASSERT_TRUE(gestartet) << gestartet.fehler();
    while (!fs::exists(o / "kinder")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<pid_t> kinder;
    std::ifstream gelesen(liste);
    for (pid_t pid = 0; gelesen >> pid;) kinder.push_back(pid);
    ASSERT_EQ(kinder.size(), 2u);
    gestartet.wert()->toeten();
    // warten deals with the shell alone. The two sleeps are not direct children of the test, so
    // their end has to be watched through /proc.
    const auto ende = gestartet.wert()->warten();
    ASSERT_TRUE(ende) << ende.fehler();
    EXPECT_EQ(ende.wert().signal, SIGKILL);
    for (const pid_t kind : kinder) {
      // SIGKILL takes a moment to land; without the group's kill it never would.
      const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (lebt(kind) && std::chrono::steady_clock::now() < frist)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_FALSE(lebt(kind)) << "child " << kind << " of the killed tool lives on";
      if (lebt(kind)) ::kill(kind, SIGKILL);
    }
  }
}

TEST(Prozess, StartFailuresCarryTheSystemText) {
  const fs::path o = test_ordner();
  // A file made by ofstream has no execute bit, which gives EACCES although it can be read.
  const fs::path ohne_recht = o / "ohne-recht";
  std::ofstream(ohne_recht) << "#!/bin/sh\n";
  fs::create_directory(o / "ordner");
  // Shells also return 127 for a command they cannot find, so a start failure must not be inferred
  // from the exit code.
  const fs::path gut = skript_schreiben(o / "gut", "#!/bin/sh\nexit 127\n");
  struct Fall {
    Startangaben angaben;
    int nummer;
  };
  // The program exists here and just its working folder is missing, yet the system text is the
  // same as for a missing program.
  Startangaben im_fehlenden_ordner = beide_rohre(gut);
  im_fehlenden_ordner.ordner = o / "fehlt";
  const Fall faelle[] = {
      {beide_rohre(o / "fehlt"), ENOENT}, {beide_rohre("zarvik-gibt-es-nicht"), ENOENT},
      {beide_rohre(ohne_recht), EACCES},  {beide_rohre(o / "ordner"), EACCES},
      {im_fehlenden_ordner, ENOENT},
  };
  for (const Fall& f : faelle) {
    const auto lauf = einmal_laufen(f.angaben, reichlich);
    ASSERT_FALSE(lauf) << f.angaben.programm;
    EXPECT_EQ(lauf.fehler(), systemfehler_text(f.nummer)) << f.angaben.programm;
  }
  // A program that itself exits with 127 is a run, not a start failure.
  const auto lauf = einmal_laufen(beide_rohre(gut), reichlich);
  ASSERT_TRUE(lauf) << lauf.fehler();
  EXPECT_EQ(lauf.wert().ende.code, 127);
}

// The child sees /dev/null as input, the given folder, nice +10, and no descriptor of ours
// but its own two pipes, even one that was left inheritable.
TEST(Prozess, ChildEnvironment) {
  const fs::path o = test_ordner();
  // The script asks about $$, the shell itself, since the readlink and cut it starts are processes
  // with entries of their own. Field 19 of stat is the nice value, and counting by blanks works
  // because the script's name has none.
  const fs::path s = skript_schreiben(o / "s", R"(#!/bin/sh
readlink /proc/$$/fd/0
pwd
cut -d' ' -f19 /proc/$$/stat
for f in /proc/$$/fd/*; do readlink "$f"; done
)");
  std::array<int, 2> offen{};
  ASSERT_EQ(pipe(offen.data()), 0);  // deliberately without close-on-exec
  // Both ends of a pipe have the same target name, so this one name finds a leak of either end.
  const std::string geleckt = fd_ziel(offen[1]);
  ASSERT_FALSE(geleckt.empty());

  Startangaben b = beide_rohre(s);
  b.ordner = o;
  const int eigene_prioritaet = getpriority(PRIO_PROCESS, 0);
  const auto lauf = einmal_laufen(b, reichlich);
  // The pipe has to stay open during the run, or there would be nothing that could leak.
  close(offen[0]);
  close(offen[1]);
  ASSERT_TRUE(lauf) << lauf.fehler();
  const auto z = zeilen(lauf.wert().aus);
  ASSERT_GE(z.size(), 3u);
  EXPECT_EQ(z[0], "/dev/null");
  EXPECT_EQ(fs::path(z[1]), fs::canonical(o));
  // Nice values stop at 19: from 0 the child gets 10, from 12 it gets 19.
  EXPECT_EQ(z[2], std::to_string(std::min(eigene_prioritaet + 10, 19)));
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), eigene_prioritaet) << "the parent's priority changed";
  // The first three lines are the other answers, and the size check above makes skipping them
  // valid. The two pipes left to count are standard output and standard error.
  const auto rohre = std::count_if(z.begin() + 3, z.end(),
                                   [](const std::string& l) { return l.starts_with("pipe:"); });
  EXPECT_EQ(rohre, 2) << lauf.wert().aus;
  EXPECT_EQ(std::find(z.begin(), z.end(), geleckt), z.end()) << "leaked " << geleckt;
}

// The detached start shares the tool starter's closing of inherited descriptors: the player gets
// its standard streams on the null device and nothing else of ours.
TEST(Prozess, ADetachedProgramInheritsNoDescriptor) {
  Wachhund hund(60);
  const fs::path o = test_ordner();
  const fs::path bericht = o / "bericht";
  // Each descriptor as "number target"; standard output is the report itself.
  const fs::path s = skript_schreiben(
      o / "s",
      "#!/bin/sh\n{ for f in /proc/$$/fd/*; do echo \"${f##*/} $(readlink \"$f\")\"; "
      "done; } > '" +
          bericht.string() + ".neu'\nmv '" + bericht.string() + ".neu' '" + bericht.string() +
          "'\n");
  std::array<int, 2> offen{};
  ASSERT_EQ(pipe(offen.data()), 0);  // deliberately without close-on-exec
  const std::string geleckt = fd_ziel(offen[1]);
  ASSERT_FALSE(geleckt.empty());
  // There is no handle to wait on, so the report file is the sign that the program ran. Closing
  // our ends right after the start does not touch copies that the program may have inherited.
  const auto gestartet = abgeloest_starten(s, {});
  close(offen[0]);
  close(offen[1]);
  ASSERT_TRUE(gestartet) << gestartet.fehler();
  while (!fs::exists(bericht)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream datei(bericht);
  std::map<std::string, std::string> ziele;
  for (std::string nummer, ziel; datei >> nummer >> ziel;) ziele[nummer] = ziel;
  // A number absent from the report yields an empty text here and fails the comparison, so a
  // closed stream is noticed as well.
  EXPECT_EQ(ziele["0"], "/dev/null");
  EXPECT_EQ(ziele["2"], "/dev/null");
  for (const auto& [nummer, ziel] : ziele) EXPECT_NE(ziel, geleckt) << "leaked as " << nummer;

  const auto fehlt = abgeloest_starten(o / "fehlt", {});
  ASSERT_FALSE(fehlt);
  EXPECT_EQ(fehlt.fehler(), systemfehler_text(ENOENT));
}

TEST(Prozess, LargeOutputsOnBothPipesDoNotDeadlock) {
  Wachhund hund(60);
  // Each of the first two blocks is larger than the 64 KiB that a Linux pipe holds by default.
  // Reading one output to its end before the other could leave the script blocked on a full pipe
  // and both sides waiting. The last 1000 bytes bring standard error to 205800.
  const fs::path s = skript_schreiben(test_ordner() / "s", R"(#!/bin/sh
head -c 204800 /dev/zero | tr '\0' e >&2
head -c 204800 /dev/zero | tr '\0' a
head -c 1000 /dev/zero | tr '\0' f >&2
)");
  const auto lauf = einmal_laufen(beide_rohre(s), reichlich);
  ASSERT_TRUE(lauf) << lauf.fehler();
  EXPECT_EQ(lauf.wert().fehler.size(), 205800u);
  EXPECT_EQ(lauf.wert().aus, std::string(204800, 'a'));
}

TEST(Prozess, DiscardedOutputsAreNotCollected) {
  const fs::path s = skript_schreiben(test_ordner() / "s", "#!/bin/sh\necho aus\necho f >&2\n");
  Startangaben b = werkzeug_befehl(s);
  b.aus = Umleitung::rohr;
  const auto lauf = einmal_laufen(b, reichlich);
  ASSERT_TRUE(lauf) << lauf.fehler();
  EXPECT_EQ(lauf.wert().aus, "aus\n");
  EXPECT_EQ(lauf.wert().fehler, "");
}

// A run whose child sleeps does not hold up another run on another thread.
TEST(Prozess, TwoRunsAtOnce) {
  Wachhund hund(60);
  const fs::path o = test_ordner();
  // The script gives up after 1000 naps of 0.05 s, about 50 seconds, so it ends by itself even if
  // the file weiter does not appear.
  const fs::path lang = skript_schreiben(o / "lang", R"(#!/bin/sh
touch "$1/laeuft"
i=0
while [ ! -e "$1/weiter" ] && [ $i -lt 1000 ]; do sleep 0.05; i=$((i+1)); done
echo lang
)");
  auto erster = std::async(std::launch::async,
                           [&] { return einmal_laufen(beide_rohre(lang, {o}), reichlich); });
  while (!fs::exists(o / "laeuft")) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  const fs::path kurz = skript_schreiben(o / "kurz", "#!/bin/sh\necho kurz\n");
  const auto zweiter = einmal_laufen(beide_rohre(kurz), reichlich);
  ASSERT_TRUE(zweiter) << zweiter.fehler();
  EXPECT_EQ(zweiter.wert().aus, "kurz\n");
  // A wait of zero merely asks for the state. The first run cannot have finished its loop yet, as
  // the file that releases it is written further down.
  EXPECT_NE(erster.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "the sleeping run ended first";

  std::ofstream(o / "weiter") << "";
  const auto lauf = erster.get();
  ASSERT_TRUE(lauf) << lauf.fehler();
  EXPECT_EQ(lauf.wert().aus, "lang\n");
}

TEST(Prozess, KillEndsTheChildAndIsHarmlessAfterwards) {
  Wachhund hund(60);
  const fs::path s = skript_schreiben(test_ordner() / "s", "#!/bin/sh\nexec sleep 600\n");
  auto gestartet = linux_starter().starten(beide_rohre(s));
  ASSERT_TRUE(gestartet) << gestartet.fehler();
  Kind& kind = *gestartet.wert();
  auto aus = kind.aus_nehmen();
  ASSERT_NE(aus, nullptr);
  EXPECT_EQ(kind.aus_nehmen(), nullptr) << "a pipe is handed out once";
  kind.toeten();
  std::array<char, 16> puffer{};
  // Zero bytes means the end of the pipe. It is reached once no process holds the write end, so
  // the starter must have closed its own copy too.
  EXPECT_EQ(aus->lesen(puffer.data(), puffer.size()), 0u);
  const auto ende = kind.warten();
  ASSERT_TRUE(ende) << ende.fehler();
  EXPECT_EQ(ende.wert().signal, SIGKILL);
  kind.toeten();
  // The system hands out a child's status once, so the second warten has to answer from a
  // remembered result.
  const auto nochmal = kind.warten();
  ASSERT_TRUE(nochmal);
  EXPECT_EQ(nochmal.wert().signal, SIGKILL);
}

}  // namespace
}  // namespace zarvik::plattform
