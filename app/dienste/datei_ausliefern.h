#pragma once
// Serves one local file to the page over HTTP: only what the local-file scope lets through
// (`vorschau_datei`), with its MIME type and with byte ranges, so a player can seek and loop.
// The window's file server and the test host's GET /datei answer through this one function;
// both keep Range from the library (verbindungen.h), so this answer alone reads it.

#include <httplib.h>

namespace zarvik {

// Answers a GET (or HEAD) whose parameter `pfad` names the file: 200 with the whole file, 206
// with the asked range and Content-Range, 416 for a range past the end, 404 for anything the
// scope refuses or that cannot be opened.
void datei_ausliefern(const httplib::Request& anfrage, httplib::Response& antwort);

}  // namespace zarvik
