/*
 * Turns ffprobe's JSON description of a video into an Info. video_analysieren runs the process and
 * passes the result to ffprobe_auswerten, which checks the exit, parses the text and hands the
 * tree to antwort_lesen. There the picture stream is read first, then sound and subtitles; missing
 * bitrates are filled in last, because that step needs the duration and the rates of the sound
 * tracks. The small readers at the top give a default for a missing or wrongly typed field, so one
 * odd value does not fail the whole analysis.
 */
#include "kern/analyse.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "kern/lauf/einmal.h"
#include "kern/plattform/datei.h"
#include "kern/text.h"
#include "kern/texte.h"
#include "kern/zahlen.h"
#include "kern/zahlen_lesen.h"

namespace zarvik {

namespace {

// The tolerant readers: a value inside something that is not an object counts as absent.
const Json* feld(const Json& objekt, const char* schluessel) {
  if (!objekt.is_object()) return nullptr;
  const auto it = objekt.find(schluessel);
  return it == objekt.end() ? nullptr : &*it;
}

// The static null value stands in for a missing field: the returned reference stays valid, and a
// further look-up in it again finds nothing.
const Json& feld_oder_leer(const Json& objekt, const char* schluessel) {
  static const Json leer;
  const Json* wert = feld(objekt, schluessel);
  return wert ? *wert : leer;
}

// ffprobe writes many numbers as JSON strings, such as "duration": "12.5", so both forms are
// accepted.
double zahl(const Json& objekt, const char* schluessel) {
  const Json* wert = feld(objekt, schluessel);
  if (wert == nullptr) return 0.0;
  if (wert->is_number()) return wert->get<double>();
  if (wert->is_string()) return gleitzahl_lesen(wert->get_ref<const std::string&>()).value_or(0.0);
  return 0.0;
}

std::string text(const Json& objekt, const char* schluessel) {
  const Json* wert = feld(objekt, schluessel);
  return wert && wert->is_string() ? wert->get<std::string>() : std::string();
}

std::uint32_t u32_von(double wert) {
  return saettigen<std::uint32_t>(wert);
}

// A stream's own bitrate, else the muxer's BPS tags, in kbit/s.
std::uint32_t strom_kbps(const Json& strom) {
  const Json& tags = feld_oder_leer(strom, "tags");
  // The first positive value wins: a bit_rate of 128000 gives 128, and a missing one reads as 0
  // and falls through to the tags.
  for (double bps : {zahl(strom, "bit_rate"), zahl(tags, "BPS"), zahl(tags, "BPS-eng")}) {
    if (bps > 0.0) return u32_von(bps / 1000.0);
  }
  return 0;
}

// Cover art is listed as a video stream too, marked by attached_pic; without this test a music
// file's cover could pass for its picture.
bool ist_titelbild(const Json& strom) {
  const Json* bild = feld(feld_oder_leer(strom, "disposition"), "attached_pic");
  return bild && bild->is_number_integer() && *bild == 1;
}

const Json* bildstrom(const Json& stroeme) {
  for (const Json& strom : stroeme) {
    const Json* art = feld(strom, "codec_type");
    if (art && *art == "video" && !ist_titelbild(strom)) return &strom;
  }
  return nullptr;
}

// Only "/" separates: "\" is an ordinary character of a Linux file name. "." components are
// no name, a trailing ".." gives none.
std::string name_von(std::string_view pfad) {
  std::string_view letzte;
  std::size_t anfang = 0;
  // Empty parts never replace the last name, so "/a/b/" gives "b". The bound includes the size
  // itself; the step past the end then stops the loop.
  while (anfang <= pfad.size()) {
    std::size_t ende = pfad.find('/', anfang);
    if (ende == std::string_view::npos) ende = pfad.size();
    const std::string_view teil = pfad.substr(anfang, ende - anfang);
    if (!teil.empty() && teil != ".") letzte = teil;
    anfang = ende + 1;
  }
  return letzte == ".." ? std::string() : std::string(letzte);
}

// The first side data element with a numeric rotation decides; a quarter turn swaps the sides.
bool quer_gedreht(const Json& bild) {
  const Json* liste = feld(bild, "side_data_list");
  if (liste == nullptr || !liste->is_array()) return false;
  for (const Json& element : *liste) {
    const Json* drehung = feld(element, "rotation");
    if (drehung && drehung->is_number()) {
      // Sign and fraction are dropped first: -90 and 270 both leave 90, while 180 leaves 0 and
      // keeps the sides.
      return std::fmod(std::trunc(std::fabs(drehung->get<double>())), 180.0) == 90.0;
    }
  }
  return false;
}

std::uint32_t bittiefe_von(const std::string& pix_fmt) {
  if (pix_fmt.find("10") != std::string::npos) return 10;
  if (pix_fmt.find("12") != std::string::npos) return 12;
  return 8;
}

void bild_lesen(const Json& bild, const Json& format, Info& info) {
  info.dauer = zahl(format, "duration");
  // A container length of 0 counts as missing, and the stream's own length is taken.
  if (info.dauer <= 0.0) info.dauer = zahl(bild, "duration");
  info.breite = u32_von(zahl(bild, "width"));
  info.hoehe = u32_von(zahl(bild, "height"));
  // From here on the size is the one a player shows: 1920x1080 with a rotation of 90 becomes
  // 1080x1920.
  if (quer_gedreht(bild)) std::swap(info.breite, info.hoehe);
  info.vcodec = text(bild, "codec_name");
  info.pixFmt = text(bild, "pix_fmt");
  info.farbePrim = text(bild, "color_primaries");
  info.farbeTrc = text(bild, "color_transfer");
  info.farbeMatrix = text(bild, "color_space");
  info.bittiefe = bittiefe_von(info.pixFmt);
  // The transfer curves of PQ and HLG, the two usual kinds of HDR.
  info.hdr = info.farbeTrc == "smpte2084" || info.farbeTrc == "arib-std-b67";
  const std::string felder = text(bild, "field_order");
  info.interlaced = felder == "tt" || felder == "bb" || felder == "tb" || felder == "bt";

  const double r = bruch_lesen(text(bild, "r_frame_rate"));
  const double a = bruch_lesen(text(bild, "avg_frame_rate"));
  info.fps = a > 0.0 ? a : r;
  // Rates more than 2 percent apart count as variable: 30 nominal and 29.97 average differ by 0.1
  // percent and stay constant, 30 and 25 differ by almost 17.
  info.vfr = a > 0.0 && r > 0.0 && std::fabs(r - a) / r > 0.02;
  // Computed rather than counted: 10 seconds at 25 fps give 250, and an unknown length or rate
  // gives 0.
  info.bilder = runden_saettigen<std::uint64_t>(info.dauer * info.fps);
  info.videoIndex = u32_von(zahl(bild, "index"));
  info.kbps = u32_von(zahl(format, "bit_rate") / 1000.0);
  info.videoKbps = strom_kbps(bild);
}

// `nr` counts the sound tracks alone from 0, while `index` is ffprobe's position among all streams
// of the file.
Tonspur tonspur_lesen(const Json& strom, std::uint32_t nr) {
  const Json& tags = feld_oder_leer(strom, "tags");
  Tonspur spur;
  spur.index = u32_von(zahl(strom, "index"));
  spur.nr = nr;
  spur.codec = text(strom, "codec_name");
  spur.kanaele = u32_von(zahl(strom, "channels"));
  spur.layout = text(strom, "channel_layout");
  spur.abtastrate = u32_von(zahl(strom, "sample_rate"));
  spur.kbps = strom_kbps(strom);
  spur.sprache = text(tags, "language");
  spur.titel = erste_zeichen(text(tags, "title"), 60);
  return spur;
}

void nebenstroeme_lesen(const Json& stroeme, Info& info) {
  for (const Json& strom : stroeme) {
    const std::string art = text(strom, "codec_type");
    if (art == "subtitle") {
      // Counter and codec list grow together, so a position in the list is also the N of "0:s:N"
      // when the command maps subtitles.
      ++info.untertitel;
      info.untertitelCodecs.push_back(text(strom, "codec_name"));
    } else if (art == "audio") {
      info.ton.push_back(tonspur_lesen(strom, static_cast<std::uint32_t>(info.ton.size())));
    }
  }
}

// Fills one missing rate from the other values. With a total of 5000 and sound tracks of 192 and
// 128, the picture gets 4680. Without a total, size and length give it: 75000000 bytes over 60
// seconds make 10000 kbit/s.
void bitraten_ergaenzen(Info& info) {
  if (info.videoKbps == 0 && info.kbps > 0) {
    std::uint64_t ton = 0;
    for (const Tonspur& spur : info.ton) ton += spur.kbps;
    // Compared before subtracting: an unsigned difference below zero would wrap to a huge rate.
    info.videoKbps = ton > info.kbps ? 0 : static_cast<std::uint32_t>(info.kbps - ton);
  } else if (info.kbps == 0 && info.dauer > 0.0) {
    info.kbps = u32_von(static_cast<double>(info.groesse) * 8.0 / info.dauer / 1000.0);
  }
}

Ergebnis<Info> antwort_lesen(const std::string& pfad, std::uint64_t groesse, const Json& antwort) {
  static const Json keine = Json::array();
  const Json* stroeme = feld(antwort, "streams");
  // A missing or malformed stream list is read as an empty one and so ends in the error below.
  if (stroeme == nullptr || !stroeme->is_array()) stroeme = &keine;
  const Json* bild = bildstrom(*stroeme);
  if (bild == nullptr) {
    return Fehler{text_waehlen(texte::kein_videobild)};
  }
  Info info;
  info.pfad = pfad;
  info.name = name_von(pfad);
  info.groesse = groesse;
  bild_lesen(*bild, feld_oder_leer(antwort, "format"), info);
  nebenstroeme_lesen(*stroeme, info);
  bitraten_ergaenzen(info);
  return info;
}

}  // namespace

Ergebnis<Info> video_analysieren(const std::filesystem::path& ffprobe, const std::string& pfad,
                                 LaufGriff& griff, std::chrono::milliseconds frist) {
  plattform::Startangaben angaben = plattform::werkzeug_befehl(ffprobe);
  angaben.argumente = {"-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                       pfad};
  angaben.aus = plattform::Umleitung::rohr;
  // Captured because this output becomes the message when ffprobe fails.
  angaben.fehler = plattform::Umleitung::rohr;
  const auto [lauf, gestoppt] = einmal_laufen(angaben, griff, frist);
  // Must come before the start check, so that a cancelled or timed-out run is not reported as an
  // ffprobe that could not start.
  if (gestoppt) return lauf.fehlschlag();
  if (!lauf) {
    return Fehler{text_waehlen(texte::ffprobe_startet_nicht) + ": " + lauf.fehler()};
  }
  return ffprobe_auswerten(lauf.wert(), pfad, plattform::dateigroesse(pfad));
}

Ergebnis<Info> ffprobe_auswerten(const plattform::Ausgang& ausgang, const std::string& pfad,
                                 std::uint64_t groesse) {
  if (!ausgang.ende.erfolgreich()) {
    return Fehler{text_waehlen(texte::datei_nicht_lesbar) + ": " +
                  std::string(trimmen(utf8_verlustig(ausgang.fehler)))};
  }
  Json antwort;
  try {
    antwort = Json::parse(ausgang.aus);
  } catch (const Json::exception& fehler) {  // also a number beyond the double range
    return Fehler{text_waehlen(texte::ffprobe_antwort_kaputt) + ": " + fehler.what()};
  }
  return antwort_lesen(pfad, groesse, antwort);
}

// "30000/1001" gives about 29.97. A zero denominator gives 0, as for the "0/0" ffprobe writes when
// a rate is unknown; an unreadable one counts as 1, so "25/x" gives 25. Text after a second slash
// is ignored.
double bruch_lesen(std::string_view text) {
  const auto strich = text.find('/');
  if (strich == std::string_view::npos) return gleitzahl_lesen(text).value_or(0.0);
  const double zaehler = gleitzahl_lesen(text.substr(0, strich)).value_or(0.0);
  std::string_view nenner_text = text.substr(strich + 1);
  nenner_text = nenner_text.substr(0, nenner_text.find('/'));
  const double nenner = gleitzahl_lesen(nenner_text).value_or(1.0);
  if (nenner == 0.0) return 0.0;
  return zaehler / nenner;
}

}  // namespace zarvik
