#pragma once
// The reply and event records that the core writes for the page.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kern/einstellungen.h"
#include "kern/ergebnis.h"
#include "kern/kann.h"
#include "kern/messung.h"

namespace zarvik {

class Schreiber;

// The sound part of an ffmpeg command. `einzeln` holds the bare label; the command builder adds
// the brackets.
struct TonPlan {
  std::vector<std::pair<std::string, std::uint32_t>> spuren;  // title, kbit/s per output track
  // Follows the map of the sound; in a join these options apply to the joined stream.
  std::vector<std::string> args;
  std::optional<std::string> filterComplex;
  std::optional<std::string> einzeln;  // label of the mixed stream the caller maps itself
  bool operator==(const TonPlan&) const = default;
};

struct Plan {
  std::filesystem::path zielpfad;
  TonPlan ton;
  bool zehnBit = false;
  std::uint32_t hoehe = 0;
  std::uint32_t breite = 0;
  double fps = 0.0;
  std::string befehl;
  // Compares every field, `fps` exactly, and needs the operator of TonPlan for `ton`.
  bool operator==(const Plan&) const = default;
};

// Cached in Zustand and copied out whole, so a holder keeps matching paths and abilities even when
// the cache is replaced.
struct Werkzeug {
  std::filesystem::path ffmpeg;
  std::filesystem::path ffprobe;
  std::string version;
  Kann kann;
  bool operator==(const Werkzeug&) const = default;
};

struct Umgebung {
  std::optional<Werkzeug> werkzeug;
  std::string fehler;  // empty when the tools were found
  std::filesystem::path ordner;
  std::uint64_t kerne = 0;
};

struct Suchergebnis {
  float q = 0.0f;
  float ziel = 0.0f;
  float vmaf = 0.0f;
  float vmafMin = 0.0f;
  std::uint64_t bytes = 0;
  std::uint32_t videoKbps = 0;
  std::uint32_t tonKbps = 0;
  double dauerSek = 0.0;
  std::vector<Punkt> punkte;
  bool zielVerfehlt = false;
  std::uint64_t proben = 0;
  bool lohntNicht = false;
  std::uint64_t quelleBytes = 0;
};

struct Stand {
  std::string schritt;
  double anteil = 0.0;
  std::vector<Punkt> punkte;
};

struct Ausgabe {
  std::filesystem::path pfad;
  std::uint64_t bytes = 0;
};

struct VorschauErgebnis {
  std::filesystem::path neu;
  std::filesystem::path neuAnzeige;
  std::filesystem::path original;
  std::uint64_t bytes = 0;
  std::uint32_t kbps = 0;
  std::uint64_t bytesGanz = 0;
  // No value differs from a score of 0.
  std::optional<float> vmaf;
  double ab = 0.0;
  double dauer = 0.0;
};

struct Vorgaben {
  std::optional<std::string> theme;
  std::optional<std::string> lang;
};

struct Vorschlag {
  std::vector<SpurPegel> pegel;
  Bericht bericht;
  std::vector<std::string> hinweise;
};

struct Fortschritt {
  double anteil = 0.0;
  double sek = 0.0;
  std::uint64_t bytes = 0;
  double tempo = 0.0;
  double fps = 0.0;
  double restSek = 0.0;
  bool operator==(const Fortschritt&) const = default;
};

struct Ladestand {
  std::uint64_t bytes = 0;
  std::uint64_t gesamt = 0;
  std::string schritt;  // "lädt" or "packt aus"
};

// Payload of the events "fortschritt", "vorschau" and "tonmessung": the job id first.
struct Fortschrittsmeldung {
  std::string id;
  Fortschritt f;
};

// Payload of the event "suche".
struct Suchmeldung {
  std::string id;
  Stand stand;
};

// Their JSON forms (kern/schreiben.h). The two with tool paths refuse a path that is not valid
// UTF-8; they check before they write, so on failure nothing has been written.
void schreiben(Schreiber& s, const TonPlan& wert);
void schreiben(Schreiber& s, const Plan& wert);
Ergebnis<void> schreiben(Schreiber& s, const Werkzeug& wert);
Ergebnis<void> schreiben(Schreiber& s, const Umgebung& wert);
void schreiben(Schreiber& s, const Suchergebnis& wert);
void schreiben(Schreiber& s, const Stand& wert);
void schreiben(Schreiber& s, const Ausgabe& wert);
void schreiben(Schreiber& s, const VorschauErgebnis& wert);
void schreiben(Schreiber& s, const Vorgaben& wert);
void schreiben(Schreiber& s, const Vorschlag& wert);
void schreiben(Schreiber& s, const Fortschritt& wert);
void schreiben(Schreiber& s, const Ladestand& wert);
void schreiben(Schreiber& s, const Fortschrittsmeldung& wert);
void schreiben(Schreiber& s, const Suchmeldung& wert);

std::string json_text(const TonPlan& wert);
std::string json_text(const Plan& wert);  // reply of planen
Ergebnis<std::string> json_text(const Werkzeug& wert);
Ergebnis<std::string> json_text(const Umgebung& wert);  // reply of umgebung
std::string json_text(const Suchergebnis& wert);        // reply of suchen
std::string json_text(const Stand& wert);
std::string json_text(const Ausgabe& wert);           // reply of kodieren
std::string json_text(const VorschauErgebnis& wert);  // reply of vorschau
std::string json_text(const Vorgaben& wert);          // reply of vorgaben
std::string json_text(const Vorschlag& wert);         // reply of ton_vorschlag
std::string json_text(const Fortschritt& wert);
std::string json_text(const Ladestand& wert);            // event "laden"
std::string json_text(const Fortschrittsmeldung& wert);  // "fortschritt", "vorschau", "tonmessung"
std::string json_text(const Suchmeldung& wert);          // event "suche"

}  // namespace zarvik
