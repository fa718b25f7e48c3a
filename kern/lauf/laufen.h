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
#include "kern/lauf/laeufe.h"
#include "kern/plattform/prozess.h"

namespace zarvik {

// Gets each progress block on the runner's thread; it delays reading, so it must be quick.
using FortschrittMelder = std::function<void(const Fortschritt&)>;

// Runs ffmpeg with `argumente` (which ask for "-progress" "pipe:1") as the job of `griff`:
// the child sits in the handle's slot while it runs, its error output is collected on a reader
// thread, each progress block goes to `melden`. Success: the end of ffmpeg's error output
// (Fehlerende::text). Errors: `abbruch()` when the job was cancelled (before the start or at any
// time until the end), the start failure, or the last non-blank lines of the error output
// (Fehlerende::letzte_zeilen), also when ffmpeg exits with 0 but reports that it could not finish
// writing its output; a failed run that printed nothing says its exit status or signal. `dauer` is
// the expected output duration that progress is measured against (0 or less: unknown); `ordner` the
// child's current folder when it needs one. An exception (from `melden`) kills and reaps the child
// before it leaves.
Ergebnis<std::string> laufen(const std::filesystem::path& ffmpeg,
                             const std::vector<std::string>& argumente, double dauer,
                             LaufGriff& griff, const FortschrittMelder& melden,
                             const std::optional<std::filesystem::path>& ordner = std::nullopt,
                             plattform::Starter& starter = plattform::linux_starter());

// One run through the runner under the job's handle for a list that asks for no progress output
// (the search's samples and levels, the preview's display copy and VMAF). Success: the end of
// ffmpeg's error output.
Ergebnis<std::string> ohne_fortschritt_laufen(const std::filesystem::path& ffmpeg,
                                              const std::vector<std::string>& argumente,
                                              LaufGriff& griff);

}  // namespace zarvik
