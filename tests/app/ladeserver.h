#pragma once
// A local HTTPS server for the ffmpeg download, made at test time: a certificate authority and a
// certificate for 127.0.0.1 made with openssl in the build folder, a server on loopback that
// answers from a table of paths, and tar.xz archives built with libarchive.

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarvik::test {

// The files made once per build folder; `ca` is what the client trusts.
struct Zertifikate {
  std::filesystem::path ca;
  std::filesystem::path zertifikat;
  std::filesystem::path schluessel;
};
Zertifikate zertifikate();

// One answer of the server.
struct Angebot {
  enum class Art {
    mit_laenge,     // the whole body with its Content-Length
    ohne_laenge,    // chunked, no length announced
    abgeschnitten,  // a Content-Length, then the connection ends after half of the body
    haengt,         // half of the body, then nothing more until the server ends
    stockt,         // a Content-Length, the first 1000 bytes, then nothing until the server ends
    endlos,         // chunked, `inhalt` again and again until the client goes
    weiterleitung,  // 302 to `inhalt`
  };
  std::string inhalt;
  Art art = Art::mit_laenge;
  std::string typ = "application/octet-stream";  // a text type is sent gzip-encoded on request
};

class Ladeserver {
 public:
  Ladeserver();
  ~Ladeserver();
  Ladeserver(const Ladeserver&) = delete;
  Ladeserver& operator=(const Ladeserver&) = delete;

  // From now on GET `pfad` is answered so; every other path gets 404.
  void anbieten(const std::string& pfad, Angebot angebot);
  std::string adresse(std::string_view pfad) const;  // https://127.0.0.1:PORT + pfad
  int port() const { return port_; }

 private:
  void antworten(const httplib::Request& anfrage, httplib::Response& antwort);

  httplib::SSLServer server_;
  int port_ = 0;
  std::thread faden_;
  std::mutex mutex_;
  std::condition_variable ende_cv_;
  bool ende_ = false;
  std::map<std::string, Angebot> angebote_;
};

// One entry of a test archive.
struct Eintrag {
  enum class Art { datei, verweis, harter_verweis, geraet };
  std::string name;
  std::string inhalt;  // a file's content; a link's target
  Art art = Art::datei;
};

// The entries as a pax tar archive compressed with xz.
std::string archiv_bauen(const std::vector<Eintrag>& eintraege);

// `bytes` compressed with xz alone, no archive around them.
std::string xz_packen(std::string_view bytes);

// A tar header (ustar) of a regular file `name` that claims `groesse` bytes.
std::string tar_kopf(std::string_view name, std::uint64_t groesse);

// The same pseudo-random bytes for the same length.
std::string zufallsbytes(std::size_t anzahl);

// SHA-256 in lower-case hex, computed by OpenSSL directly.
std::string sha256(std::string_view bytes);

}  // namespace zarvik::test
