#pragma once
// Where the program keeps its files: the application's local data folder, the work folder with
// its temporary subfolders, and the take-over of the former data folder at start.

#include <filesystem>
#include <optional>
#include <string>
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

// A job's temporary folder below the work folder: "<basis>/<id>/<a fresh name>" ("proben",
// "ton"), made for this call alone, so that calls with one id at once never share a folder. It is
// deleted with everything in it when the call ends, on every path, and "<basis>/<id>" with it once
// no other call uses that.
class Jobordner {
 public:
  // Errors: the system's text.
  static Ergebnis<Jobordner> anlegen(const std::filesystem::path& basis, const std::string& id);

  Jobordner(Jobordner&& anderer) noexcept : pfad_(std::exchange(anderer.pfad_, {})) {}
  Jobordner& operator=(Jobordner&&) = delete;
  Jobordner(const Jobordner&) = delete;
  Jobordner& operator=(const Jobordner&) = delete;
  ~Jobordner();

  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  explicit Jobordner(std::filesystem::path pfad) : pfad_(std::move(pfad)) {}

  std::filesystem::path pfad_;  // empty once moved from
};

// Renames the former data folder to the current one when the former is a folder and the current
// one cannot be found. Every failure is ignored.
void frueheren_ordner_uebernehmen();

}  // namespace zarvik
