/*
 * Unpacks the two tools from a tar.xz archive and puts them in place as a pair.
 * werkzeuge_auspacken walks the entries, eintrag_schreiben copies a matching one into a NeueDatei,
 * and the finished file passes to Werkzeugpaar, which holds it until einsetzen renames it. At each
 * stage the current owner deletes its temporary file when destroyed, so an error return needs no
 * cleanup of its own.
 */
#include "app/kommandos/auspacken.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kern/plattform/datei.h"
#include "kern/plattform/prozess.h"
#include "kern/texte.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t lesepuffer = std::size_t{1} << 20;

using Leser = std::unique_ptr<archive, decltype(&archive_read_free)>;

Fehler kaputt(archive* a) {
  const char* beschreibung = archive_error_string(a);
  return Fehler{text_waehlen(texte::archiv_kaputt) + ": " +
                (beschreibung != nullptr ? beschreibung : "unknown error")};
}

Fehler zu_gross(std::string_view name) {
  return Fehler{einsetzen(text_waehlen(texte::eintrag_zu_gross), {name})};
}

// A new file of its own in `ziel`, closed again on every way out.
class NeueDatei {
 public:
  explicit NeueDatei(const fs::path& ziel, std::string_view name) {
    std::string vorlage = (ziel / (std::string(name) + ".neu-XXXXXX")).string();
    // Replaces the six X in place with a unique ending and creates the file, so pfad_ is taken
    // from the changed text. On failure pfad_ stays empty and the destructor has nothing to
    // remove.
    fd_ = ::mkostemp(vorlage.data(), O_CLOEXEC);
    if (fd_ >= 0) pfad_ = vorlage;
  }
  ~NeueDatei() {
    if (fd_ >= 0) ::close(fd_);
    if (!pfad_.empty()) {
      std::error_code egal;
      fs::remove(pfad_, egal);
    }
  }
  NeueDatei(const NeueDatei&) = delete;
  NeueDatei& operator=(const NeueDatei&) = delete;

  int fd() const { return fd_; }
  // Executable for everyone, on disk and closed; then the caller owns the file. 0, or the errno.
  int fertigstellen(fs::path& pfad) {
    // Written to disk before the later rename, so that the final name does not come to stand for
    // data still in memory.
    if (::fchmod(fd_, 0755) != 0 || ::fsync(fd_) != 0) return errno;
    // Given up before closing, so the destructor does not close the same number again, even when
    // close reports an error.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return errno;
    // Emptying pfad_ passes the file on; after an earlier failure it is still set and the
    // destructor deletes the file.
    pfad = std::exchange(pfad_, fs::path());
    return 0;
  }

 private:
  int fd_ = -1;
  fs::path pfad_;
};

Ergebnis<fs::path> eintrag_schreiben(archive* a, archive_entry* eintrag, const fs::path& ziel,
                                     std::string_view werkzeug) {
  const std::string_view name = archive_entry_pathname(eintrag);
  // The limit itself, 512 × 1048576 = 536870912 bytes, still passes. This refuses early by the
  // size the header declares; the count in the loop below covers what is really delivered.
  if (archive_entry_size(eintrag) > static_cast<la_int64_t>(groesste_werkzeugdatei))
    return zu_gross(name);
  NeueDatei datei(ziel, werkzeug);
  if (datei.fd() < 0) return plattform::systemfehler(errno);
  std::vector<char> puffer(lesepuffer);
  std::uint64_t geschrieben = 0;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, puffer.data(), puffer.size());
    if (n < 0) return kaputt(a);
    if (n == 0) break;
    geschrieben += static_cast<std::uint64_t>(n);
    if (geschrieben > groesste_werkzeugdatei) return zu_gross(name);
    if (const int f = plattform::alles_schreiben(
            datei.fd(), std::string_view(puffer.data(), static_cast<std::size_t>(n)));
        f != 0)
      return plattform::systemfehler(f);
  }
  fs::path pfad;
  if (const int f = datei.fertigstellen(pfad); f != 0) return plattform::systemfehler(f);
  return pfad;
}

