#pragma once
// The byte ranges that a local file's route answers, as one table that both servers' route tests
// walk: the window's file server and the test host's GET /datei.

#include <httplib.h>

#include <functional>
#include <string>

namespace zarvik::test {

// Asks for every case with `holen` (the Range header given, or none) and checks status,
// Content-Range, Content-Length and bytes against `inhalt`, a file of 1000 bytes.
void bereiche_pruefen(const std::function<httplib::Result(const httplib::Headers&)>& holen,
                      const std::string& inhalt);

}  // namespace zarvik::test
