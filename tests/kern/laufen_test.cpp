/*
 * Tests laufen, which starts a program, turns its standard output into Fortschritt reports,
 * gathers its error output and returns that text or a failure. Some tests feed it scripted pipes
 * through AttrappenStarter, so that piece sizes and the moment of a cancel can be fixed; others
 * run shell scripts or a real ffmpeg. Cancels go through the LaufGriff shared by the runner and
 * the cancelling side. The tests look at the result and the reports, and several also check that
 * the slot is empty again and no child is left over.
 */
#include "kern/lauf/laufen.h"

#include "kern/lauf/fehlerende.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <limits>
#include <thread>

#include "kern/plattform/prozess_attrappe.h"
#include "tests/hilfen/fixturen.h"
#include "tests/kern/auftrag_daten.h"  // Sprache

extern char** environ;

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using plattform::AttrappenStarter;
using plattform::Drehbuch;
using pruefung::skript_schreiben;
using pruefung::Wachhund;

// Cuts text into pieces of groesse bytes, the last one shorter if need be; empty text gives no
// pieces. groesse must be above 0, or pos never advances.
std::vector<std::string> stuecke(const std::string& text, std::size_t groesse) {
  std::vector<std::string> aus;
  for (std::size_t pos = 0; pos < text.size(); pos += groesse)
    aus.push_back(text.substr(pos, groesse));
  return aus;
}

// No child of this process is left, neither running nor as a zombie.
bool keine_kinder() {
  siginfo_t info = {};
  // WNOWAIT leaves an ended child unreaped, so the look changes nothing, and WNOHANG returns at
  // once while one still runs. Only the failure with ECHILD means that there is no child at all; a
  // running or ended one makes the call return 0.
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

struct Lauf {
  Ergebnis<std::string> ergebnis;
  std::vector<Fortschritt> berichte;
};

// For tests that need the starter or the handle afterwards, or cancel through the handle from a
// hook. The reports are kept in the order of the calls.
Lauf mit_attrappe(AttrappenStarter& starter, double dauer, LaufGriff& griff) {
  std::vector<Fortschritt> berichte;
  auto ergebnis = laufen(
      "ffmpeg", {"-i", "x"}, dauer, griff, [&](const Fortschritt& f) { berichte.push_back(f); },
      std::nullopt, starter);
  return {std::move(ergebnis), std::move(berichte)};
}

// A Drehbuch lists the pieces of standard output, the pieces of error output and the exit status,
// as in {{}, {"x\n"}, 1}.
Lauf mit_attrappe(Drehbuch drehbuch, double dauer = 0) {
  AttrappenStarter starter(std::move(drehbuch));
  LaufGriff griff;
  return mit_attrappe(starter, dauer, griff);
}

// Three blocks, each closed by its progress line. They mix the line ends, give N/A for values not
// known yet and leave out fields, as the third does with bitrate and out_time.
const std::string bloecke =
    "frame=1\nfps=0.00\nstream_0_0_q=0.0\nbitrate=N/A\ntotal_size=48\nout_time_us=0\n"
    "out_time_ms=0\nout_time=00:00:00.000000\ndup_frames=0\ndrop_frames=0\nspeed=N/A\n"
    "progress=continue\r\n"
    "frame=30\nfps=29.5\nstream_0_0_q=28.0\nbitrate=81.9kbits/s\ntotal_size=10240\n"
    "out_time_us=1000000\nout_time_ms=1000000\nout_time=00:00:01.000000\nspeed=1.97x\n"
    "progress=continue\n"
    "frame=60\nfps=29.8\ntotal_size=20480\nout_time_us=2000000\nout_time_ms=2000000\n"
    "speed=1.99x\nprogress=end";  // the last line without its line end

// ffmpeg's progress, cut into pieces of odd sizes, some larger than the 8 KiB read buffer.
TEST(Laufen, ProgressInOddPieces) {
  // A size of 1 parts the \r from its \n and cuts inside numbers; 8191 to 8193 lie around the edge
  // of the buffer, and 20000 delivers the text in one piece.
  for (std::size_t groesse : {1u, 2u, 3u, 7u, 13u, 100u, 8191u, 8192u, 8193u, 20000u}) {
    const Lauf lauf = mit_attrappe({stuecke(bloecke, groesse), {"Fehler", "ausgabe\n"}, 0}, 2.0);
    ASSERT_TRUE(lauf.ergebnis) << lauf.ergebnis.fehler();
    EXPECT_EQ(lauf.ergebnis.wert(), "Fehlerausgabe\n");
    ASSERT_EQ(lauf.berichte.size(), 3u) << groesse;
    const auto& b = lauf.berichte;
    EXPECT_EQ(b[0], (Fortschritt{0, 0, 48, 0, 0, 0}));
    // One of two seconds gives anteil 0.5. restSek is set to 0 in this comparison and tested below
    // for its sign alone.
    EXPECT_EQ((Fortschritt{b[1].anteil, b[1].sek, b[1].bytes, b[1].tempo, b[1].fps, 0}),
              (Fortschritt{0.5, 1, 10240, 1.97, 29.5, 0}));
    EXPECT_GE(b[1].restSek, 0.0);
    EXPECT_EQ(b[2], (Fortschritt{1, 2, 20480, 1.99, 29.8, 0}));
  }
}

TEST(Laufen, LinesLongerThanTheBuffer) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "out_time_us=" + std::to_string(i * 1000) + "\n" + std::string(37, 'x') +
            "\nprogress=continue\n";
  }
  // 9000 digits outgrow the 8 KiB buffer, so the line must be joined from several reads; the
  // number exceeds a double and becomes infinity instead of an error.
  text += "fps=" + std::string(9000, '1') + "\nprogress=end\n";
  const Lauf lauf = mit_attrappe({stuecke(text, 5000), {}, 0}, 10.0);
  ASSERT_EQ(lauf.berichte.size(), 2001u);
  // Block 1999 carries 1999000 µs, that is 1.999 s. The closing block has no time of its own, and
  // its anteil is 1.0 through progress=end, not 1.999 / 10.
  EXPECT_EQ(lauf.berichte[1999].sek, 1.999);
  EXPECT_EQ(lauf.berichte.back().fps, std::numeric_limits<double>::infinity());
  EXPECT_EQ(lauf.berichte.back().anteil, 1.0);
}

