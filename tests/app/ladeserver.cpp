#include "ladeserver.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>

#include "hilfen.h"
#include "tests/hilfen/fixturen.h"

namespace zarvik::test {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t stueck = 64 * 1024;  // what the server writes at once

void openssl(const std::vector<std::string>& argumente, const fs::path& ordner) {
  std::vector<std::string> argv = {"openssl"};
  argv.insert(argv.end(), argumente.begin(), argumente.end());
  for (std::string& a : argv)
    if (a.starts_with("@")) a = (ordner / a.substr(1)).string();
  const auto a = pruefung::begrenzt_laufen(argv, 60, 1024);
  if (a.code != 0) throw std::runtime_error("openssl failed: " + a.fehler);
}

// Makes a chain of two: a self-signed CA, and a server certificate signed by it, so a client that
// trusts ca.pem can verify the server. The last step reads what the earlier ones wrote, so their
// order is fixed.
void zertifikate_machen(const fs::path& ordner) {
  const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-nodes"};
  auto mit = [&](std::vector<std::string> vorne, std::vector<std::string> hinten) {
    vorne.insert(vorne.end(), hinten.begin(), hinten.end());
    return vorne;
  };
  openssl(mit(mit({"req", "-x509"}, ec),
              {"-keyout", "@ca.key", "-out", "@ca.pem", "-days", "3650", "-subj",
               "/CN=Zarvik Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
               "keyUsage=critical,keyCertSign,cRLSign"}),
          ordner);
  openssl(mit(mit({"req"}, ec),
              {"-keyout", "@server.key", "-out", "@server.csr", "-subj", "/CN=127.0.0.1"}),
          ordner);
  // The address has to stand in subjectAltName, where clients look for it when they connect to an
  // IP. The extensions go through a file because the signing step does not take them from the
  // request by default.
  datei_schreiben(ordner / "server.ext",
                  "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
  openssl({"x509", "-req", "-in", "@server.csr", "-CA", "@ca.pem", "-CAkey", "@ca.key",
           "-set_serial", "1", "-days", "3650", "-extfile", "@server.ext", "-out", "@server.pem"},
          ordner);
}

// Reporting n tells libarchive that the whole block was taken. The target is the string given to
// schreiber(), which must therefore outlive the archive.
la_ssize_t anhaengen(archive*, void* ziel, const void* daten, std::size_t n) {
  static_cast<std::string*>(ziel)->append(static_cast<const char*>(daten), n);
  return static_cast<la_ssize_t>(n);
}

// The codes of libarchive fall with severity, so a warning passes and anything worse throws.
void pruefen(archive* a, int r) {
  if (r < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(a));
}

// A writer into `ziel` with the xz filter at its fastest level; `format` sets the format.
archive* schreiber(std::string& ziel, int (*format)(archive*)) {
  archive* a = archive_write_new();
  pruefen(a, archive_write_add_filter_xz(a));
  pruefen(a, archive_write_set_filter_option(a, "xz", "compression-level", "0"));
  pruefen(a, format(a));
  pruefen(a, archive_write_open(a, &ziel, nullptr, anhaengen, nullptr));
  return a;
}

void eintrag_schreiben(archive* a, const Eintrag& e) {
  archive_entry* eintrag = archive_entry_new();
  archive_entry_set_pathname(eintrag, e.name.c_str());
  archive_entry_set_perm(eintrag, 0755);
  switch (e.art) {
    case Eintrag::Art::datei:
      archive_entry_set_filetype(eintrag, AE_IFREG);
      // The size is part of the tar header and must be known before the header is written; the
      // content follows afterwards.
      archive_entry_set_size(eintrag, static_cast<la_int64_t>(e.inhalt.size()));
      break;
    case Eintrag::Art::verweis:
      archive_entry_set_filetype(eintrag, AE_IFLNK);
      archive_entry_set_symlink(eintrag, e.inhalt.c_str());
      break;
    // A hard link is a regular entry that carries a target and no data of its own; here inhalt is
    // that target, as it is for the symbolic link.
    case Eintrag::Art::harter_verweis:
      archive_entry_set_filetype(eintrag, AE_IFREG);
      archive_entry_set_hardlink(eintrag, e.inhalt.c_str());
      break;
    case Eintrag::Art::geraet:
      archive_entry_set_filetype(eintrag, AE_IFCHR);
      archive_entry_set_rdev(eintrag, makedev(1, 3));
      break;
  }
  pruefen(a, archive_write_header(a, eintrag));
  if (e.art == Eintrag::Art::datei && !e.inhalt.empty())
    if (archive_write_data(a, e.inhalt.data(), e.inhalt.size()) < 0)
      throw std::runtime_error(archive_error_string(a));
  archive_entry_free(eintrag);
}

void schliessen(archive* a) {
  // Closing pushes the end of the archive and the rest of the xz stream through anhaengen(). The
  // string is complete after this and not before.
  pruefen(a, archive_write_close(a));
  archive_write_free(a);
}

// Each connection on a thread of its own, the first on the accepting thread itself. The library's
// pool hands connections over in code built without ThreadSanitizer, and the library sets up its
// request reading (function-local statics) on first use: a connection thread that had not seen
// that set-up would read as racing it. Started after the first connection has ended, every thread
// has seen it. Only the accepting thread calls these.
class FadenJeVerbindung : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> verbindung) override {
    if (!erste_bedient_) {
      erste_bedient_ = true;
      verbindung();
      return;
    }
    faeden_.emplace_back(std::move(verbindung));
  }
  // A stuck connection returns after the end flag is set, so these joins rely on the destructor of
  // Ladeserver having done that first.
  void shutdown() override {
    for (std::thread& f : faeden_) f.join();
    faeden_.clear();
  }

