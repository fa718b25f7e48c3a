#pragma once
// The test host for tests of the jobs (encode, search): tools of the test's own first on PATH,
// each ffmpeg run noted by its process id, the event stream read from before the first call, and
// calls with JSON arguments.

#include <httplib.h>
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ereignisleser.h"
#include "kern/lesen.h"
#include "pruefstandprozess.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik::test {

// One ffmpeg run as the ffmpeg on PATH received it.
struct Werkzeuglauf {
  pid_t pid = 0;
  std::vector<std::string> argv;
};

class Auftragsprozess : public Pruefstandprozess {
 protected:
  const std::filesystem::path bin = o / "bin";
  const std::filesystem::path laeufe = o / "laeufe";
  std::unique_ptr<Ereignisleser> ereignisse;

  // Shell lines for the ffmpeg in `bin` that note its arguments in a file of `laeufe` named by
  // its process id. The wrapper then execs the real one, keeping that id, so the core's kill and
  // exit code are ffmpeg's own.
  std::string notieren() const;
  // Starts the host with `bin` first on PATH (its ffmpeg is the test's; an ffprobe under limits
  // is added) and begins reading its events.
  void host_starten();
  void TearDown() override;

  httplib::Result rufen(const std::string& name, const Json& argumente) const;
  Json antwort(const std::string& name, const Json& argumente) const;
  std::string fehler(const std::string& name, const Json& argumente) const;
  std::future<httplib::Result> im_hintergrund(const std::string& name, const Json& argumente);
  // The tools found, then the analysis of the fixture.
  Json info_von(pruefung::Fixtur f);

  // The ffmpeg runs noted so far that `passt`.
  std::vector<Werkzeuglauf> werkzeuglaeufe(
      const std::function<bool(const Werkzeuglauf&)>& passt) const;
  // A run that `passt` and has stopped itself before ffmpeg proper began, once it is there.
  std::optional<Werkzeuglauf> angehaltener_lauf(
      const std::function<bool(const Werkzeuglauf&)>& passt) const;
};

}  // namespace zarvik::test