TEST(Laufen, AnInvalidLineEndsTheProgress) {
  const Lauf lauf = mit_attrappe(
      {{"out_time_us=1000000\nprogress=continue\nfps=\xFF\n", "progress=continue\nprogress=end\n"},
       {},
       0},
      0);
  ASSERT_TRUE(lauf.ergebnis);
  // 0xFF never occurs in UTF-8. The block before it was reported; the two progress lines after it
  // are ignored, while the run itself still succeeds.
  EXPECT_EQ(lauf.berichte.size(), 1u);
}

TEST(LetzteFehlerzeilen, LastSixNonBlankLines) {
  struct Fall {
    const char *fehler, *schluss;
  };
  // Of eight non-blank lines the last six stay, with their own spaces. A reason further back takes
  // one of the six places: with the numbers 1 to 7 after it, 3 to 7 follow it and 1 and 2 drop
  // out.
  const Fall faelle[] = {
      {"", ""},
      {" \n\t\r\n\xC2\xA0\n", ""},  // white space only, a no-break space included
      {"eins", "eins"},
      {"eins\r\nzwei\r\n", "eins\nzwei"},
      {"1\n2\n\n 3 \n4\n  \n5\n6\n\t\n7\n8\n", " 3 \n4\n5\n6\n7\n8"},
      {"a\n\nb\n", "a\nb"},
      {"x\xFFy\n", "x\xFFy"},
      // The last line that says why keeps its place ahead of the statistics after it.
      {"a\nError closing file x: No space left on device\n1\n2\n3\n4\n5\n6\n7\n",
       "Error closing file x: No space left on device\n3\n4\n5\n6\n7"},
      {"Conversion failed\nav_interleaved_write_frame(): Invalid argument\n1\n2\n3\n4\n5\n6\n",
       "av_interleaved_write_frame(): Invalid argument\n2\n3\n4\n5\n6"},
      {"[mp4] Could not find tag\n1\n2\n3\n4\n5\n6\n", "[mp4] Could not find tag\n2\n3\n4\n5\n6"},
      {"Error 1\n1\n2\n3\n4\nerror 2\n5\n", "1\n2\n3\n4\nerror 2\n5"},  // among the six
      {"Error: x\n1\n2\n3\n4\n5\nConversion failed!\n",  // the closing line is no reason
       "Error: x\n2\n3\n4\n5\nConversion failed!"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(letzte_fehlerzeilen(f.fehler), f.schluss) << f.fehler;
}

// Megabytes of statistics after the reason: the reason and the end stay, in bounded memory.
TEST(Fehlerende, KeepsTheEndAndTheReasonInBoundedMemory) {
  std::string fehler = "Error writing trailer of /a.mp4: No space left on device\n";
  // These lines push the reason far out of the 100 bytes kept, so it has to be noticed while it is
  // being appended.
  for (int i = 0; i < 20000; ++i) fehler += "frame=" + std::to_string(i) + "\r\n";
  fehler += "Conversion failed!";  // the last line without its end
  for (std::size_t groesse : {1u, 7u, 8192u}) {
    Fehlerende ende(100);
    for (const std::string& stueck : stuecke(fehler, groesse)) ende.anhaengen(stueck);
    // The last line has no line end, so nothing but this call closes it.
    ende.abschliessen();
    EXPECT_TRUE(ende.ausgabe_gescheitert()) << groesse;
    EXPECT_LE(ende.text().size(), 100u) << groesse;
    EXPECT_TRUE(ende.text().ends_with("frame=19999\r\nConversion failed!")) << groesse;
    // The reason takes the first of six places and five lines follow. text() above keeps the raw
    // \r\n, while letzte_zeilen gives lines with plain \n.
    EXPECT_EQ(ende.letzte_zeilen(),
              "Error writing trailer of /a.mp4: No space left on device\nframe=19996\n"
              "frame=19997\nframe=19998\nframe=19999\nConversion failed!")
        << groesse;
  }
  Fehlerende kurz(3);
  // The last three bytes are 0xA4, b and c; 0xA4 alone is half a letter and is dropped. The
  // literal is split because \xA4 directly before b would be read as one longer hex escape.
  kurz.anhaengen(
      "xxxxxxx\xC3\xA4"
      "bc");  // the kept end begins inside the "ä"
  EXPECT_EQ(kurz.text(), "bc");
  EXPECT_FALSE(kurz.ausgabe_gescheitert());
}

TEST(Laufen, OutcomesOfTheChild) {
  // Success hands back the whole error output, lossy UTF-8.
  Lauf lauf = mit_attrappe({{}, {"Hinweis \xFF\n"}, 0});
  ASSERT_TRUE(lauf.ergebnis);
  EXPECT_EQ(lauf.ergebnis.wert(), "Hinweis \xEF\xBF\xBD\n");

  lauf = mit_attrappe({{}, {"1\n2\n3\n\n4\n5", "\n6\n7\n  \n8\n"}, 1});
  ASSERT_FALSE(lauf.ergebnis);
  EXPECT_EQ(lauf.ergebnis.fehler(), "3\n4\n5\n6\n7\n8");

  lauf = mit_attrappe({{}, {}, 69});
  ASSERT_FALSE(lauf.ergebnis);
  EXPECT_EQ(lauf.ergebnis.fehler(), "ffmpeg endete ohne Fehlermeldung mit Status 69.");

  // A failure whose text is the cancel's word is no cancel.
  lauf = mit_attrappe({{}, {"abgebrochen\n"}, 1});
  ASSERT_FALSE(lauf.ergebnis);
  EXPECT_EQ(lauf.ergebnis.fehler(), "abgebrochen");
  EXPECT_FALSE(lauf.ergebnis.abgebrochen());
}

TEST(Laufen, StartFailureInBothLanguages) {
  AttrappenStarter starter({});
  starter.startfehler = "Keine Lust";
  for (bool en : {false, true}) {
    pruefung::Sprache sprache(en);
    LaufGriff griff;
    const Lauf lauf = mit_attrappe(starter, 0, griff);
    ASSERT_FALSE(lauf.ergebnis);
    EXPECT_EQ(lauf.ergebnis.fehler(),
              en ? "ffmpeg won’t start: Keine Lust" : "ffmpeg startet nicht: Keine Lust");
    EXPECT_EQ(griff.kind, nullptr);
  }
  // The real layer with a missing ffmpeg.
  const fs::path fehlt = pruefung::test_ordner() / "ffmpeg";
  for (bool en : {false, true}) {
    pruefung::Sprache sprache(en);
    LaufGriff griff;
    // Without a starter argument the real process layer is used. The folder holds no ffmpeg, so
    // the expected text is the system's own for ENOENT.
    const auto ergebnis = laufen(fehlt, {}, 0, griff, [](const Fortschritt&) {});
    ASSERT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.fehler(), (en ? "ffmpeg won’t start: " : "ffmpeg startet nicht: ") +
                                     plattform::systemfehler_text(ENOENT));
  }
}

TEST(Laufen, HandsTheCommandToTheStarter) {
  AttrappenStarter starter({});
  LaufGriff griff;
  const fs::path ordner = "/tmp/messung";
  (void)laufen(
      "/opt/ffmpeg", {"-i", "a b.mkv"}, 0, griff, [](const Fortschritt&) {}, ordner, starter);
  ASSERT_EQ(starter.starts(), 1u);
  const plattform::Startangaben b = starter.angaben()[0];
  EXPECT_EQ(b.programm, "/opt/ffmpeg");
  EXPECT_EQ(b.argumente, (std::vector<std::string>{"-i", "a b.mkv"}));
  EXPECT_EQ(b.ordner, ordner);
  // Both outputs must be pipes: the reports come from one, the error text from the other.
  EXPECT_EQ(b.aus, plattform::Umleitung::rohr);
  EXPECT_EQ(b.fehler, plattform::Umleitung::rohr);
}

TEST(Laufen, CancelBeforeTheStartStartsNothing) {
  AttrappenStarter starter({});
  LaufGriff griff;
  lauf_abbrechen(griff);
  const Lauf lauf = mit_attrappe(starter, 0, griff);
  ASSERT_FALSE(lauf.ergebnis);
  EXPECT_EQ(lauf.ergebnis.fehler(), "abgebrochen");
  EXPECT_TRUE(lauf.ergebnis.abgebrochen());
  EXPECT_EQ(starter.starts(), 0u);

  // The real layer: the stand-in ffmpeg would leave a trace.
  const fs::path o = pruefung::test_ordner();
  const fs::path spur = o / "gestartet";
  const fs::path ffmpeg =
      skript_schreiben(o / "ffmpeg", "#!/bin/sh\ntouch '" + spur.string() + "'\n");
  // griff still carries the cancel from above. If the script ran, it would create spur.
  EXPECT_EQ(laufen(ffmpeg, {}, 0, griff, [](const Fortschritt&) {}).fehler(), "abgebrochen");
  EXPECT_FALSE(fs::exists(spur));
}

// A cancel that arrives after the first check but before the child is in its slot finds no
// child to kill; the runner kills it as soon as it is there.
TEST(Laufen, CancelWhileTheChildStarts) {
  Wachhund hund(60);
  Drehbuch haengt{{"progress=continue\n"}, {}, 0};
  haengt.rohre_haengen = haengt.prozess_haengt = true;
  AttrappenStarter starter(haengt);
  LaufGriff griff;
  starter.beim_start = [&] { lauf_abbrechen(griff); };
  const Lauf lauf = mit_attrappe(starter, 0, griff);
  ASSERT_FALSE(lauf.ergebnis);
  EXPECT_EQ(lauf.ergebnis.fehler(), "abgebrochen");
  EXPECT_EQ(griff.kind, nullptr);
}

// The child has closed its output but runs on: while the runner waits for it, a cancel must
// get the slot at once (on the window thread) and kill it.
TEST(Laufen, CancelWhileTheRunnerWaits) {
  Wachhund hund(60);
  Drehbuch drehbuch{{"progress=continue\n"}, {}, 0};
  // Only the process hangs, not the pipes: the runner reaches the end of the output and goes on to
  // warten.
  drehbuch.prozess_haengt = true;
  AttrappenStarter starter(drehbuch);
  LaufGriff griff;
  std::promise<void> wartet;
  starter.beim_warten = [&] { wartet.set_value(); };
  auto lauf = std::async(std::launch::async, [&] { return mit_attrappe(starter, 0, griff); });
  // The cancel must not come before the wait has begun, so the hook signals it. If the slot were
  // locked during the wait, lauf_abbrechen would block and the child would run on.
  wartet.get_future().wait();
  lauf_abbrechen(griff);
  const Lauf l = lauf.get();
  ASSERT_FALSE(l.ergebnis);
  EXPECT_EQ(l.ergebnis.fehler(), "abgebrochen");
}

TEST(Laufen, AThrowingCallbackLeavesNoChild) {
  Wachhund hund(60);
  // exec puts sleep in the place of the shell, so the kill hits the one process there is and no
  // grandchild survives.
  const fs::path ffmpeg = skript_schreiben(pruefung::test_ordner() / "ffmpeg",
                                           "#!/bin/sh\necho progress=continue\nexec sleep 600\n");
  LaufGriff griff;
  EXPECT_THROW((void)laufen(ffmpeg, {}, 0, griff,
                            [](const Fortschritt&) { throw std::runtime_error("Senden"); }),
               std::runtime_error);
  EXPECT_EQ(griff.kind, nullptr);
  EXPECT_TRUE(keine_kinder());
}

// Real processes from here on.

std::vector<std::string> ffmpeg_argumente(const std::string& quelle, const fs::path& ziel) {
  // -re reads the test source at its own speed. Without it a short clip could be encoded before
  // the 0.1 s period yields a report in between.
  return {"-hide_banner", "-nostdin",      "-loglevel", "error",      "-nostats", "-progress",
          "pipe:1",       "-stats_period", "0.1",       "-re",        "-f",       "lavfi",
          "-i",           quelle,          "-c:v",      "libx264",    "-preset",  "ultrafast",
          "-f",           "matroska",      "-y",        ziel.string()};
}

TEST(Laufen, RealFfmpegReportsUntilTheEnd) {
  Wachhund hund(120);
  const fs::path o = pruefung::test_ordner();
  const fs::path ffmpeg = pruefung::begrenztes_werkzeug(o, "ffmpeg");
  LaufGriff griff;
  std::vector<Fortschritt> berichte;
  const auto ergebnis =
      laufen(ffmpeg, ffmpeg_argumente("testsrc2=s=160x120:r=25:d=1.5", o / "aus.mkv"), 1.5, griff,
             [&](const Fortschritt& f) { berichte.push_back(f); });
  ASSERT_TRUE(ergebnis) << ergebnis.fehler();
  ASSERT_GE(berichte.size(), 3u);
  for (std::size_t i = 1; i < berichte.size(); ++i) {
    EXPECT_GE(berichte[i].anteil, berichte[i - 1].anteil) << i;
    EXPECT_GE(berichte[i].bytes, berichte[i - 1].bytes) << i;
  }
  EXPECT_TRUE(std::any_of(berichte.begin(), berichte.end(),
                          [](const Fortschritt& f) { return f.anteil > 0 && f.anteil < 1; }));
  const Fortschritt& letzter = berichte.back();
  EXPECT_EQ(letzter.anteil, 1.0);
  EXPECT_EQ(letzter.restSek, 0.0);
  EXPECT_NEAR(letzter.sek, 1.5, 0.1);
  EXPECT_GT(letzter.bytes, 0u);
  EXPECT_GT(fs::file_size(o / "aus.mkv"), 0u);
  EXPECT_EQ(griff.kind, nullptr);
}

// Debian's ffmpeg exits with 0 when the disk fills up; the run fails all the same, and its text
// says why although ffmpeg's statistics follow.
TEST(Laufen, AFullDiskFailsWithItsReason) {
  Wachhund hund(120);
  const fs::path o = pruefung::test_ordner();
  pruefung::KleinesDateisystem voll(o / "voll", 64);
  if (!voll.bereit()) GTEST_SKIP() << "no tmpfs can be mounted here: " << voll.fehler();
  const fs::path ffmpeg = pruefung::begrenztes_werkzeug(o, "ffmpeg");
  for (const char* format : {"matroska", "mp4"}) {
    LaufGriff griff;
    // -qp 0 encodes without loss, which makes the output too large for the small file system.
    const auto ergebnis =
        laufen(ffmpeg,
               {"-hide_banner", "-nostdin", "-y", "-nostats", "-progress", "pipe:1", "-f", "lavfi",
                "-i", "testsrc2=s=320x240:r=25:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                "-qp", "0", "-f", format, (o / "voll" / "aus").string()},
               2, griff, [](const Fortschritt&) {});
    ASSERT_FALSE(ergebnis) << format;
    const std::string& text = ergebnis.fehler();
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << format << "\n" << text;
    // Five line breaks at most are six lines, the length that letzte_fehlerzeilen allows.
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 5) << text;
  }
}

// A stream that the muxer refuses at the start: the refusal is in the text.
TEST(Laufen, AMuxerRefusalIsInTheText) {
  Wachhund hund(120);
  const fs::path o = pruefung::test_ordner();
  const fs::path ffmpeg = pruefung::begrenztes_werkzeug(o, "ffmpeg");
  LaufGriff griff;
  // -c:a copy hands the source's sound to the mp4 muxer unchanged; that is the stream it refuses.
  const auto ergebnis = laufen(ffmpeg,
                               {"-hide_banner",
                                "-nostdin",
                                "-y",
                                "-nostats",
                                "-progress",
                                "pipe:1",
                                "-i",
                                pruefung::fixtur(pruefung::Fixtur::pcm_mov).string(),
                                "-map",
                                "0:v",
                                "-map",
                                "0:a",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "ultrafast",
                                "-c:a",
                                "copy",
                                "-f",
                                "mp4",
                                (o / "aus.mp4").string()},
                               2, griff, [](const Fortschritt&) {});
  ASSERT_FALSE(ergebnis);
  EXPECT_NE(ergebnis.fehler().find("codec not currently supported in container"), std::string::npos)
      << ergebnis.fehler();
}

TEST(Laufen, CancelDuringARealEncode) {
  Wachhund hund(120);
  const fs::path o = pruefung::test_ordner();
  const fs::path ffmpeg = pruefung::begrenztes_werkzeug(o, "ffmpeg");
  LaufGriff griff;
  std::promise<void> erster;
  bool gemeldet = false;
  auto lauf = std::async(std::launch::async, [&] {
    // Read at its own speed this source takes ten minutes, so the cancel falls into the running
    // encode.
    return laufen(ffmpeg, ffmpeg_argumente("testsrc2=s=160x120:r=25:d=600", o / "aus.mkv"), 600,
                  griff, [&](const Fortschritt&) {
                    // The callback comes again with later blocks, and setting a promise twice
                    // throws, so only the first call sets it.
                    if (!std::exchange(gemeldet, true)) erster.set_value();
                  });
  });
  erster.get_future().wait();
  lauf_abbrechen(griff);
  const auto ergebnis = lauf.get();
  ASSERT_FALSE(ergebnis);
  EXPECT_EQ(ergebnis.fehler(), "abgebrochen");
  EXPECT_EQ(griff.kind, nullptr);
  EXPECT_TRUE(keine_kinder()) << "a child was left running or unreaped";
}

// Cancels race normal ends: every run ends as success or "abgebrochen", never hangs, leaves
// no child, and no kill reaches a process that is not the job's own.
TEST(Laufen, CancelRacingTheEnd) {
  Wachhund hund(240);
  const fs::path o = pruefung::test_ordner();
  const fs::path ffmpeg = skript_schreiben(o / "ffmpeg", "#!/bin/sh\necho progress=end\n");
  // posix_spawnp takes pointers to writable characters, which string literals do not give; the
  // strings stay alive through the call.
  std::string schlaf = "sleep", dauer = "600";
  char* argv[] = {schlaf.data(), dauer.data(), nullptr};
  pid_t unbeteiligt = 0;
  ASSERT_EQ(posix_spawnp(&unbeteiligt, "sleep", nullptr, nullptr, argv, environ), 0);

  int erfolge = 0, abbrueche = 0;
  for (int i = 0; i < 300; ++i) {
    LaufGriff griff;
    std::thread abbrecher([&griff, i] {
      // The delay runs from 0 to 19.5 ms in steps of 0.5 ms, so i = 43 waits 1.5 ms. That spreads
      // the cancels over the time before, during and after the script.
      std::this_thread::sleep_for(std::chrono::microseconds((i % 40) * 500));
      lauf_abbrechen(griff);
    });
    const auto ergebnis = laufen(ffmpeg, {}, 0, griff, [](const Fortschritt&) {});
    // The join comes before griff leaves its scope, as the thread uses it by reference.
    abbrecher.join();
    if (ergebnis) {
      ++erfolge;
      EXPECT_EQ(ergebnis.wert(), "");
    } else {
      ++abbrueche;
      EXPECT_EQ(ergebnis.fehler(), "abgebrochen");
    }
    EXPECT_EQ(griff.kind, nullptr);
  }
  EXPECT_GT(erfolge, 0);
  EXPECT_GT(abbrueche, 0);

  siginfo_t info = {};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(unbeteiligt), &info, WEXITED | WNOHANG | WNOWAIT), 0);
  // With WNOHANG a child that still runs leaves si_pid at 0; info is zeroed beforehand so that the
  // value is dependable.
  EXPECT_EQ(info.si_pid, 0) << "the bystander was killed";
  // The bystander is a child as well and must be reaped before keine_kinder can hold.
  kill(unbeteiligt, SIGKILL);
  waitpid(unbeteiligt, nullptr, 0);
  EXPECT_TRUE(keine_kinder());
}

