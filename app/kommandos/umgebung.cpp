/*
 * Reports which tools are in use and what they can do, together with the work folder and the
 * processor count. umgebung answers from the cache in Zustand unless the page asks anew or the
 * cache is empty; then suchen_und_pruefen searches, probes and overwrites the cache. Tools that
 * are not found or fail their probe do not fail the call: the page still gets an Umgebung, with
 * the text in its `fehler`.
 */
#include "app/kommandos/umgebung.h"

#include <system_error>

#include "app/src/anwendung.h"
#include "app/src/arbeitsordner.h"
#include "kern/antworten.h"
#include "kern/plattform/kerne.h"
#include "kern/texte.h"
#include "kern/werkzeuge.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// /proc/self/exe names the running binary whatever the working directory is. If the link cannot be
// read, this base simply drops out of the search.
std::optional<fs::path> programmordner() {
  std::error_code fehler;
  const fs::path programm = fs::read_symlink("/proc/self/exe", fehler);
  if (fehler || !programm.has_parent_path()) return std::nullopt;
  return programm.parent_path();
}

// The fresh search and probe; the cache is replaced by its outcome, also when that is nothing.
Umgebung suchen_und_pruefen(Anwendung& app, const std::optional<fs::path>& ordner) {
  Zustand& z = app.zustand();
  Umgebung u;
  if (const auto gefunden = werkzeuge_suchen(ordner, programmordner())) {
    // Registered for this probe alone, not under a job id.
    const auto griff = z.laeufe.einmal_anmelden();
    auto geprueft = faehigkeiten_pruefen(gefunden->first, gefunden->second, *griff, app.fristen());
    if (geprueft)
      u.werkzeug = std::move(geprueft.wert());
    else
      u.fehler = geprueft.fehler();
  } else {
    u.fehler = text_waehlen(texte::ffmpeg_nicht_gefunden);
  }
  z.werkzeug.mit([&](std::optional<Werkzeug>& cache) { cache = u.werkzeug; });
  return u;
}

}  // namespace

std::optional<std::pair<fs::path, fs::path>> werkzeuge_suchen(
    const std::optional<fs::path>& arbeitsordner, const std::optional<fs::path>& programmordner) {
  // PATH comes before the program's own folder also when there is no work folder.
  auto paar = arbeitsordner ? werkzeuge_finden(*arbeitsordner) : werkzeuge_im_suchpfad();
  if (!paar && programmordner) paar = werkzeuge_finden(*programmordner);
  return paar;
}

Rueckgabe umgebung(Anwendung& app, const Parameter& parameter) {
  const bool neu = parameter.lesen("neu", lesen::wahrheit);
  Zustand& z = app.zustand();
  auto ordner_ergebnis = arbeitsordner();
  std::optional<fs::path> ordner;
  // A missing work folder is no error here: the search goes on without it, and the page gets an
  // empty path.
  if (ordner_ergebnis) ordner = ordner_ergebnis.wert();

  Umgebung u;
  if (!neu) u.werkzeug = z.werkzeug.mit([](const std::optional<Werkzeug>& w) { return w; });
  if (!u.werkzeug) u = suchen_und_pruefen(app, ordner);
  // Filled in only now, because a fresh search replaces the whole of `u`.
  u.ordner = ordner.value_or(fs::path());
  u.kerne = plattform::kerne_zaehlen();
  return json_text(u);
}

}  // namespace zarvik
