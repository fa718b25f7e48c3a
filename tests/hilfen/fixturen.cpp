/*
 * Makes small media files with ffmpeg on first request, keeps them in the build folder, and runs
 * external programs under time and memory limits. fixtur() returns the path of a kept file or,
 * holding a file lock, has machen() build the command and run it through begrenzt_laufen(). That
 * function wraps a command in timeout and prlimit and drains both output pipes before it collects
 * the exit status. Other helpers write scripts that put limits in front of a real tool, mount a
 * small tmpfs, end a hanging test process and hand out emptied test folders.
 */
#include "tests/hilfen/fixturen.h"

#include "kern/plattform/suchpfad.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace zarvik::pruefung {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ffmpeg(std::vector<std::string> args) {
  std::vector<std::string> argv = {"ffmpeg",    "-nostdin", "-hide_banner",
                                   "-loglevel", "error",    "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Keeps the groups in the order given, which matters to ffmpeg: options apply to the next input or
// output named after them.
std::vector<std::string> verketten(std::initializer_list<std::vector<std::string>> teile) {
  std::vector<std::string> alles;
  for (const auto& teil : teile) alles.insert(alles.end(), teil.begin(), teil.end());
  return alles;
}

// x264 without its assembly on one thread: the same bytes on any machine whatever its SIMD set
// and core count, so every figure a test reads off a fixture's pixels holds everywhere.
// ZARVIK_FIXTUR_X264 replaces these parameters, to make the fixtures as another machine would
// (they are kept in a folder of their own).
const std::string x264_gleich = "asm=0:threads=1";

// An empty variable counts as unset. fixtur() calls this too, to pick the folder.
std::string x264_parameter() {
  const char* anders = std::getenv("ZARVIK_FIXTUR_X264");
  return anders != nullptr && *anders != '\0' ? anders : x264_gleich;
}

// `mehr` is joined with a colon, x264's own separator: by default, "interlaced=1:tff=1" gives
// asm=0:threads=1:interlaced=1:tff=1.
std::vector<std::string> x264(const std::string& preset, const std::string& mehr = "") {
  return {"-c:v", "libx264",      "-preset",
          preset, "-x264-params", x264_parameter() + (mehr.empty() ? "" : ":" + mehr)};
}

// Left open at the end, so callers append the seconds and, if wanted, further filters: testbild +
// "20,noise=…" is 20 seconds of noisy picture, 500 frames.
const std::string testbild = "testsrc2=size=320x240:rate=25:duration=";

std::vector<std::string> suchquelle(const std::string& bild, const std::string& ziel) {
  return ffmpeg(verketten({{"-f", "lavfi", "-i", bild},
                           x264("veryfast"),
                           {"-crf", "8", "-pix_fmt", "yuv420p", "-f", "matroska", ziel}}));
}

// The sine source is mono; callers add -ac where they want stereo.
std::vector<std::string> sinus(int hz, int rate, const std::string& sekunden) {
  return {"-f", "lavfi", "-i",
          "sine=frequency=" + std::to_string(hz) + ":sample_rate=" + std::to_string(rate) +
              ":duration=" + sekunden};
}

// Throws with ffmpeg's error text when the command fails. Each ffmpeg command names its container
// with -f, so the format does not depend on the extension of `ziel`.
void machen(Fixtur f, const fs::path& ziel) {
  const std::string z = ziel.string();
  std::vector<std::string> argv;
  switch (f) {
    case Fixtur::zwei_ton:
      // The tracks differ in rate, title, language and channels: -ac:a:1 widens only the second to
      // stereo. Without the explicit -map options ffmpeg would pick a single audio track.
      argv = ffmpeg(verketten(
          {{"-f", "lavfi", "-i", testbild + "3"},
           sinus(440, 48000, "3"),
           sinus(880, 44100, "3"),
           {"-map", "0:v", "-map", "1:a", "-map", "2:a"},
           x264("ultrafast"),
           {"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k", "-ac:a:1", "2", "-metadata:s:a:0",
            "title=Mikrofon", "-metadata:s:a:0", "language=deu", "-metadata:s:a:1",
            "title=Spiel und Musik", "-metadata:s:a:1", "language=eng", "-f", "matroska", z}}));
      break;
    case Fixtur::nur_ton:
      argv = ffmpeg(verketten({sinus(440, 48000, "2"), {"-c:a", "aac", "-f", "mp4", z}}));
      break;
    case Fixtur::hdr:
      argv = ffmpeg({"-f",
                     "lavfi",
                     "-i",
                     testbild + "2",
                     "-c:v",
                     "libx265",
                     "-preset",
                     "ultrafast",
                     "-pix_fmt",
                     "yuv420p10le",
                     "-x265-params",
                     "log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc",
                     "-color_primaries",
                     "bt2020",
                     "-color_trc",
                     "smpte2084",
                     "-colorspace",
                     "bt2020nc",
                     "-f",
                     "matroska",
                     z});
      break;
    case Fixtur::interlaced:
      // setfield only marks the frames as top field first and leaves their pixels alone;
      // interlaced=1:tff=1 is what makes x264 encode them as interlaced.
      argv = ffmpeg(verketten(
          {{"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25:duration=2", "-vf", "setfield=tff"},
           x264("ultrafast", "interlaced=1:tff=1"),
           {"-flags", "+ildct+ilme", "-field_order", "tt", "-pix_fmt", "yuv420p", "-f", "matroska",
            z}}));
      break;
    case Fixtur::untertitel: {
      // The temporary stream closes at the end of its statement, so the text is complete before
      // ffmpeg opens it. The same file is read as inputs 2 and 3, giving one SRT and one ASS
      // track.
      const fs::path srt = fs::path(z + ".srt");
      std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:01,000\nHallo\n\n"
                            "2\n00:00:01,000 --> 00:00:02,000\nWelt\n";
      argv = ffmpeg(verketten({{"-f", "lavfi", "-i", testbild + "2"},
                               sinus(440, 48000, "2"),
                               {"-i", srt.string(), "-i", srt.string(), "-map", "0:v", "-map",
                                "1:a", "-map", "2:s", "-map", "3:s"},
                               x264("ultrafast"),
                               {"-pix_fmt", "yuv420p", "-c:a", "aac", "-c:s:0", "srt", "-c:s:1",
                                "ass", "-f", "matroska", z}}));
      break;
    }
    case Fixtur::kein_video:
      std::ofstream(ziel) << "Das ist kein Video, nur Text.\n";
      return;
    case Fixtur::clip_breit:
      argv =
          ffmpeg(verketten({{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=1"},
                            sinus(660, 48000, "1"),
                            x264("ultrafast"),
                            {"-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-f", "mp4", z}}));
      break;
    case Fixtur::clip_stumm:
      argv = ffmpeg(verketten({{"-f", "lavfi", "-i", "testsrc2=size=240x320:rate=24:duration=1.5"},
                               x264("ultrafast"),
                               {"-pix_fmt", "yuv420p", "-f", "mp4", z}}));
      break;
    case Fixtur::pcm_bluray:
      argv = ffmpeg(verketten(
          {{"-f", "lavfi", "-i", testbild + "1"},
           sinus(440, 48000, "1"),
           {"-map", "0:v", "-map", "1:a"},
           x264("ultrafast"),
           {"-pix_fmt", "yuv420p", "-c:a", "pcm_bluray", "-ac", "2", "-f", "mpegts", z}}));
      break;
    case Fixtur::lang:
      argv = ffmpeg(
          verketten({{"-f", "lavfi", "-i", testbild + "20"},
                     sinus(440, 48000, "20"),
                     x264("ultrafast"),
                     {"-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-f", "matroska", z}}));
      break;
    // Asks fixtur() for its source while the lock for this fixture is held. That does not block,
    // because each fixture name has its own lock file. Only the video packets are scrambled; the
    // audio is copied intact.
    case Fixtur::kaputt:
      // The noise filter's scrambling is the same at every run.
      argv = ffmpeg({"-i", fixtur(Fixtur::zwei_ton).string(), "-map", "0", "-c", "copy", "-bsf:v",
                     "noise=amount=2", "-f", "matroska", z});
      break;
    // This source and the next two share size, rate and length, so they differ only in content.
    case Fixtur::flach:
      argv = suchquelle("color=c=0x4060a0:s=320x240:r=25:d=20", z);
      break;
    case Fixtur::bewegt:
      argv = suchquelle(testbild + "20", z);
      break;
    case Fixtur::verrauscht:
      argv = suchquelle(testbild + "20,noise=alls=20:allf=t+u", z);
      break;
    case Fixtur::pcm_mov:
    case Fixtur::flac_mkv:
      argv = ffmpeg(
          verketten({{"-f", "lavfi", "-i", testbild + "2"},
                     sinus(440, 48000, "2"),
                     x264("ultrafast"),
                     {"-pix_fmt", "yuv420p", "-c:a", f == Fixtur::pcm_mov ? "pcm_s16le" : "flac",
                      "-ac", "2", "-f", f == Fixtur::pcm_mov ? "mov" : "matroska", z}}));
      break;
    case Fixtur::bild_fehlt:
    case Fixtur::bildrate_vfr: {
      // The picture keeps the timestamps of the frames left: a gap, or a halved rate.
      const bool luecke = f == Fixtur::bild_fehlt;
      // At 30 frames per second the gap drops frame 40 of 90 and leaves 89. The halved rate keeps
      // the 60 frames before second 2 and every even one of the 60 after it, 90 of 120.
      const std::string sekunden = luecke ? "3" : "4";
      // The escaped commas stay inside the select expression instead of ending the filter.
      // -fps_mode vfr keeps ffmpeg from filling the holes with repeated frames.
      argv = ffmpeg(verketten(
          {{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=" + sekunden},
           sinus(440, 48000, sekunden),
           {"-vf", luecke ? "select=not(eq(n\\,40))" : "select=if(lt(t\\,2)\\,1\\,not(mod(n\\,2)))",
            "-fps_mode", "vfr"},
           x264("ultrafast"),
           {"-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-f", "mp4", z}}));
      break;
    }
    case Fixtur::drei_ton:
      // Three tracks: a tone that is silent from second 3 to 4 and 7 to 8, pink noise with a fixed
      // seed, and pure silence. eval=frame makes the volume follow the time, and -t ends the
      // silence, which has no length of its own.
      argv = ffmpeg(verketten(
          {{"-f",
            "lavfi",
            "-i",
            testbild + "8",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:sample_rate=48000:duration=8,"
            "volume=volume='lt(mod(t,4),3)':eval=frame",
            "-f",
            "lavfi",
            "-i",
            "anoisesrc=color=pink:amplitude=0.8:sample_rate=48000:duration=8:seed=7",
            "-f",
            "lavfi",
            "-i",
            "anullsrc=r=48000:cl=mono",
            "-map",
            "0:v",
            "-map",
            "1:a",
            "-map",
            "2:a",
            "-map",
            "3:a",
            "-t",
            "8"},
           x264("ultrafast"),
           {"-pix_fmt", "yuv420p", "-c:a", "flac", "-ac:a:1", "2", "-f", "matroska", z}}));
      break;
  }
  const Ausgang a = begrenzt_laufen(argv, 120);
  // Removed before the result is checked, so that it goes after a failed run too.
  if (f == Fixtur::untertitel) fs::remove(z + ".srt");
  if (a.code != 0) throw std::runtime_error("fixture failed: " + a.fehler);
}

// The names must be unique, since fixtur() also derives the lock and the temporary file from them.
const char* name_von(Fixtur f) {
  switch (f) {
    case Fixtur::zwei_ton:
      return "zwei-ton.mkv";
    case Fixtur::nur_ton:
      return "nur-ton.m4a";
    case Fixtur::hdr:
      return "hdr10.mkv";
    case Fixtur::interlaced:
      return "interlaced.mkv";
    case Fixtur::untertitel:
      return "untertitel.mkv";
    case Fixtur::kein_video:
      return "kein-video.txt";
    case Fixtur::clip_breit:
      return "clip-breit.mp4";
    case Fixtur::clip_stumm:
      return "clip-stumm.mp4";
    case Fixtur::pcm_bluray:
      return "pcm-bluray.m2ts";
    case Fixtur::lang:
      return "lang.mkv";
    case Fixtur::kaputt:
      return "kaputt.mkv";
    case Fixtur::pcm_mov:
      return "pcm.mov";
    case Fixtur::flac_mkv:
      return "flac.mkv";
    case Fixtur::bild_fehlt:
      return "bild-fehlt.mp4";
    case Fixtur::bildrate_vfr:
      return "bildrate-vfr.mp4";
    case Fixtur::flach:
      return "flach.mkv";
    case Fixtur::bewegt:
      return "bewegt.mkv";
    case Fixtur::verrauscht:
      return "verrauscht.mkv";
    case Fixtur::drei_ton:
      return "drei-ton.mkv";
  }
  return "unbekannt";
}

// Reads both pipes side by side until each has ended. Draining one first could hang: a child that
// fills the other pipe blocks and never closes the first.
void lesen_bis_ende(int aus_fd, int fehler_fd, std::string& aus, std::string& fehler) {
  std::array<pollfd, 2> fds{{{aus_fd, POLLIN, 0}, {fehler_fd, POLLIN, 0}}};
  int offen = 2;
  char puffer[65536];
  while (offen > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // poll reports a hang-up or an error even though only POLLIN was asked for, so any event
      // leads to a read, where the end shows as 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, puffer, sizeof puffer);
      if (n > 0) {
        (i == 0 ? aus : fehler).append(puffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores entries with a negative descriptor.
        fds[i].fd = -1;
        --offen;
      }
    }
  }
}

fs::path vmaf_ffmpeg() {
  return quell_ordner() / "node_modules" / "@ffmpeg-installer" / "linux-x64" / "ffmpeg";
}

fs::path vmaf_modell() {
  return fs::path(ZARVIK_GETEILT) / "vmaf" / "vmaf_v0.6.1.pkl";
}

// ulimit -v counts in KiB, so 16384 MB become 16777216. ulimit -t counts CPU seconds over all
// threads of a process, so a busy encoder can use them up well before that much time has passed.
std::string begrenzung(int sekunden, std::uint64_t speicher_mb) {
  return "ulimit -v " + std::to_string(speicher_mb * 1024) + "\nulimit -t " +
         std::to_string(sekunden) + "\n";
}

}  // namespace

// With 8 cores this gives 4096 + 8192 = 12288 MB. hardware_concurrency() may return 0 for an
// unknown count, which is taken as one core.
std::uint64_t kodierer_speicher_mb() {
  return 4096 +
         1024 * static_cast<std::uint64_t>(std::max(std::thread::hardware_concurrency(), 1u));
}

fs::path bau_ordner() {
  return ZARVIK_BAUORDNER;
}
fs::path quell_ordner() {
  return ZARVIK_QUELLORDNER;
}

fs::path fixtur(Fixtur f) {
  const std::string x264_art = x264_parameter();
  const fs::path ordner =
      bau_ordner() / (x264_art == x264_gleich ? "fixturen" : "fixturen-" + x264_art);
  fs::create_directories(ordner);
  const fs::path ziel = ordner / name_von(f);
  // Needs no lock, because a file gets this name only when it is complete. A changed recipe in
  // machen() takes effect only once the old file is deleted.
  if (fs::exists(ziel)) return ziel;
  // Several test processes may ask at once: one makes it, the others wait on the lock.
  const std::string sperre = (ordner / (std::string(name_von(f)) + ".sperre")).string();
  // The lock file stays after use: if it were deleted, a waiting process could lock the removed
  // file while a newcomer locks a fresh one. O_CLOEXEC keeps ffmpeg from inheriting the lock.
  const int fd = open(sperre.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), sperre);
  flock(fd, LOCK_EX);
  // Looked up again, since another process may have made the file during the wait.
  if (!fs::exists(ziel)) {
    // In the same folder as the target, so that the rename is atomic and nobody sees a
    // half-written file.
    const fs::path teil = ordner / ("teil-" + std::to_string(getpid()) + "-" + name_von(f));
    try {
      machen(f, teil);
      fs::rename(teil, ziel);
    } catch (...) {
      flock(fd, LOCK_UN);
      close(fd);
      throw;
    }
  }
  flock(fd, LOCK_UN);
  close(fd);
  return ziel;
}

// timeout sends TERM after `sekunden` and KILL five seconds later; prlimit caps the address space,
// in bytes. Only timeout is started directly, so a program missing from PATH shows up as an exit
// code of the wrappers, not as a failed spawn.
Ausgang begrenzt_laufen(const std::vector<std::string>& argv, int sekunden,
                        std::uint64_t speicher_mb) {
  std::vector<std::string> voll = {"timeout",
                                   "--kill-after=5",
                                   std::to_string(sekunden),
                                   "prlimit",
                                   "--as=" + std::to_string(speicher_mb * 1024 * 1024),
                                   "--"};
  voll.insert(voll.end(), argv.begin(), argv.end());
  // The pointers lead into the strings of `voll`, which must not change until the spawn is done.
  std::vector<char*> zeiger;
  for (auto& a : voll) zeiger.push_back(a.data());
  zeiger.push_back(nullptr);

  // O_CLOEXEC closes the original pipe ends in the child; the copies that dup2 puts on 1 and 2 do
  // not carry the flag and stay open.
  int aus[2], fehler[2];
  if (pipe2(aus, O_CLOEXEC) != 0 || pipe2(fehler, O_CLOEXEC) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&aktionen, aus[1], 1);
  posix_spawn_file_actions_adddup2(&aktionen, fehler[1], 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "timeout", &aktionen, nullptr, zeiger.data(), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  // While the parent still holds the write ends, the pipes never report their end and
  // lesen_bis_ende() would wait forever.
  close(aus[1]);
  close(fehler[1]);
  Ausgang a;
  if (rc != 0) {
    close(aus[0]);
    close(fehler[0]);
    a.fehler = std::error_code(rc, std::generic_category()).message();
    return a;
  }
  // Read before waiting: a child blocked on a full pipe would never exit.
  lesen_bis_ende(aus[0], fehler[0], a.aus, a.fehler);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    a.code = WEXITSTATUS(status);
    // timeout reports the limit as 124 (terminated) or 137 (killed after the grace time).
    a.zeit_um = a.code == 124 || a.code == 137;
  } else {
    a.zeit_um = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  // Every form of timeout ends as -1, so callers need not know the codes of the wrapper.
  if (a.zeit_um) a.code = -1;
  return a;
}

// Writes a script with the tool's own name. The real path is looked up now and written in, so
// putting `ordner` at the front of PATH later does not make the script call itself. `vorher` must
// end in a newline or separator, because exec follows it directly.
fs::path begrenztes_werkzeug(const fs::path& ordner, std::string_view name, int sekunden,
                             std::uint64_t speicher_mb, std::string_view vorher) {
  const auto echt = plattform::programm_finden(name);
  if (!echt) throw std::runtime_error("not on PATH: " + std::string(name));
  return skript_schreiben(ordner / name, "#!/bin/sh\n" + begrenzung(sekunden, speicher_mb) +
                                             std::string(vorher) + "exec '" + echt->string() +
                                             "' \"$@\"\n");
}

std::string vmaf_ersatz_fehlt() {
  if (!plattform::ist_programm(vmaf_ffmpeg()))
    return "no static ffmpeg with libvmaf at " + vmaf_ffmpeg().string() + " (npm ci)";
  if (!fs::is_regular_file(vmaf_modell())) return "no VMAF model at " + vmaf_modell().string();
  return {};
}

// Hands over to a wrapper in the source tree and passes it the ffmpeg from PATH, the static build
// and the model as environment variables. The last two are not checked here; vmaf_ersatz_fehlt()
// does that.
fs::path vmaf_werkzeug(const fs::path& ordner, int sekunden, std::uint64_t speicher_mb,
                       std::string_view vorher) {
  const auto debian = plattform::programm_finden("ffmpeg");
  if (!debian) throw std::runtime_error("not on PATH: ffmpeg");
  return skript_schreiben(
      ordner / "ffmpeg",
      "#!/bin/sh\n" + begrenzung(sekunden, speicher_mb) + std::string(vorher) + "ZARVIK_FFMPEG='" +
          debian->string() + "' ZARVIK_VMAF_FFMPEG='" + vmaf_ffmpeg().string() +
          "' ZARVIK_VMAF_MODELL='" + vmaf_modell().string() + "' exec '" +
          (quell_ordner() / "tests" / "hilfen" / "ffmpeg-mit-vmaf").string() + "' \"$@\"\n");
}

// A refused mount, as without the needed rights, does not throw: bereit_ stays false and fehler_
// holds the message.
KleinesDateisystem::KleinesDateisystem(fs::path ordner, std::uint32_t kilobytes)
    : ordner_(std::move(ordner)) {
  fs::create_directories(ordner_);
  const Ausgang a =
      begrenzt_laufen({"mount", "-t", "tmpfs", "-o", "size=" + std::to_string(kilobytes) + "k",
                       "tmpfs", ordner_.string()},
                      30, 256);
  bereit_ = a.code == 0;
  fehler_ = a.fehler;
}

KleinesDateisystem::~KleinesDateisystem() {
  // -l detaches the mount even while files on it are open. Without a successful mount there is
  // nothing to undo.
  if (bereit_) begrenzt_laufen({"umount", "-l", ordner_.string()}, 30, 256);
}

Wachhund::Wachhund(int sekunden) {
  faden_ = std::thread([this, sekunden] {
    std::unique_lock l(sperre_);
    // The predicate covers spurious wake-ups and a destructor that sets fertig_ before this wait
    // begins.
    if (!cv_.wait_for(l, std::chrono::seconds(sekunden), [this] { return fertig_; })) {
      std::fprintf(stderr, "Wachhund: no end after %d s, probably a deadlock\n", sekunden);
      std::fflush(stderr);
      // _Exit runs no destructors or exit handlers, which could hang on the same deadlock.
      std::_Exit(99);
    }
  });
}

Wachhund::~Wachhund() {
  {
    // Set under the lock, so the change cannot slip in between the thread's check and its sleep
    // and be missed.
    std::lock_guard l(sperre_);
    fertig_ = true;
  }
  cv_.notify_all();
  faden_.join();
}

// Empties the folder at each call, so a second call within one test deletes what the first one's
// folder held. Calls outside a test share "ohne-test".
fs::path test_ordner() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "ohne-test";
  // Names of parameterised tests contain slashes: "A/B.C/0" becomes "A_B.C_0", one folder instead
  // of nested ones.
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path ordner = bau_ordner() / "testordner" / name;
  fs::remove_all(ordner);
  fs::create_directories(ordner);
  return ordner;
}

fs::path skript_schreiben(const fs::path& pfad, std::string_view inhalt) {
  fs::create_directories(pfad.parent_path());
  {
    // Closed at the end of this block, before the path is returned: Linux refuses to execute a
    // file that is still open for writing.
    std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
    datei << inhalt;
  }
  fs::permissions(pfad, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return pfad;
}

}  // namespace zarvik::pruefung