TEST(Laufen, MegabytesOfErrorOutputBetweenProgress) {
  Wachhund hund(120);
  // Each pass writes 100001 bytes of error output before its progress, more than a pipe usually
  // holds. A runner that read the two pipes one after the other would leave the script blocked.
  const fs::path ffmpeg = skript_schreiben(pruefung::test_ordner() / "ffmpeg", R"sh(#!/bin/sh
i=0
while [ $i -lt 40 ]; do
  head -c 100000 /dev/zero | tr '\0' e >&2
  echo >&2
  echo "out_time_us=$((i * 1000000))"
  echo progress=continue
  i=$((i+1))
done
echo progress=end
)sh");
  LaufGriff griff;
  int bloecke_gesehen = 0;
  const auto ergebnis =
      laufen(ffmpeg, {}, 40, griff, [&](const Fortschritt&) { ++bloecke_gesehen; });
  ASSERT_TRUE(ergebnis) << ergebnis.fehler();
  // All of it was read while the progress went on; only its end is kept.
  EXPECT_EQ(ergebnis.wert(), std::string(fehlerende_grenze - 1, 'e') + "\n");
  EXPECT_EQ(bloecke_gesehen, 41);
}

// After a line that is not UTF-8 the rest of the output is still read: ffmpeg is neither
// blocked on a full pipe nor broken by a closed one.
TEST(Laufen, TheRestIsDrainedAfterAnInvalidLine) {
  Wachhund hund(60);
  // \377 is the byte 0xFF. The 300000 bytes after it exceed what a pipe usually holds, so the
  // script gets to its end only if the runner keeps reading.
  const fs::path ffmpeg = skript_schreiben(pruefung::test_ordner() / "ffmpeg", R"(#!/bin/sh
printf 'progress=continue\n\377\n'
head -c 300000 /dev/zero | tr '\0' a
printf '\nprogress=end\n'
)");
  LaufGriff griff;
  int bloecke_gesehen = 0;
  const auto ergebnis =
      laufen(ffmpeg, {}, 0, griff, [&](const Fortschritt&) { ++bloecke_gesehen; });
  ASSERT_TRUE(ergebnis) << ergebnis.fehler();
  EXPECT_EQ(bloecke_gesehen, 1);
}

