/*
 * Fills records with fixed plain values, so that a test states just the fields it cares about;
 * fields a builder leaves alone keep the defaults of their type. The builders return fresh objects
 * and share no state, whereas the guard at the end changes the language setting until it goes out
 * of scope.
 */
#pragma once
// Small builders of the records that the command-line tests feed in.

#include <cstdint>
#include <string>
#include <utility>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/info.h"
#include "kern/sprache.h"

namespace zarvik::pruefung {

inline Tonspur tonspur(std::uint32_t nr, std::string codec, std::uint32_t kanaele,
                       std::uint32_t kbps, std::string titel = "") {
  Tonspur t;
  // The picture is taken as stream 0, so track 0 sits at stream index 1.
  t.index = nr + 1;
  t.nr = nr;
  t.codec = std::move(codec);
  t.kanaele = kanaele;
  t.layout = kanaele == 1 ? "mono" : "stereo";
  t.abtastrate = 48000;
  t.kbps = kbps;
  t.titel = std::move(titel);
  return t;
}

inline Info quelle(std::uint32_t breite, std::uint32_t hoehe, double fps, double dauer) {
  Info i;
  i.pfad = "/videos/quelle.mkv";
  i.name = "quelle.mkv";
  i.dauer = dauer;
  i.breite = breite;
  i.hoehe = hoehe;
  i.fps = fps;
  i.vcodec = "h264";
  i.pixFmt = "yuv420p";
  return i;
}

inline Einstellungen einstellungen(Codec codec, Geraet geraet) {
  Einstellungen e;
  e.codec = codec;
  e.geraet = geraet;
  return e;
}

inline Clip clip(std::string pfad, double dauer, bool ton) {
  Clip c;
  c.pfad = std::move(pfad);
  c.breite = 640;
  c.hoehe = 360;
  c.dauer = dauer;
  c.ton = ton;
  return c;
}

// Sets the language flag for one test and restores German afterwards.
struct Sprache {
  explicit Sprache(bool englisch) { englisch_setzen(englisch); }
  ~Sprache() { englisch_setzen(false); }
  // A copy would switch back to German while the original is still in use.
  Sprache(const Sprache&) = delete;
  Sprache& operator=(const Sprache&) = delete;
};

}  // namespace zarvik::pruefung
