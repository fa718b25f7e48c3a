#pragma once
// The window's server for local files: WebKitGTK's media player cannot load a video from the
// page's own scheme, but plays and seeks one from http://127.0.0.1. So the window serves the
// files of the local-file scope on 127.0.0.1 at a free port, each address carrying a secret made
// fresh for this run; nothing else is served. Other users' connections without the secret hold
// no thread of it (verbindungen.h).

#include <string>
#include <thread>

#include "app/dienste/verbindungen.h"

namespace zarvik {

class Dateiserver {
 public:
  // Listens at once; without a free port it serves nothing and `ursprung` is empty.
  Dateiserver();
  Dateiserver(const Dateiserver&) = delete;
  Dateiserver& operator=(const Dateiserver&) = delete;
  ~Dateiserver();

  // "http://127.0.0.1:PORT"
  const std::string& ursprung() const { return ursprung_; }
  const std::string& schluessel() const { return schluessel_; }

 private:
  std::string schluessel_;
  std::string ursprung_;
  Schluesselserver server_;
  std::thread faden_;
};

}  // namespace zarvik
