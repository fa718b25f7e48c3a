/*
 * Turns the `pfad` parameter into an open file and answers with all of it, one range of it, or an
 * error status. The scope check comes first, then the descriptor is opened, and type and size are
 * taken from that descriptor. The body is not read here: the library calls the reader from `leser`
 * while it sends, after `datei_ausliefern` has returned. The reader therefore shares ownership of
 * the descriptor, which closes with its last holder.
 */
#include "app/dienste/datei_ausliefern.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string>

#include "app/dienste/byte_bereich.h"
#include "app/src/seiten.h"
#include "app/src/vorschau_bereich.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace {

constexpr const char* klartext = "text/plain; charset=utf-8";
constexpr std::size_t stueck = 64 * 1024;

// Owns the descriptor and closes it once; a copy would close it a second time, so copying is off
// and sharing goes through shared_ptr.
class Offen {
 public:
  explicit Offen(int fd) : fd_(fd) {}
  Offen(const Offen&) = delete;
  Offen& operator=(const Offen&) = delete;
  ~Offen() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

void nicht_gefunden(httplib::Response& antwort) {
  antwort.status = 404;
  antwort.set_content("Not Found", klartext);
}

// Sends `laenge` bytes from `anfang` in pieces; a file that shrank meanwhile ends the answer.
httplib::ContentProvider leser(std::shared_ptr<Offen> datei, std::uint64_t anfang) {
  return [datei = std::move(datei), anfang](std::size_t versatz, std::size_t laenge,
                                            httplib::DataSink& senke) {
    std::array<char, stueck> puffer;
    // One call sends at most 64 KiB; the library calls again with a larger `versatz` for the rest.
    const std::size_t n = std::min(laenge, puffer.size());
    ssize_t gelesen = -1;
    do {
      // `versatz` counts from the start of the answer, not of the file: with `anfang` 1000 and
      // `versatz` 65536 it reads at 66536. A read interrupted by a signal is repeated.
      gelesen = ::pread(datei->fd(), puffer.data(), n, static_cast<off_t>(anfang + versatz));
    } while (gelesen < 0 && errno == EINTR);
    if (gelesen <= 0) return false;
    return senke.write(puffer.data(), static_cast<std::size_t>(gelesen));
  };
}

}  // namespace

void datei_ausliefern(const httplib::Request& anfrage, httplib::Response& antwort) {
  const auto pfad =
      anfrage.has_param("pfad") ? vorschau_datei(anfrage.get_param_value("pfad")) : std::nullopt;
  if (!pfad) return nicht_gefunden(antwort);
  const int fd = ::open(pfad->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nicht_gefunden(antwort);
  // Taken over before the checks below, so their early return closes the descriptor too.
  auto datei = std::make_shared<Offen>(fd);
  struct stat info {};
  // Opening a directory for reading succeeds, so the type is checked here, on the descriptor and
  // not on the path, which could name another file by now.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nicht_gefunden(antwort);
  const auto groesse = static_cast<std::uint64_t>(info.st_size);
  const std::string groesse_text = ganzzahl_text(groesse);

  antwort.set_header("Accept-Ranges", "bytes");
  const Bytebereich bereich = bytebereich_lesen(anfrage.get_header_value("Range"), groesse);
  if (bereich.art == Bytebereich::Art::unerfuellbar) {
    antwort.status = 416;
    antwort.set_header("Content-Range", "bytes */" + groesse_text);
    return;
  }
  std::uint64_t von = 0;
  std::uint64_t laenge = groesse;
  if (bereich.art == Bytebereich::Art::teil) {
    von = bereich.von;
    // Both ends are included: 0 to 499 is 500 bytes.
    laenge = bereich.bis - bereich.von + 1;
    antwort.status = 206;
    antwort.set_header("Content-Range", "bytes " + ganzzahl_text(bereich.von) + "-" +
                                            ganzzahl_text(bereich.bis) + "/" + groesse_text);
  }
  antwort.set_content_provider(static_cast<std::size_t>(laenge),
                               std::string(mime_typ(pfad->string())), leser(datei, von));
}

}  // namespace zarvik
