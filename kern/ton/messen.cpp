/*
 * Measures the loudness of several audio tracks in a single ffmpeg run. The measurement folder is
 * emptied first, ffmpeg then runs inside it and writes one log per track, and the logs are read
 * only when the run reported no error. The graph and the output mapping are built from the same
 * list of numbers, and the log names come from the function the reader uses too, so writer and
 * reader must keep agreeing.
 */
#include "kern/ton/messen.h"

#include <system_error>

#include "kern/befehl/argumente.h"
#include "kern/text.h"
#include "kern/ton/pegel.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// The chain's closing label and the operand of -map both come from here, since ffmpeg matches them
// by text: track 2 gives "[n2]" in both places.
std::string ausgang(std::uint32_t nr) {
  return "[n" + ganzzahl_text(nr) + "]";
}

// An empty folder: stale logs of an earlier run must not be read as this run's. Emptied rather
// than made anew, so that the folder stays the caller's own throughout.
Ergebnis<void> leer_anlegen(const fs::path& ordner) {
  std::error_code fehler;
  fs::create_directories(ordner, fehler);
  if (fehler) return Fehler{fehler.message()};
  // Entries are collected before the first removal, because what a directory iterator reports is
  // unspecified once the folder changes under it.
  std::vector<fs::path> alt;
  for (auto it = fs::directory_iterator(ordner, fehler); !fehler && it != fs::directory_iterator();
       it.increment(fehler))
    alt.push_back(it->path());
  if (fehler) return Fehler{fehler.message()};
  for (const fs::path& eintrag : alt) {
    fs::remove_all(eintrag, fehler);
    if (fehler) return Fehler{fehler.message()};
  }
  return {};
}

}  // namespace

std::string messgraph(const std::vector<std::uint32_t>& nummern) {
  std::vector<std::string> ketten;
  ketten.reserve(nummern.size());
  for (const std::uint32_t nr : nummern) {
    const std::string n = ganzzahl_text(nr);
    // At 48000 Hz, 4800 samples make 0.1 s, so a second yields ten readings; p=0 leaves the last
    // frame short instead of padding it with silence.
    ketten.push_back("[0:a:" + n +
                     "]aresample=48000,asetnsamples=n=4800:p=0,ebur128=metadata=1:peak=sample,"
                     "ametadata=mode=print:file=" +
                     pegel_datei(nr) + ausgang(nr));
  }
  return zusammenfuegen(ketten, ";");
}

std::vector<std::string> mess_argumente(const fs::path& quelle,
                                        const std::vector<std::uint32_t>& nummern) {
  std::vector<std::string> liste = {"-hide_banner",
                                    "-nostdin",
                                    "-y",
                                    "-nostats",
                                    "-progress",
                                    "pipe:1",
                                    "-vn",
                                    "-sn",
                                    "-dn",
                                    "-i",
                                    pfad_argument(quelle.string()),
                                    "-filter_complex",
                                    messgraph(nummern)};
  for (const std::uint32_t nr : nummern) anhaengen(liste, {"-map", ausgang(nr), "-f", "null", "-"});
  return liste;
}

Ergebnis<std::vector<Messung>> lautheit_messen(const fs::path& ordner, const fs::path& ffmpeg,
                                               const Info& info,
                                               const std::vector<std::uint32_t>& nummern,
                                               LaufGriff& griff, const FortschrittMelder& melden,
                                               plattform::Starter& starter) {
  if (auto angelegt = leer_anlegen(ordner); !angelegt) return Fehler{angelegt.fehler()};
  std::error_code egal;
  // On failure absolute returns an empty path; the path as given is then used and the error itself
  // goes unreported.
  fs::path quelle = fs::absolute(info.pfad, egal);
  if (quelle.empty()) quelle = info.pfad;
  const auto lauf =
      laufen(ffmpeg, mess_argumente(quelle, nummern), info.dauer, griff, melden, ordner, starter);
  if (!lauf) return lauf.fehlschlag();
  return pegel_lesen(ordner, nummern, sekunden_grenze(info.dauer));
}

}  // namespace zarvik
