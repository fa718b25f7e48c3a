#include "kern/vorschau/stuecke.h"

#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "kern/befehl/befehl.h"
#include "kern/befehl/regeln.h"
#include "kern/lauf/laenge.h"
#include "kern/plattform/datei.h"
#include "kern/plattform/prozess.h"
#include "kern/plattform/uhr.h"
#include "kern/suche/stufe.h"
#include "kern/texte.h"
#include "kern/vorschau/anzeige.h"
#include "kern/vorschau/argumente_hash.h"
#include "kern/zahlen.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view anzeige_ende = "-anzeige.mp4";

// The files of one call, in the preview folder.
struct Namen {
  std::string praefix;  // "neu-" + the job id + "-": every piece of the job
  std::string stamm;    // the encoded piece's name without ".mp4"
  fs::path neu, anzeige, original, teil;
};

// A new name for every render, claimed by this call and held while it runs, so that another
// preview of the same job neither takes it nor tidies it away.
Ergebnis<Namen> benennen(const Vorschauauftrag& a, std::string_view schnitt,
                         plattform::GehalteneDatei& neu) {
  for (std::uint64_t versuch = 0; versuch < 100; ++versuch) {
    std::string zeit = ganzzahl_text(plattform::systemzeit_100ns());
    if (versuch > 0) zeit += "." + ganzzahl_text(versuch);
    Namen n;
    n.praefix = "neu-" + vorschau_basis(a.id) + "-";
    n.stamm = n.praefix + argumente_hash({zeit});
    n.neu = a.ordner / (n.stamm + ".mp4");
    n.anzeige = a.ordner / (n.stamm + std::string(anzeige_ende));
    n.original = a.ordner / ("original-" + std::string(schnitt) + ".mp4");
    // One per call, so that two cuts of the same piece never write into one file.
    n.teil = a.ordner / ("original-" + std::string(schnitt) + "." +
                         n.stamm.substr(n.praefix.size()) + ".teil.mp4");
    const int f = neu.anlegen(n.neu);
    if (f == 0) return n;
    if (f != EEXIST) return plattform::systemfehler(f);
  }
  return plattform::systemfehler(EEXIST);
}

// Removes the call's own files on every way out but success. The source piece, once moved into
// place, is shared and stays.
class EigeneDateien {
 public:
  explicit EigeneDateien(const Namen& n) : n_(n) {}
  EigeneDateien(const EigeneDateien&) = delete;
  EigeneDateien& operator=(const EigeneDateien&) = delete;
  ~EigeneDateien() {
    if (behalten_) return;
    std::error_code fehler;
    for (const fs::path* datei : {&n_.neu, &n_.anzeige, &n_.teil}) fs::remove(*datei, fehler);
  }
  void behalten() { behalten_ = true; }

 private:
  const Namen& n_;
  bool behalten_ = false;
};

// Every earlier piece and display copy of the job; other jobs' pieces, the source pieces and the
// pieces of a preview of the job that still runs stay. Failures are ignored.
void aeltere_entfernen(const Namen& n) {
  std::error_code fehler;
  std::vector<fs::path> alt;
  for (auto it = fs::directory_iterator(n.neu.parent_path(), fehler);
       !fehler && it != fs::directory_iterator(); it.increment(fehler)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(n.praefix) && !name.starts_with(n.stamm)) alt.push_back(it->path());
  }
  for (const fs::path& datei : alt) {
    // A display copy belongs to the encoded piece of its name, which its call holds.
    std::string halter = datei.filename().string();
    if (halter.ends_with(anzeige_ende))
      halter.replace(halter.size() - anzeige_ende.size(), anzeige_ende.size(), ".mp4");
    plattform::entfernen_wenn_frei(datei.parent_path() / halter, datei);
  }
}

// The runner's share mapped into the part of the preview's scale that this run covers.
FortschrittMelder skaliert(const FortschrittMelder& melden, double ab, double anteil) {
  return [&melden, ab, anteil](const Fortschritt& f) {
    Fortschritt g = f;
    g.anteil = ab + anteil * f.anteil;
    melden(g);
  };
}

std::vector<std::string> anzeigekopie_befehl(const fs::path& neu, const fs::path& anzeige) {
  return {"-hide_banner", "-nostdin",  "-y",         "-loglevel", "error",   "-i",
          neu.string(),   "-map",      "0:v:0",      "-c:v",      "libx264", "-preset",
          "veryfast",     "-crf",      "8",          "-g",        "15",      "-pix_fmt",
          "yuv420p",      "-map",      "0:a:0?",     "-c:a",      "aac",     "-b:a",
          "320k",         "-movflags", "+faststart", "-f",        "mp4",     anzeige.string()};
}

// Whether the web view can play the piece's picture as it is: H.264 in 8-bit 4:2:0. A copied
// picture is the source's own stream, whatever the job's codec says.
bool zeigbar(const Vorschauauftrag& a) {
  if (!a.e.bildKopieren) return a.e.codec == Codec::h264;
  return a.info.vcodec == "h264" && (a.info.pixFmt == "yuv420p" || a.info.pixFmt == "yuvj420p");
}

