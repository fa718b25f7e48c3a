#pragma once
// The one runner of every ffmpeg job with progress or cancelling.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/antworten.h"
#include "kern/ergebnis.h"
#include "kern/lauf/griff.h"
#include "kern/plattform/prozess.h"

namespace zarvik {

// Gets each progress block on the runner's thread; it delays reading, so it must be quick.
using FortschrittMelder = std::function<void(const Fortschritt&)>;

// Runs ffmpeg with `argumente` (which ask for "-progress" "pipe:1") as the job of `griff`:
// the child sits in the handle's slot while it runs, its error output is collected on a reader
// thread, each progress block goes to `melden`. Success: ffmpeg's whole error output. Errors:
// "abgebrochen" when the job was cancelled (before the start or at any time until the end),
// the start failure, or the last non-blank lines of the error output (letzte_fehlerzeilen); also
// when ffmpeg exits with 0 but reports that it could not finish writing its output. `dauer` is the
// expected output duration that progress is measured against (0 or less: unknown); `ordner`
// the child's current folder when it needs one. An exception (from `melden`) kills and reaps
// the child before it leaves.
Ergebnis<std::string> laufen(const std::filesystem::path& ffmpeg,
                             const std::vector<std::string>& argumente, double dauer,
                             LaufGriff& griff, const FortschrittMelder& melden,
                             const std::optional<std::filesystem::path>& ordner = std::nullopt,
                             plattform::Starter& starter = plattform::linux_starter());

// The body of the reader thread: the pipe to its end (a read error keeps what was read) as
// UTF-8 with invalid bytes replaced; the pipe is closed.
std::string fehlerausgabe_sammeln(std::unique_ptr<plattform::Rohr> rohr);

// The last six lines that hold more than white space, joined by "\n". When a line that says
// why the run failed (an error, a refusal) lies before them, it takes the first place instead,
// so that statistics printed after it cannot push it out.
std::string letzte_fehlerzeilen(std::string_view fehlerausgabe);

}  // namespace zarvik
