/*
 * Puts command wrappers with limits in front of the system's tools and prepares paths, addresses
 * and scripts for the window tests.
 */
#include "fensterhilfen.h"

#include <glib.h>

#include "fensterlauf.h"

namespace zarvik::test {

namespace fs = std::filesystem;

std::map<std::string, std::string> werkzeuge(const fs::path& bin, int ffmpeg_sekunden) {
  pruefung::begrenztes_werkzeug(bin, "ffmpeg", ffmpeg_sekunden, pruefung::kodierer_speicher_mb());
  pruefung::begrenztes_werkzeug(bin, "ffprobe", 60, 1024);
  return {{"PATH", bin.string() + ":/usr/bin:/bin"}};
}

fs::path kopie(pruefung::Fixtur f, const fs::path& pfad) {
  fs::create_directories(pfad.parent_path());
  // An existing target makes this throw, because copy_file does not overwrite by default.
  fs::copy_file(pruefung::fixtur(f), pfad);
  return pfad;
}

std::string datei_uri(const fs::path& pfad) {
  // The path must be absolute; GLib makes no URI from a relative one.
  gchar* uri = g_filename_to_uri(pfad.c_str(), nullptr, nullptr);
  std::string text = uri;
  g_free(uri);
  return text;
}

std::string texte(const std::string& selektor) {
  return "return [...document.querySelectorAll(" + js(selektor) + ")].map((e) => e.textContent)";
}

}  // namespace zarvik::test