 private:
  bool erste_bedient_ = false;
  std::vector<std::thread> faeden_;
};

}  // namespace

Zertifikate zertifikate() {
  const fs::path ordner = pruefung::bau_ordner() / "https";
  const Zertifikate z{ordner / "ca.pem", ordner / "server.pem", ordner / "server.key"};
  // The folder appears in one piece through the rename below, so this one file stands for the
  // complete set.
  if (fs::exists(z.zertifikat)) return z;
  // Test processes run side by side: each makes its own set and the first to rename wins.
  const fs::path teil = pruefung::bau_ordner() / ("https-teil-" + std::to_string(getpid()));
  fs::remove_all(teil);
  fs::create_directories(teil);
  zertifikate_machen(teil);
  std::error_code schon_da;
  // Renaming onto a folder that already has files in it fails. The slower process then drops its
  // own set and uses the winner's, which lies under the same paths.
  fs::rename(teil, ordner, schon_da);
  if (schon_da) fs::remove_all(teil);
  return z;
}

Ladeserver::Ladeserver()
    : server_(zertifikate().zertifikat.c_str(), zertifikate().schluessel.c_str()) {
  if (!server_.is_valid()) throw std::runtime_error("the HTTPS server cannot use its certificate");
  server_.Get(".*", [this](const httplib::Request& anfrage, httplib::Response& antwort) {
    antworten(anfrage, antwort);
  });
  server_.new_task_queue = [] { return new FadenJeVerbindung; };
  // The system picks a free port, so test processes side by side do not collide.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  faden_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The first connection, alone (see FadenJeVerbindung); it ends with its one request.
  httplib::SSLClient vorlauf("127.0.0.1", port_);
  // No CA is given to this client, so it could not verify the server. Nothing is offered yet and
  // the answer is a 404, which is enough: the check below asks for a response, not for success.
  vorlauf.enable_server_certificate_verification(false);
  if (!vorlauf.Get("/")) throw std::runtime_error("the HTTPS server does not answer");
}

Ladeserver::~Ladeserver() {
  {
    // Set under the mutex so that a stuck answer cannot miss it between testing the flag and going
    // to sleep.
    std::lock_guard sperre(mutex_);
    ende_ = true;
  }
  ende_cv_.notify_all();
  server_.stop();
  faden_.join();
}

void Ladeserver::anbieten(const std::string& pfad, Angebot angebot) {
  std::lock_guard sperre(mutex_);
  angebote_[pfad] = std::move(angebot);
}

std::string Ladeserver::adresse(std::string_view pfad) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(pfad);
}

