#pragma once
// The output of one encode and its partial file: the partial file is claimed for this job alone
// before ffmpeg writes it, moved to the output's name only when it is complete, and deleted on
// every other way out, an escaping exception included.

#include <filesystem>

#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/info.h"

namespace zarvik {

class Teildatei {
 public:
  Teildatei(const Teildatei&) = delete;
  Teildatei& operator=(const Teildatei&) = delete;
  Teildatei(Teildatei&& andere) noexcept;
  Teildatei& operator=(Teildatei&&) = delete;
  // Deletes the partial file unless it was moved into place or kept.
  ~Teildatei();

  const std::filesystem::path& ziel() const { return ziel_; }
  const std::filesystem::path& pfad() const { return pfad_; }

  // Moves the partial file to the output's name, but never over a file of that name that
  // appeared meanwhile. On failure it is kept, with everything ffmpeg wrote: "Umbenennen: …".
  Ergebnis<void> einsetzen();

  // Deletes the partial file now; one that is already gone is no error.
  void loeschen();

 private:
  friend Ergebnis<Teildatei> ziel_beanspruchen(const Info& info, const Einstellungen& e);
  explicit Teildatei(std::filesystem::path ziel);

  std::filesystem::path ziel_;
  std::filesystem::path pfad_;
  bool zustaendig_ = true;  // the partial file is still ours to delete
};

// Finds the output path, creates its folder with every missing parent and claims the partial
// file by creating it empty and exclusively (ffmpeg's "-y" then writes into it). A name whose
// partial file another job claimed a moment ago gives way to the next free name.
// Errors: "Zielordner: " and the system's text; the name search's own error.
Ergebnis<Teildatei> ziel_beanspruchen(const Info& info, const Einstellungen& e);

}  // namespace zarvik