TEST(Laufen, DeathBySignalFailsWithTheErrorLines) {
  // $$ is the shell's own process number, so it kills itself and leaves no exit status; the error
  // line is preferred over the message about the signal.
  const fs::path ffmpeg = skript_schreiben(pruefung::test_ordner() / "ffmpeg",
                                           "#!/bin/sh\necho 'Speicher voll' >&2\nkill -9 $$\n");
  LaufGriff griff;
  const auto ergebnis = laufen(ffmpeg, {}, 0, griff, [](const Fortschritt&) {});
  ASSERT_FALSE(ergebnis);
  EXPECT_EQ(ergebnis.fehler(), "Speicher voll");
}

TEST(Laufen, AFailureWithoutErrorOutputSaysHowItEndedInBothLanguages) {
  const fs::path o = pruefung::test_ordner();
  struct Fall {
    const char* skript;
    const char* deutsch;
    const char* english;
  };
  // Error output of spaces alone counts as none, so the second script gets the signal message.
  const Fall faelle[] = {
      {"#!/bin/sh\nexit 3\n", "ffmpeg endete ohne Fehlermeldung mit Status 3.",
       "ffmpeg ended with exit status 3 and no error message."},
      {"#!/bin/sh\necho '  ' >&2\nkill -9 $$\n",
       "ffmpeg wurde ohne Fehlermeldung durch Signal 9 beendet.",
       "ffmpeg was ended by signal 9 with no error message."},
  };
  for (const Fall& f : faelle) {
    const fs::path ffmpeg = skript_schreiben(o / "ffmpeg", f.skript);
    for (const bool en : {false, true}) {
      pruefung::Sprache sprache(en);
      LaufGriff griff;
      const auto ergebnis = laufen(ffmpeg, {}, 0, griff, [](const Fortschritt&) {});
      ASSERT_FALSE(ergebnis) << f.skript;
      EXPECT_EQ(ergebnis.fehler(), en ? f.english : f.deutsch);
    }
  }
}