void Ladeserver::antworten(const httplib::Request& anfrage, httplib::Response& antwort) {
  Angebot a;
  {
    std::lock_guard sperre(mutex_);
    const auto treffer = angebote_.find(anfrage.path);
    if (treffer == angebote_.end()) {
      antwort.status = 404;
      return;
    }
    a = treffer->second;
  }
  // The providers below run after this function has returned, so they share ownership of the
  // content.
  auto inhalt = std::make_shared<const std::string>(std::move(a.inhalt));
  const std::size_t haelfte = inhalt->size() / 2;
  switch (a.art) {
    case Angebot::Art::mit_laenge:
      antwort.set_content(*inhalt, a.typ.c_str());
      break;
    case Angebot::Art::ohne_laenge:
      // Called again and again with the offset reached so far: 150000 bytes go out as 65536, 65536
      // and 18928, and the next call ends the stream.
      antwort.set_chunked_content_provider(
          a.typ, [inhalt](std::size_t stand, httplib::DataSink& senke) {
            if (stand >= inhalt->size()) {
              senke.done();
              return true;
            }
            return senke.write(inhalt->data() + stand, std::min(stueck, inhalt->size() - stand));
          });
      break;
    case Angebot::Art::endlos:
      // Ignores the offset and does not call done(), so the same content repeats until the
      // connection breaks off.
      antwort.set_chunked_content_provider(a.typ, [inhalt](std::size_t, httplib::DataSink& senke) {
        return senke.write(inhalt->data(), inhalt->size());
      });
      break;
    case Angebot::Art::abgeschnitten:
    case Angebot::Art::haengt:
    case Angebot::Art::stockt:
      // The full length is announced, but sending stops at bis. Of 10000 bytes, abgeschnitten
      // sends 5000 and hangs up, haengt sends 5000 and waits, and stockt sends 1000 and waits.
      antwort.set_content_provider(
          inhalt->size(), a.typ,
          [this, inhalt,
           bis = a.art == Angebot::Art::stockt ? std::min<std::size_t>(1000, inhalt->size())
                                               : haelfte,
           haengt = a.art != Angebot::Art::abgeschnitten](std::size_t stand, std::size_t,
                                                          httplib::DataSink& senke) {
            if (stand < bis)
              return senke.write(inhalt->data() + stand, std::min(stueck, bis - stand));
            if (haengt) {
              std::unique_lock sperre(mutex_);
              ende_cv_.wait(sperre, [this] { return ende_; });
            }
            return false;  // ends the connection
          });
      break;
    case Angebot::Art::weiterleitung:
      antwort.set_redirect(*inhalt);
      break;
  }
}

std::string archiv_bauen(const std::vector<Eintrag>& eintraege) {
  std::string aus;
  archive* a = schreiber(aus, archive_write_set_format_pax_restricted);
  for (const Eintrag& e : eintraege) eintrag_schreiben(a, e);
  schliessen(a);
  return aus;
}

std::string xz_packen(std::string_view bytes) {
  std::string aus;
  archive* a = schreiber(aus, archive_write_set_format_raw);
  // The raw format holds a single entry and does not store its name, so the result is a bare xz
  // stream without tar around it.
  eintrag_schreiben(a, {"roh", std::string(bytes)});
  schliessen(a);
  return aus;
}

// Gives a header block alone, with no data after it, so groesse can claim a size that nothing
// backs up. Its eleven octal digits reach up to 8 GiB less one byte.
std::string tar_kopf(std::string_view name, std::uint64_t groesse) {
  std::string kopf(512, '\0');
  const auto feld = [&](std::size_t stelle, std::size_t breite, std::string_view wert) {
    kopf.replace(stelle, std::min(wert.size(), breite), wert.substr(0, breite));
  };
  const auto oktal = [](std::uint64_t wert, int stellen) {
    std::array<char, 24> text{};
    std::snprintf(text.data(), text.size(), "%0*llo", stellen,
                  static_cast<unsigned long long>(wert));
    return std::string(text.data());
  };
  feld(0, 100, name);
  feld(100, 8, oktal(0755, 7));
  feld(108, 8, oktal(0, 7));
  feld(116, 8, oktal(0, 7));
  feld(124, 12, oktal(groesse, 11));
  feld(136, 12, oktal(0, 11));
  // The checksum is defined over the header with its own field filled with eight blanks. The sum
  // then overwrites seven of them, six digits and a NUL, and the eighth stays a blank.
  feld(148, 8, "        ");
  kopf[156] = '0';
  feld(257, 6, std::string_view("ustar\0", 6));
  feld(263, 2, "00");
  unsigned summe = 0;
  for (const char c : kopf) summe += static_cast<unsigned char>(c);
  feld(148, 7, oktal(summe, 6) + std::string(1, '\0'));
  return kopf;
}

std::string zufallsbytes(std::size_t anzahl) {
  // Seeded with the length, so the same length yields the same bytes in each run, and they hardly
  // compress.
  std::mt19937_64 zufall(anzahl);
  std::string bytes(anzahl, '\0');
  for (char& b : bytes) b = static_cast<char>(zufall() & 0xff);
  return bytes;
}

std::string sha256(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int laenge = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &laenge, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  std::string hex;
  for (unsigned int i = 0; i < laenge; ++i) {
    std::array<char, 3> paar{};
    std::snprintf(paar.data(), paar.size(), "%02x", digest[i]);
    hex += paar.data();
  }
  return hex;
}

}  // namespace zarvik::test
