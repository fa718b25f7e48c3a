#pragma once
// Loudness and quality measurements: Messung (one track), Punkt (one tested quality value),
// Bericht (the loudness report of the chosen tracks).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kern/ergebnis.h"
#include "kern/lesen.h"

namespace zarvik {

class Schreiber;

struct Messung {
  std::uint32_t nr = 0;
  float integriert = 0.0f;      // LUFS
  std::vector<float> sekunden;  // LUFS per second
  float aktiv = 0.0f;           // share of active seconds, 0..1
  float spitze = 0.0f;          // sample peak in dBFS
  bool operator==(const Messung&) const = default;
};

struct Punkt {
  float q = 0.0f;
  float vmaf = 0.0f;
  float vmafMin = 0.0f;
  std::uint64_t bytes = 0;
  bool ok = false;
  bool operator==(const Punkt&) const = default;
};

struct Bericht {
  std::optional<float> abstand;
  std::optional<float> abstandKnapp;
  std::uint32_t sprechSek = 0;
  float gesamt = 0.0f;
  std::uint32_t lautSek = 0;
  bool operator==(const Bericht&) const = default;
};

// Readers that throw LeseFehler. `spitze` is defaulted to 0 and may be left out at the end of
// the array form; the other fields of Messung are required.
namespace lesen {
Messung messung(const Json& wert);
std::vector<Messung> messungen(const Json& wert);
}  // namespace lesen

// Reads the argument `mess` (a list of Messung) of ton_bericht and ton_vorschlag.
Ergebnis<std::vector<Messung>> messungen_lesen(const Json& wert);

// Their JSON forms (kern/schreiben.h); Messung by its field table.
void schreiben(Schreiber& s, const Messung& wert);
void schreiben(Schreiber& s, const Punkt& wert);
void schreiben(Schreiber& s, const Bericht& wert);
std::string json_text(const Messung& wert);
std::string json_text(const std::vector<Messung>& wert);  // reply of ton_messen: bare array
std::string json_text(const Punkt& wert);
std::string json_text(const Bericht& wert);  // reply of ton_bericht

}  // namespace zarvik