TEST(Laufen, TwoRunnersAtOnce) {
  Wachhund hund(60);
  const fs::path o = pruefung::test_ordner();
  const fs::path lang =
      skript_schreiben(o / "lang", "#!/bin/sh\necho progress=continue\nexec sleep 600\n");
  const fs::path kurz =
      skript_schreiben(o / "kurz", "#!/bin/sh\necho kurz >&2\necho progress=end\n");
  LaufGriff lang_griff, kurz_griff;
  std::promise<void> laeuft;
  auto langer = std::async(std::launch::async, [&] {
    // The script prints one progress line, so the promise is set once; a second time would throw.
    return laufen(lang, {}, 0, lang_griff, [&](const Fortschritt&) { laeuft.set_value(); });
  });
  laeuft.get_future().wait();

  const auto kurzer = laufen(kurz, {}, 0, kurz_griff, [](const Fortschritt&) {});
  ASSERT_TRUE(kurzer) << kurzer.fehler();
  EXPECT_EQ(kurzer.wert(), "kurz\n");
  // A wait of 0 seconds only asks: the long run is still going after the short one has ended.
  EXPECT_NE(langer.wait_for(std::chrono::seconds(0)), std::future_status::ready);

  lauf_abbrechen(lang_griff);
  EXPECT_EQ(langer.get().fehler(), "abgebrochen");
}

}  // namespace
}  // namespace zarvik
