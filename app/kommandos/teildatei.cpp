#include "app/kommandos/teildatei.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "kern/plattform/prozess.h"
#include "kern/texte.h"
#include "kern/zielpfad.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// A partial file that vanishes between the name search and the claim sends the search round
// again; this many rounds only a file system that contradicts itself needs.
constexpr int hoechstens_versuche = 100;

Fehler zielordner_fehler(int nummer) {
  return Fehler{text_waehlen(texte::zielordner) + ": " + plattform::systemfehler_text(nummer)};
}

Ergebnis<void> ordner_anlegen(const fs::path& ziel) {
  if (!ziel.has_parent_path()) return {};
  std::error_code fehler;
  fs::create_directories(ziel.parent_path(), fehler);
  if (fehler) return zielordner_fehler(fehler.value());
  return {};
}

// 0 when the file was created here, else errno (EEXIST when anything of that name exists).
int anlegen(const fs::path& pfad) {
  const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// Taken as the name search sees it: by anything but a dangling link.
bool belegt(const fs::path& pfad) {
  std::error_code fehler;
  return fs::exists(fs::status(pfad, fehler));
}

int umbenennen_ohne_ersetzen(const fs::path& von, const fs::path& nach) {
  if (::renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int f = errno;
  if (f != EINVAL && f != EEXIST) return f;
  // A file system that cannot refuse by itself (EINVAL), or a dangling link in the way: look,
  // then rename.
  if (belegt(nach)) return EEXIST;
  return std::rename(von.c_str(), nach.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Teildatei::Teildatei(fs::path ziel) : ziel_(std::move(ziel)), pfad_(teilpfad(ziel_)) {}

Teildatei::Teildatei(Teildatei&& andere) noexcept
    : ziel_(std::move(andere.ziel_)),
      pfad_(std::move(andere.pfad_)),
      zustaendig_(std::exchange(andere.zustaendig_, false)) {}

Teildatei::~Teildatei() {
  loeschen();
}

void Teildatei::loeschen() {
  if (!zustaendig_) return;
  zustaendig_ = false;
  std::error_code egal;
  fs::remove(pfad_, egal);
}

Ergebnis<void> Teildatei::einsetzen() {
  // Moved or not, the file is no longer ours to delete: it holds the finished encode.
  zustaendig_ = false;
  if (const int f = umbenennen_ohne_ersetzen(pfad_, ziel_); f != 0)
    return Fehler{text_waehlen(texte::umbenennen) + ": " + plattform::systemfehler_text(f)};
  return {};
}

Ergebnis<Teildatei> ziel_beanspruchen(const Info& info, const Einstellungen& e) {
  auto ziel = zielpfad_finden(info, e);
  if (!ziel) return Fehler{ziel.fehler()};
  if (auto angelegt = ordner_anlegen(ziel.wert()); !angelegt) return Fehler{angelegt.fehler()};
  for (int versuch = 1;; ++versuch) {
    const int f = anlegen(teilpfad(ziel.wert()));
    if (f == 0) return Teildatei(std::move(ziel).wert());
    if (f != EEXIST || versuch == hoechstens_versuche) return zielordner_fehler(f);
    ziel = zielpfad_finden(info, e);  // another job's partial file takes that name now
    if (!ziel) return Fehler{ziel.fehler()};
  }
}

}  // namespace zarvik