// The piece scored against the source piece; none without libvmaf, after a cancel, or when the
// run fails or finds no score.
std::optional<float> vmaf_messen(const Vorschauauftrag& a, const Namen& s, LaufGriff& griff) {
  if (!a.kann.vmaf || griff.abbruch.load()) return std::nullopt;
  const std::uint32_t hoehe = ausgabe_aufloesung(a.info, a.e).hoehe;
  const std::uint32_t schritt = vmaf_schritt(a.dauer * ausgabe_fps(a.info, a.e));
  const auto lauf = ohne_fortschritt_laufen(
      a.ffmpeg, vmaf_befehl(s.neu, s.original, hoehe, false, schritt, a.faeden), griff);
  if (!lauf) return std::nullopt;
  return vmaf_lesen(lauf.wert());
}

// Cuts the source piece into this call's partial file and moves it into place.
Ergebnis<void> original_schneiden(const Vorschauauftrag& a, const Namen& s, LaufGriff& griff,
                                  const FortschrittMelder& melden) {
  std::vector<std::string> schnitt =
      anzeige_befehl(a.info, a.e, a.kann, a.ab, a.dauer, s.teil.string());
  schnitt.insert(schnitt.begin() + 1, {"-progress", "pipe:1", "-nostats"});
  if (auto lauf = laufen(a.ffmpeg, schnitt, a.dauer, griff, skaliert(melden, 0.7, 0.3)); !lauf)
    return lauf.fehlschlag();
  std::error_code fehler;
  fs::rename(s.teil, s.original, fehler);
  if (fehler) return Fehler{fehler.message()};
  return {};
}

}  // namespace

std::string vorschau_basis(std::string_view id) {
  while (id.ends_with("-v")) id.remove_suffix(2);
  return std::string(id);
}

Hochrechnung hochrechnen(std::uint64_t bytes, double dauer, double spanne) {
  const double b = static_cast<double>(bytes);
  return {runden_saettigen<std::uint32_t>(8.0 * b / dauer / 1000.0),
          saettigen<std::uint64_t>(spanne * b / dauer)};
}

Ergebnis<VorschauErgebnis> vorschau_rechnen(const Vorschauauftrag& a, LaufGriff& griff,
                                            const FortschrittMelder& melden,
                                            plattform::Wachhalter& wach) {
  plattform::WachBleiben wach_bleiben(wach);
  Befehlsoptionen optionen;
  optionen.start = a.ab;
  optionen.dauer = a.dauer;
  optionen.vorschau = true;
  // The source piece is named by its cutting arguments, so an identical cut is found again.
  plattform::GehalteneDatei gehalten;
  const auto namen =
      benennen(a, argumente_hash(anzeige_befehl(a.info, a.e, a.kann, a.ab, a.dauer, "")), gehalten);
  if (!namen) return namen.fehlschlag();
  const Namen& s = namen.wert();
  EigeneDateien eigene(s);
  const std::vector<std::string> kodierung =
      befehl_bauen(a.info, a.e, a.kann, a.q, s.neu.string(), optionen);

  double geschrieben = 0.0;
  if (auto lauf = laufen(a.ffmpeg, kodierung, a.dauer, griff,
                         laenge_merken(skaliert(melden, 0.0, 0.7), geschrieben));
      !lauf)
    return lauf.fehlschlag();
  // The piece ends early where a cut off or damaged source stops being readable.
  if (deutlich_kuerzer(geschrieben, a.dauer, ausgabe_fps(a.info, a.e)))
    return Fehler{einsetzen(text_waehlen(texte::quelle_zu_kurz),
                            {dezimal(a.ab + geschrieben, 1), dezimal(a.info.dauer, 1)})};
  std::error_code fehler;
  if (!fs::exists(s.original, fehler)) {
    if (auto schnitt = original_schneiden(a, s, griff, melden); !schnitt)
      return schnitt.fehlschlag();
  }
  const bool kopie = !zeigbar(a) && a.kann.x264;
  if (kopie) {
    if (auto lauf = ohne_fortschritt_laufen(a.ffmpeg, anzeigekopie_befehl(s.neu, s.anzeige), griff);
        !lauf)
      return lauf.fehlschlag();
  }
  eigene.behalten();
  aeltere_entfernen(s);

  VorschauErgebnis v;
  v.neu = s.neu;
  v.neuAnzeige = kopie ? s.anzeige : s.neu;
  v.original = s.original;
  v.bytes = plattform::dateigroesse(s.neu);
  const Hochrechnung h = hochrechnen(v.bytes, a.dauer, schnitt_spanne(a.info, a.e).laenge);
  v.kbps = h.kbps;
  v.bytesGanz = h.bytesGanz;
  v.vmaf = vmaf_messen(a, s, griff);
  v.ab = a.ab;
  v.dauer = a.dauer;
  return v;
}

}  // namespace zarvik
