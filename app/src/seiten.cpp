/*
 * Answers page requests from files built into the executable and assembles the scripts and content
 * rules that go with them. `schema_seite` checks the origin of the address, then `seite_holen`
 * finds the file by its exact path and takes the type from `mime_typ`. The shell scripts come from
 * a table of their own, which page requests do not search.
 */
#include "app/src/seiten.h"

#include <array>
#include <utility>

namespace zarvik {

namespace {

std::string_view eingebettet(std::span<const Eingebettet> dateien, std::string_view pfad) {
  for (const Eingebettet& d : dateien)
    if (d.pfad == pfad) return d.inhalt;
  return {};
}

}  // namespace

std::string_view mime_typ(std::string_view pfad) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> typen{{
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".woff2", "font/woff2"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/vnd.microsoft.icon"},
      {".jpg", "image/jpeg"},
      // The local files the page may load: preview pieces and their sources.
      {".mp4", "video/mp4"},
      {".m4v", "video/mp4"},
      {".mkv", "video/x-matroska"},
      {".webm", "video/webm"},
      {".mov", "video/quicktime"},
  }};
  for (const auto& [endung, typ] : typen)
    if (pfad.ends_with(endung)) return typ;
  return "application/octet-stream";
}

bool im_seitenursprung(std::string_view adresse) {
  return adresse.starts_with(seitenursprung) &&
         adresse.substr(seitenursprung.size()).starts_with('/');
}

Seitenantwort seite_holen(std::string_view pfad) {
  if (pfad == "/") pfad = "/index.html";
  for (const Eingebettet& d : seitendateien())
    if (d.pfad == pfad) return {200, mime_typ(pfad), d.inhalt};
  return {};
}

Seitenantwort schema_seite(std::string_view adresse, std::string_view pfad) {
  return im_seitenursprung(adresse) ? seite_holen(pfad) : Seitenantwort{};
}

std::string inhaltsregeln_mit_medien(std::string_view ursprung) {
  constexpr std::string_view medien = "media-src 'self'";
  std::string regeln(inhaltsregeln);
  // An origin X turns the rule into "media-src 'self' X;". `inhaltsregeln` must keep the searched
  // text, since the insert position is counted from it.
  regeln.insert(regeln.find(medien) + medien.size(), " " + std::string(ursprung));
  return regeln;
}

std::string seitenobjekt_skript(std::string_view weg, std::string_view vorspann) {
  const auto skripte = huellenskripte();
  // One function scope lets the scripts see the declarations of `vorspann` and keeps them out of
  // the page's global scope.
  return "(() => {\n\"use strict\";\n" + std::string(vorspann) +
         std::string(eingebettet(skripte, weg)) + "\n" +
         std::string(eingebettet(skripte, "huelle.js")) + "\n})();\n";
}

std::string ereignis_skript(std::string_view name, std::string_view nutzlast) {
  // `?.` makes this a no-op while the page has no handler set. The payload is inserted as a
  // JavaScript expression, so it must be complete JSON.
  return "window.__huelleEreignis?.(\"" + std::string(name) + "\"," + std::string(nutzlast) + ");";
}

}  // namespace zarvik
