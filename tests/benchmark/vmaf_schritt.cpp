// How far the score of a 6-second sample moves with VMAF's frame step: generated sources at
// several frame rates, each sample encoded by SVT-AV1, x265 and x264 with the program's own
// arguments at two quality values and scored every frame; the mean of every n-th frame against
// the mean of all, for the step that scores about 90 frames (also as a real run), for steps 2 to 7
// and for the step the search takes (vmaf_schritt). Prints one table row per case and the largest
// deviation of each step per frame rate; not a test.
//
//   build/…/tests/vmaf_schritt [output folder, default vmaf-schritt in the build folder]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kern/analyse.h"
#include "kern/befehl/argumente.h"
#include "kern/befehl/regeln.h"
#include "kern/codec.h"
#include "kern/lauf/einmal.h"
#include "kern/lesen.h"
#include "kern/suche/probenplan.h"
#include "kern/suche/stufe.h"
#include "kern/suche/suche.h"
#include "kern/zahlen.h"
#include "tests/hilfen/fixturen.h"

namespace fs = std::filesystem;
using namespace zarvik;

namespace {

constexpr double probe_sek = 6.0;

struct Inhalt {
  const char* name;
  const char* filter;  // after the generator
};

struct Kodierer {
  Codec codec;
  const char* name;
  float q[2];
};

bool laufen_oder_melden(std::vector<std::string> argv, const char* was) {
  const auto a = pruefung::begrenzt_laufen(argv, 1200, 16384);
  if (a.code == 0) return true;
  std::fprintf(stderr, "%s failed: %s\n", was, a.fehler.c_str());
  return false;
}

std::vector<std::string> mit(const fs::path& ffmpeg, std::vector<std::string> args) {
  std::vector<std::string> argv = {ffmpeg.string()};
  anhaengen(argv, args);
  return argv;
}

// The step that scores about 90 frames of a sample of `sek` at `fps`.
std::uint32_t neunzig_bilder(double sek, double fps) {
  return std::max(runden_saettigen<std::uint32_t>(sek * fps / 90.0), 1u);
}

// The comparison as the search makes it; with `protokoll`, every frame's score is written there.
std::optional<float> messen(const fs::path& ffmpeg, const fs::path& kodiert,
                            const fs::path& referenz, std::uint32_t hoehe, bool zehn_bit,
                            std::uint32_t schritt, const fs::path& protokoll = {}) {
  const std::uint64_t faeden = std::min<unsigned>(std::thread::hardware_concurrency(), 32u);
  std::vector<std::string> args = vmaf_befehl(kodiert, referenz, hoehe, zehn_bit, schritt, faeden);
  if (!protokoll.empty()) args[9] += ":log_fmt=json:log_path=" + protokoll.string();
  const auto a = pruefung::begrenzt_laufen(mit(ffmpeg, args), 1200, 16384);
  if (a.code != 0) {
    std::fprintf(stderr, "VMAF failed: %s\n", a.fehler.c_str());
    return std::nullopt;
  }
  return vmaf_lesen(a.fehler);
}

// Every frame's score from libvmaf's JSON log, in frame order.
std::vector<double> bildwerte(const fs::path& protokoll) {
  std::ifstream ein(protokoll);
  const Json log = Json::parse(ein);
  std::vector<double> werte;
  for (const Json& bild : log.at("frames")) werte.push_back(bild.at("metrics").at("vmaf"));
  return werte;
}

// The mean over every `schritt`-th frame from the first, as libvmaf's subsampling scores them.
double mittel_bei(const std::vector<double>& werte, std::size_t schritt) {
  double summe = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < werte.size(); i += schritt, ++n) summe += werte[i];
  return n == 0 ? 0 : summe / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string fehlt = pruefung::vmaf_ersatz_fehlt(); !fehlt.empty()) {
    std::fprintf(stderr, "%s\n", fehlt.c_str());
    return 2;
  }
  const fs::path o = argc > 1 ? fs::path(argv[1]) : pruefung::bau_ordner() / "vmaf-schritt";
  fs::create_directories(o);
  const fs::path ffmpeg = pruefung::vmaf_werkzeug(o / "bin", 1200, 16384);

  const std::uint32_t raten[] = {24, 25, 30, 50, 60};
  const Inhalt inhalte[] = {
      {"muster", ""},
      {"rauschen", ",noise=alls=12:allf=t+u"},
  };
  const Kodierer kodierer[] = {
      {Codec::av1, "SVT-AV1", {35, 48}},
      {Codec::hevc, "x265", {24, 30}},
      {Codec::h264, "x264", {22, 28}},
  };
  Kann kann;
  kann.svtav1 = kann.x265 = kann.x264 = kann.vmaf = true;

  constexpr std::size_t schritte = 7;
  std::printf("| fps | source | encoder | q | frames | all | n for 90 frames | n, as run |");
  for (std::size_t n = 2; n <= schritte; ++n) std::printf(" %zu − all |", n);
  std::printf(" the search's step | its − all |\n|---|---|---|---|---|---|---|---|");
  for (std::size_t n = 2; n <= schritte; ++n) std::printf("---|");
  std::printf("---|---|\n");
  // The largest deviation of each step from every frame, per frame rate.
  std::map<std::pair<std::uint32_t, std::size_t>, double> groesste;
  for (const std::uint32_t fps : raten) {
    for (const Inhalt& inhalt : inhalte) {
      const std::string stamm = std::string(inhalt.name) + "-" + ganzzahl_text(fps);
      const fs::path quelle = o / (stamm + ".mkv");
      // Lossless, so the source is the same on every machine.
      if (!fs::exists(quelle) &&
          !laufen_oder_melden(
              {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
               "-i",
               "testsrc2=size=640x360:rate=" + ganzzahl_text(fps) + ":duration=8" + inhalt.filter,
               "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-f", "matroska", quelle.string()},
              "source"))
        return 1;
      LaufGriff griff;
      const auto info = video_analysieren("ffprobe", quelle.string(), griff, Fristen{}.analyse);
      if (!info) {
        std::fprintf(stderr, "ffprobe failed: %s\n", info.fehler().c_str());
        return 1;
      }
      for (const Kodierer& k : kodierer) {
        Einstellungen e;
        e.codec = k.codec;
        e.geraet = Geraet::cpu;
        const fs::path referenz = o / (stamm + "-" + k.name + "-referenz.mkv");
        if (!laufen_oder_melden(
                mit(ffmpeg, referenz_befehl(info.wert(), e, kann,
                                            {.start = 1.0, .laenge = probe_sek}, referenz)),
                "reference"))
          return 1;
        for (const float q : k.q) {
          const fs::path kodiert = o / (stamm + "-" + k.name + "-probe.mkv");
          if (!laufen_oder_melden(
                  mit(ffmpeg, probe_befehl(referenz, info.wert(), e, kann, q, kodiert)), "encode"))
            return 1;
          const std::uint32_t n = neunzig_bilder(probe_sek, fps);
          const bool zehn = zehn_bit_entscheiden(info.wert(), e, kann);
          const std::uint32_t h = info.wert().hoehe;
          const fs::path protokoll = o / (stamm + "-" + k.name + ".json");
          const auto alle = messen(ffmpeg, kodiert, referenz, h, zehn, 1, protokoll);
          const auto bei_n = messen(ffmpeg, kodiert, referenz, h, zehn, n);
          if (!alle || !bei_n) return 1;
          const std::vector<double> werte = bildwerte(protokoll);
          const double mittel = mittel_bei(werte, 1);
          std::printf("| %u | %s | %s | %.0f | %zu | %.2f | %u | %+.2f |", fps, inhalt.name, k.name,
                      q, werte.size(), mittel, n, *bei_n - mittel);
          for (std::size_t m = 2; m <= schritte; ++m) {
            const double abweichung = mittel_bei(werte, m) - mittel;
            std::printf(" %+.2f |", abweichung);
            double& g = groesste[{fps, m}];
            g = std::max(g, std::abs(abweichung));
          }
          const std::uint32_t gewaehlt = vmaf_schritt(static_cast<double>(werte.size()));
          std::printf(" %u | %+.2f |\n", gewaehlt, mittel_bei(werte, gewaehlt) - mittel);
          std::fflush(stdout);
        }
      }
    }
  }
  std::printf("\n| fps | largest deviation from every frame at step 2 … %zu |\n|---|---|\n",
              schritte);
  for (const std::uint32_t fps : raten) {
    std::printf("| %u |", fps);
    for (std::size_t m = 2; m <= schritte; ++m) std::printf(" %zu: %.2f", m, groesste[{fps, m}]);
    std::printf(" |\n");
  }
  return 0;
}
