/*
 * Derives each path afresh from the environment, so the functions share no state. The data base
 * gives the application folder, which serves as the work folder; the per-user temporary folder
 * steps in only when there is no base. The take-over of the former folder works only while the
 * current one is absent, so it has to run before anything creates that.
 */
#include "app/src/arbeitsordner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/src/identitaet.h"
#include "kern/plattform/prozess.h"
#include "kern/texte.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// A relative value counts as unset: XDG_DATA_HOME=data falls through to HOME.
std::optional<fs::path> absoluter_pfad_aus(const char* variable) {
  const char* wert = std::getenv(variable);
  if (wert == nullptr || *wert == '\0') return std::nullopt;
  fs::path pfad(wert);
  if (!pfad.is_absolute()) return std::nullopt;
  return pfad;
}

Fehler ordner_fehler(const std::string& detail) {
  return Fehler{text_waehlen(texte::arbeitsordner) + ": " + detail};
}

Fehler ordner_fehler(int nummer) {
  return ordner_fehler(plattform::systemfehler_text(nummer));
}

Ergebnis<fs::path> ausweichordner() {
  std::error_code fehler;
  fs::path temp = fs::temp_directory_path(fehler);
  if (fehler) temp = "/tmp";
  const fs::path ordner = temp / ("Zarvik-" + ganzzahl_text(geteuid()));
  // A folder left by an earlier run is accepted here; the checks below decide whether it may be
  // used.
  if (::mkdir(ordner.c_str(), 0700) != 0 && errno != EEXIST) return ordner_fehler(errno);
  struct stat info {};
  // lstat does not follow links, so a symbolic link under this name fails the folder test.
  if (::lstat(ordner.c_str(), &info) != 0) return ordner_fehler(errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
    return ordner_fehler(einsetzen(text_waehlen(texte::nicht_eigener_ordner), {ordner.string()}));
  // An existing folder may have other mode bits, and the umask can take some from a new one.
  if ((info.st_mode & 07777) != 0700 && ::chmod(ordner.c_str(), 0700) != 0)
    return ordner_fehler(errno);
  return ordner;
}

}  // namespace

std::optional<fs::path> datenbasis() {
  if (auto xdg = absoluter_pfad_aus("XDG_DATA_HOME")) return xdg;
  if (auto heim = absoluter_pfad_aus("HOME")) return *heim / ".local" / "share";
  return std::nullopt;
}

std::optional<fs::path> anwendungsordner() {
  auto basis = datenbasis();
  if (!basis) return std::nullopt;
  return *basis / kennung;
}

Ergebnis<fs::path> arbeitsordner() {
  if (auto ordner = anwendungsordner()) return *ordner;
  return ausweichordner();
}

void aufraeumen() {
  auto ordner = arbeitsordner();
  if (!ordner) return;
  for (const char* unterordner : {"proben", "vorschau", "ton"}) {
    // Each subfolder is tried on its own, so one failure does not keep the others.
    std::error_code egal;
    fs::remove_all(ordner.wert() / unterordner, egal);
  }
}

void frueheren_ordner_uebernehmen() {
  auto basis = datenbasis();
  if (!basis) return;
  const fs::path frueher = *basis / fruehere_kennung;
  const fs::path jetzt = *basis / kennung;
  std::error_code fehler;
  if (!fs::is_directory(fs::status(frueher, fehler)) || fehler) return;
  // A missing path also sets the error code, which lets the rename go ahead.
  static_cast<void>(fs::status(jetzt, fehler));
  if (!fehler) return;  // the current folder's metadata can be read: it is there
  fs::rename(frueher, jetzt, fehler);
}

Ergebnis<Jobordner> Jobordner::anlegen(const fs::path& basis, const std::string& id) {
  const fs::path eltern = basis / id;
  // Another call's end may remove the id's folder between the two steps: then again.
  for (int versuch = 0; versuch < 100; ++versuch) {
    std::error_code fehler;
    fs::create_directories(eltern, fehler);
    if (fehler) return Fehler{fehler.message()};
    // mkdtemp overwrites the six X in place, so the string then holds the created folder's name.
    std::string vorlage = (eltern / "XXXXXX").string();
    if (::mkdtemp(vorlage.data()) != nullptr) return Jobordner(fs::path(vorlage));
    if (errno != ENOENT) return plattform::systemfehler(errno);
  }
  return plattform::systemfehler(ENOENT);
}

Jobordner::~Jobordner() {
  // Empty after a move, so only the last holder deletes the folder.
  if (pfad_.empty()) return;
  std::error_code egal;
  fs::remove_all(pfad_, egal);
  fs::remove(pfad_.parent_path(), egal);  // fails while another call's folder is in it
}

}  // namespace zarvik
