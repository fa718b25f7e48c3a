/*
 * Finds a folder that holds both ffmpeg and ffprobe, then learns what that ffmpeg can do by
 * running it and reading the outcome. The probe goes from the version run to the encoder and
 * filter listings, then to short test encodes, and ends with the graphics card's name. The
 * listings come first because they decide which encoders are worth a test. The runs go one after
 * another and share one handle, so a single cancel reaches whichever is active.
 */
#include "kern/werkzeuge.h"

#include "kern/codec.h"
#include "kern/lauf/einmal.h"
#include "kern/plattform/suchpfad.h"
#include "kern/text.h"
#include "kern/texte.h"

namespace zarvik {

namespace fs = std::filesystem;

namespace {

// A run that keeps standard output only.
Einmalausgang aus_sammelnd_laufen(const fs::path& programm, std::vector<std::string> argumente,
                                  LaufGriff& griff, std::chrono::milliseconds frist) {
  plattform::Startangaben angaben = plattform::werkzeug_befehl(programm);
  angaben.argumente = std::move(argumente);
  angaben.aus = plattform::Umleitung::rohr;
  return einmal_laufen(angaben, griff, frist);
}

std::string_view erste_zeile(std::string_view text) {
  const auto alle = zeilen(text);
  return alle.empty() ? std::string_view() : alle.front();
}

// nvidia-smi names one card per line; the first one counts.
std::string grafikkarte_lesen(LaufGriff& griff, std::chrono::milliseconds frist) {
  const auto ausgang = aus_sammelnd_laufen(
      "nvidia-smi", {"--query-gpu=name", "--format=csv,noheader"}, griff, frist);
  // Both levels must hold: the run came to its own end, and its exit was a success. Otherwise the
  // name stays empty, which the probe accepts as a result.
  if (!ausgang.lauf || !ausgang.lauf.wert().ende.erfolgreich()) return {};
  // The line is a view into the converted text, a temporary that lives until the end of this
  // statement, so the copy has to be made here.
  return std::string(trimmen(erste_zeile(utf8_verlustig(ausgang.lauf.wert().aus))));
}

// The first of the folders, then of the PATH entries, that holds both tools.
std::optional<std::pair<fs::path, fs::path>> erstes_paar(std::vector<fs::path> ordner) {
  // Appended behind the given folders, so a pair in one of those wins over the search path.
  if (auto suchpfad = plattform::suchpfad_ordner()) {
    ordner.insert(ordner.end(), suchpfad->begin(), suchpfad->end());
  }
  for (const fs::path& o : ordner) {
    fs::path ffmpeg = o / "ffmpeg";
    fs::path ffprobe = o / "ffprobe";
    // A folder with only one of the two is passed over, so the tools are never mixed from
    // different places.
    if (plattform::ist_programm(ffmpeg) && plattform::ist_programm(ffprobe)) {
      return std::pair{std::move(ffmpeg), std::move(ffprobe)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<fs::path, fs::path>> werkzeuge_finden(const fs::path& basis) {
  return erstes_paar({basis / "ffmpeg" / "bin", basis / "ffmpeg", basis});
}

std::optional<std::pair<fs::path, fs::path>> werkzeuge_im_suchpfad() {
  return erstes_paar({});
}

Ergebnis<std::string> werkzeug_liste(const fs::path& ffmpeg, const std::string& argument,
                                     LaufGriff& griff, std::chrono::milliseconds frist) {
  const auto [lauf, gestoppt] =
      aus_sammelnd_laufen(ffmpeg, {"-hide_banner", argument}, griff, frist);
  // Being stopped is asked first, since a run that could not start also has no value but must give
  // an empty list instead of an error. The exit code is not looked at.
  if (gestoppt) return lauf.fehlschlag();
  return lauf ? utf8_verlustig(lauf.wert().aus) : std::string();
}

bool liste_enthaelt(std::string_view liste, std::string_view name) {
  for (const std::string_view zeile : zeilen(liste)) {
    // The whole word is compared: " V....D hevc_nvenc ..." matches "hevc_nvenc" but not "hevc".
    // Lines with fewer than two words are skipped.
    const auto w = woerter(zeile);
    if (w.size() >= 2 && w[1] == name) return true;
  }
  return false;
}

bool testkodierung(const fs::path& ffmpeg, const std::vector<std::string>& encoder,
                   LaufGriff& griff, std::chrono::milliseconds frist) {
  plattform::Startangaben angaben = plattform::werkzeug_befehl(ffmpeg);
  // 0.34 s at 30 frames per second is about ten frames.
  angaben.argumente = {
      "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=0.34"};
  angaben.argumente.insert(angaben.argumente.end(), encoder.begin(), encoder.end());
  angaben.argumente.insert(angaben.argumente.end(), {"-f", "null", "-"});
  const auto lauf = einmal_laufen(angaben, griff, frist).lauf;
  return lauf && lauf.wert().ende.erfolgreich();
}

std::string version_text(std::string_view aus) {
  const std::string text = utf8_verlustig(aus);
  const std::string_view zeile = erste_zeile(text);
  constexpr std::string_view marke = "ffmpeg version ";
  std::string version;
  for (std::size_t pos = 0; pos < zeile.size();) {
    const auto fund = zeile.find(marke, pos);
    // Without a further marker the length is huge, and substr clamps it to the rest of the line.
    version.append(zeile.substr(pos, fund - pos));
    if (fund == std::string_view::npos) break;
    pos = fund + marke.size();
  }
  return version.substr(0, version.find(" Copyright"));
}

Ergebnis<Werkzeug> faehigkeiten_pruefen(const fs::path& ffmpeg, const fs::path& ffprobe,
                                        LaufGriff& griff, const Fristen& fristen) {
  const auto [version, gestoppt] =
      aus_sammelnd_laufen(ffmpeg, {"-version"}, griff, fristen.auskunft);
  if (gestoppt) return version.fehlschlag();
  if (!version) {
    return Fehler{text_waehlen(texte::ffmpeg_startet_nicht) + ": " + version.fehler()};
  }
  Werkzeug werkzeug{ffmpeg, ffprobe, version_text(version.wert().aus), {}};
  // A listing that hangs leaves nothing to judge the build by: the probe fails with its text.
  const auto encoder = werkzeug_liste(ffmpeg, "-encoders", griff, fristen.auskunft);
  if (!encoder) return Fehler{encoder.fehler()};
  const auto filter = werkzeug_liste(ffmpeg, "-filters", griff, fristen.auskunft);
  if (!filter) return Fehler{filter.fehler()};
  Kann& kann = werkzeug.kann;
  kann.vmaf = liste_enthaelt(filter.wert(), "libvmaf");
  kann.zscale = liste_enthaelt(filter.wert(), "zscale");

  // The test encodes in their fixed order; a skipped test counts as failed, and so does one
  // that hangs.
  const auto test = [&](const std::vector<std::string>& argumente) {
    return testkodierung(ffmpeg, argumente, griff, fristen.testkodierung);
  };
  // An encoder missing from the listing costs no run, because the test is only reached after the
  // name was found.
  const auto gelistet_und_geht = [&](std::string_view name, std::vector<std::string> argumente) {
    return liste_enthaelt(encoder.wert(), name) && test(argumente);
  };
  for (const CodecEintrag& c : codecs)
    kann.*c.kann_nvenc = gelistet_und_geht(c.nvenc, {"-c:v", std::string(c.nvenc)});
  const std::string av1_nvenc(codec_eintrag(Codec::av1).nvenc);
  const std::string hevc_nvenc(codec_eintrag(Codec::hevc).nvenc);
  // True when either AV1 or HEVC takes 10-bit input; HEVC is tried only if AV1 did not manage it.
  // Both rely on the flags set by the loop above.
  kann.nvenc10bit = kann.av1Nvenc && test({"-pix_fmt", "p010le", "-c:v", av1_nvenc});
  if (!kann.nvenc10bit && kann.hevcNvenc) {
    kann.nvenc10bit = test({"-pix_fmt", "p010le", "-c:v", hevc_nvenc, "-profile:v", "main10"});
  }
  kann.av1NvencBframes =
      kann.av1Nvenc && test({"-c:v", av1_nvenc, "-bf", "3", "-b_ref_mode", "middle"});
  for (const CodecEintrag& c : codecs) {
    std::vector<std::string> argumente = {"-c:v", std::string(c.prozessor)};
    // The table's extra arguments go behind the encoder's name, so they apply to this test only.
    argumente.insert(argumente.end(), c.prozessor_test.begin(), c.prozessor_test.end());
    kann.*c.kann_prozessor = gelistet_und_geht(c.prozessor, std::move(argumente));
  }
  kann.grafikkarte = grafikkarte_lesen(griff, fristen.grafikkarte);
  // Cancelled on the way, the flags that are left untested say nothing.
  if (griff.abbruch) return abbruch();
  return werkzeug;
}

}  // namespace zarvik
