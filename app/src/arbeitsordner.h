#pragma once
// Where the program keeps its files: the application's local data folder, the work folder with
// its temporary subfolders, and the take-over of the former data folder at start.

#include <filesystem>
#include <optional>
#include <utility>

#include "kern/ergebnis.h"

namespace zarvik {

// $XDG_DATA_HOME, else $HOME/.local/share; only absolute values count. None when neither is set.
std::optional<std::filesystem::path> datenbasis();

// The application's local data folder: the base joined with the identifier. The page's files
// (previews) may come only from below it.
std::optional<std::filesystem::path> anwendungsordner();

// The work folder, computed on each call: the local data folder, never created here. Without one,
// the temporary folder joined with "Zarvik-<uid>", created with mode 0700 and used only when it is
// a real folder of this user, since anyone may create names in the temporary folder.
Ergebnis<std::filesystem::path> arbeitsordner();

// The setup hook: deletes the work folder's "proben", "vorschau" and "ton" with everything in
// them, ignoring every failure. "ffmpeg" is never touched.
void aufraeumen();

// A job's temporary folder below the work folder ("proben/<id>", "ton/<id>"), deleted with
// everything in it when the call ends, on every path; one that was never made is no error.
class Jobordner {
 public:
  explicit Jobordner(std::filesystem::path pfad) : pfad_(std::move(pfad)) {}
  ~Jobordner();
  Jobordner(const Jobordner&) = delete;
  Jobordner& operator=(const Jobordner&) = delete;

  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  std::filesystem::path pfad_;
};

// Renames the former data folder to the current one when the former is a folder and the current
// one cannot be found. Every failure is ignored.
void frueheren_ordner_uebernehmen();

}  // namespace zarvik
