#pragma once
// What the analysis found out about a video, as the page keeps it and sends it back.

#include <cstdint>
#include <string>
#include <vector>

#include "kern/ergebnis.h"
#include "kern/lesen.h"

namespace zarvik {

class Schreiber;

struct Tonspur {
  std::uint32_t index = 0;  // among all streams of the file
  std::uint32_t nr = 0;     // among the audio streams, from 0
  std::string codec;
  std::uint32_t kanaele = 0;
  std::string layout;
  std::uint32_t abtastrate = 0;
  std::uint32_t kbps = 0;
  std::string sprache;
  std::string titel;  // at most 60 characters
  bool operator==(const Tonspur&) const = default;
};

struct Info {
  std::string pfad;  // as the page gave it
  std::string name;
  std::uint64_t groesse = 0;
  double dauer = 0.0;
  std::uint32_t breite = 0;  // as displayed
  std::uint32_t hoehe = 0;
  double fps = 0.0;
  bool vfr = false;
  std::string vcodec;
  std::string pixFmt;
  std::uint32_t bittiefe = 8;
  bool hdr = false;
  std::string farbePrim;
  std::string farbeTrc;
  std::string farbeMatrix;
  bool interlaced = false;
  std::uint32_t kbps = 0;
  std::uint32_t videoKbps = 0;
  std::vector<Tonspur> ton;
  std::uint32_t untertitel = 0;
  std::vector<std::string> untertitelCodecs;
  std::uint64_t bilder = 0;
  std::uint32_t videoIndex = 0;
  bool operator==(const Info&) const = default;
};

// Readers that throw LeseFehler, for use inside other readers. Every key of Info and of
// Tonspur is required, in the object and in the array form.
namespace lesen {
Tonspur tonspur(const Json& wert);
Info info(const Json& wert);
}  // namespace lesen

// Reads the argument `info` of planen, suchen, kodieren, vorschau and ton_messen.
Ergebnis<Info> info_lesen(const Json& wert);

// Written by the field tables (kern/schreiben.h).
void schreiben(Schreiber& s, const Tonspur& wert);
void schreiben(Schreiber& s, const Info& wert);
std::string json_text(const Tonspur& wert);
std::string json_text(const Info& wert);  // reply of analysieren

}  // namespace zarvik