bool einfache_datei(archive_entry* eintrag) {
  // A hard link can be reported as a regular file although it carries another entry's name, hence
  // the second test.
  return archive_entry_filetype(eintrag) == AE_IFREG && archive_entry_hardlink(eintrag) == nullptr;
}

}  // namespace

std::optional<std::size_t> werkzeug_im_archiv(std::string_view eintragsname) {
  // "x/bin/ffprobe" gives 1, but "bin/ffprobe" gives none, since the slash before "bin" is
  // required. "x/bin/y/ffmpeg" gives 0: folders may follow.
  if (eintragsname.find("/bin/") == std::string_view::npos) return std::nullopt;
  const std::string_view letzter = eintragsname.substr(eintragsname.rfind('/') + 1);
  for (std::size_t i = 0; i < werkzeugnamen.size(); ++i)
    if (letzter == werkzeugnamen[i]) return i;
  return std::nullopt;
}

// A moved-from optional still counts as set, so the source is emptied explicitly and its
// destructor deletes nothing.
Werkzeugpaar::Werkzeugpaar(Werkzeugpaar&& anderes) noexcept
    : ziel_(std::move(anderes.ziel_)), neu_(std::exchange(anderes.neu_, {})) {}

Werkzeugpaar::~Werkzeugpaar() {
  for (const auto& datei : neu_) {
    std::error_code egal;
    if (datei) fs::remove(*datei, egal);
  }
}

void Werkzeugpaar::setzen(std::size_t werkzeug, fs::path datei) {
  std::error_code egal;
  if (neu_[werkzeug]) fs::remove(*neu_[werkzeug], egal);
  neu_[werkzeug] = std::move(datei);
}

Ergebnis<void> Werkzeugpaar::einsetzen() {
  // Both are checked before the first rename, so an incomplete pair leaves the installed tools
  // untouched.
  for (const auto& datei : neu_)
    if (!datei) return Fehler{text_waehlen(texte::download_unvollstaendig)};
  for (std::size_t i = 0; i < neu_.size(); ++i) {
    // Replaces an existing tool in one step. rename works only within one file system, which holds
    // because the temporary files were created in the target folder itself.
    if (std::rename(neu_[i]->c_str(), (ziel_ / werkzeugnamen[i]).c_str()) != 0)
      return plattform::systemfehler(errno);
    // The temporary name is gone, so the destructor must no longer try to delete it.
    neu_[i].reset();
  }
  return {};
}

Ergebnis<Werkzeugpaar> werkzeuge_auspacken(const fs::path& archiv, const fs::path& ziel) {
  Leser leser(archive_read_new(), archive_read_free);
  if (!leser) return Fehler{text_waehlen(texte::archiv_kaputt) + ": out of memory"};
  archive* a = leser.get();
  archive_read_support_filter_xz(a);
  archive_read_support_format_tar(a);
  if (archive_read_open_filename(a, archiv.c_str(), lesepuffer) != ARCHIVE_OK) return kaputt(a);
  Werkzeugpaar paar(ziel);
  archive_entry* eintrag = nullptr;
  for (;;) {
    const int r = archive_read_next_header(a, &eintrag);
    if (r == ARCHIVE_EOF) break;
    // libarchive's codes fall as the trouble grows: an entry with a mere warning is still used,
    // anything worse ends the unpacking.
    if (r < ARCHIVE_WARN) return kaputt(a);
    const char* name = archive_entry_pathname(eintrag);
    const auto werkzeug = name != nullptr ? werkzeug_im_archiv(name) : std::nullopt;
    // The next header call skips the data of an entry passed over here. The loop also goes on once
    // both tools are found, so damage further back still fails the whole archive, and a later
    // entry for the same tool replaces the earlier one.
    if (!werkzeug || !einfache_datei(eintrag)) continue;
    auto datei = eintrag_schreiben(a, eintrag, ziel, werkzeugnamen[*werkzeug]);
    if (!datei) return Fehler{datei.fehler()};
    paar.setzen(*werkzeug, std::move(datei).wert());
  }
  return paar;
}

}  // namespace zarvik
