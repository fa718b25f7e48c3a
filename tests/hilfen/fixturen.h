#pragma once
// Test files made with Debian's ffmpeg at test time, once, in the build folder, and a runner
// for real tool runs in tests with a time and a memory limit.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarvik::pruefung {

enum class Fixtur {
  zwei_ton,    // mkv: testsrc2 320x240 25 fps 3 s, H.264; two titled sine tracks (mono, stereo)
  nur_ton,     // m4a: 2 s of sine, no picture
  hdr,         // mkv: 320x240 2 s, x265 10-bit, BT.2020 / PQ tags
  interlaced,  // mkv: 720x576 25 fps 2 s, H.264 coded interlaced, top field first
  untertitel,  // mkv: 320x240 2 s with one audio track and two subtitle streams (srt, ass)
  kein_video,  // a text file
  clip_breit,  // mp4: 640x360 30 fps 1 s, H.264; stereo AAC (an intro of another size and rate)
  clip_stumm,  // mp4: 240x320 24 fps 1.5 s, H.264; no sound (a portrait outro)
  pcm_bluray,  // m2ts: 320x240 25 fps 1 s, H.264; stereo pcm_bluray (Matroska can't hold it)
  lang,        // mkv: 320x240 25 fps 20 s, H.264; stereo AAC (a slow encode can be cancelled)
  kaputt,      // mkv: zwei_ton with its picture packets scrambled: ffprobe reads it, decoding fails
  pcm_mov,     // mov: 320x240 25 fps 2 s, H.264; stereo pcm_s16le
  flac_mkv,    // mkv: 320x240 25 fps 2 s, H.264; stereo FLAC
  bild_fehlt,  // mp4: 320x240 nominally 30 fps 3 s, H.264, frame 40 dropped (average 89/3); AAC
  bildrate_vfr,  // mp4: 320x240 30 fps for 2 s, then 15 fps for 2 s (variable rate); AAC
  // Three sources of different difficulty for the quality search, each mkv 320x240 25 fps 20 s,
  // H.264 near lossless, no sound:
  flach,       // one flat colour (every quality value looks the same)
  bewegt,      // testsrc2's moving pattern
  verrauscht,  // testsrc2 under strong moving noise
  drei_ton,    // mkv: 320x240 25 fps 8 s, H.264; three FLAC tracks: a 440 Hz tone at 1/8 of full
               // scale, 3 s on and 1 s off (mono); louder pink noise (stereo); digital silence
};

// The fixture's path; made on first use. Safe when several test processes ask at once.
std::filesystem::path fixtur(Fixtur f);

// The address space a tool's run in a test may take (the memory limit of every run below): enough
// for an encoder on this machine. Address space, not resident memory: SVT-AV1 reserves several
// hundred MB per core for its threads while it uses well under 1 GB, and below its reservation it
// hangs instead of failing, so the limit grows with the core count.
std::uint64_t kodierer_speicher_mb();

struct Ausgang {
  int code = -1;         // exit code; -1 when killed or not started
  bool zeit_um = false;  // killed by the time limit
  std::string aus;       // standard output
  std::string fehler;    // standard error
};

// Runs argv (looked up on PATH) with stdin on /dev/null under a time limit (SIGTERM, then
// SIGKILL after 5 s) and an address-space limit.
Ausgang begrenzt_laufen(const std::vector<std::string>& argv, int sekunden = 120,
                        std::uint64_t speicher_mb = kodierer_speicher_mb());

// A wrapper `ordner/name` that execs the real tool under a CPU-time and an address-space limit.
// For code under test that starts the tool itself: the wrapper keeps the process id, so kills
// and exit codes are the tool's own. `vorher`: shell lines run under the limits before the exec.
std::filesystem::path begrenztes_werkzeug(const std::filesystem::path& ordner,
                                          std::string_view name, int sekunden = 60,
                                          std::uint64_t speicher_mb = kodierer_speicher_mb(),
                                          std::string_view vorher = {});

// A tmpfs of `kilobytes` mounted on `ordner` (created) for the object's life: a real full disk.
// Needs the right to mount (root); `bereit` says whether the mount worked.
class KleinesDateisystem {
 public:
  KleinesDateisystem(std::filesystem::path ordner, std::uint32_t kilobytes);
  ~KleinesDateisystem();
  KleinesDateisystem(const KleinesDateisystem&) = delete;
  KleinesDateisystem& operator=(const KleinesDateisystem&) = delete;
  bool bereit() const { return bereit_; }
  std::string fehler() const { return fehler_; }  // why the mount failed

 private:
  std::filesystem::path ordner_;
  bool bereit_ = false;
  std::string fehler_;
};
// Why the "ffmpeg with VMAF" stand-in cannot be made here (the npm package's static ffmpeg or the
// VMAF model is missing), or empty when it can.
std::string vmaf_ersatz_fehlt();

// Writes `ordner/ffmpeg`, the stand-in tests/hilfen/ffmpeg-mit-vmaf under limits, with the
// shared model and the npm package's static ffmpeg. Limits and `vorher` as for
// begrenztes_werkzeug.
std::filesystem::path vmaf_werkzeug(const std::filesystem::path& ordner, int sekunden = 120,
                                    std::uint64_t speicher_mb = kodierer_speicher_mb(),
                                    std::string_view vorher = {});

// Ends the test process with a message when its scope is not left within the time: a deadlock
// fails the test instead of hanging it. Not a speed check; give it generous time.
class Wachhund {
 public:
  explicit Wachhund(int sekunden);
  ~Wachhund();
  Wachhund(const Wachhund&) = delete;
  Wachhund& operator=(const Wachhund&) = delete;

 private:
  std::mutex sperre_;
  std::condition_variable cv_;
  bool fertig_ = false;
  std::thread faden_;
};

std::filesystem::path bau_ordner();
std::filesystem::path quell_ordner();

// A fresh empty folder below the build folder for one test; named after the running test.
std::filesystem::path test_ordner();

// Writes an executable script (a fake tool) and returns its path.
std::filesystem::path skript_schreiben(const std::filesystem::path& pfad, std::string_view inhalt);

}  // namespace zarvik::pruefung
