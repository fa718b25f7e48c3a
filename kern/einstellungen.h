#pragma once
// The settings of one video as the page sends them, and the records nested in them.
// Member initialisers are the page's values for a new job; for the defaulted fields they are
// also the defaults of the reader.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kern/codec.h"
#include "kern/ergebnis.h"
#include "kern/lesen.h"

namespace zarvik {

class Schreiber;

enum class Szenario { ruhig, retro, normal, action, kamera };
enum class TonModus { original, aac, flac };
enum class Behaelter { mp4, mkv };

inline constexpr std::array<lesen::Wert<Geraet>, 2> geraet_werte{
    {{"gpu", Geraet::gpu}, {"cpu", Geraet::cpu}}};
inline constexpr std::array<lesen::Wert<Szenario>, 5> szenario_werte{
    {{"ruhig", Szenario::ruhig},
     {"retro", Szenario::retro},
     {"normal", Szenario::normal},
     {"action", Szenario::action},
     {"kamera", Szenario::kamera}}};
inline constexpr std::array<lesen::Wert<TonModus>, 3> ton_modus_werte{
    {{"original", TonModus::original}, {"aac", TonModus::aac}, {"flac", TonModus::flac}}};
inline constexpr std::array<lesen::Wert<Behaelter>, 2> behaelter_werte{
    {{"mp4", Behaelter::mp4}, {"mkv", Behaelter::mkv}}};

inline std::string_view name(Geraet g) {
  return lesen::aufzaehlung_text(g, geraet_werte);
}
inline std::string_view name(Szenario s) {
  return lesen::aufzaehlung_text(s, szenario_werte);
}
inline std::string_view name(TonModus m) {
  return lesen::aufzaehlung_text(m, ton_modus_werte);
}
inline std::string_view name(Behaelter b) {
  return lesen::aufzaehlung_text(b, behaelter_werte);
}

// Quality mode: a VMAF target or a fixed quality value (CRF or CQ).
struct Ziel {
  float vmaf = 95.0f;
  bool operator==(const Ziel&) const = default;
};
struct Fest {
  float wert = 0.0f;
  bool operator==(const Fest&) const = default;
};
using Qualitaet = std::variant<Ziel, Fest>;

struct SpurPegel {
  std::uint32_t nr = 0;
  float db = 0.0f;
  std::string rolle;
  bool operator==(const SpurPegel&) const = default;
};

struct Ton {
  TonModus modus = TonModus::original;
  std::uint32_t kbps = 256;
  std::vector<std::int32_t> spuren;  // empty: all tracks
  bool mischen = false;
  std::vector<SpurPegel> pegel;
  bool operator==(const Ton&) const = default;
};

struct Clip {
  std::string pfad;
  std::uint32_t breite = 0;
  std::uint32_t hoehe = 0;
  double dauer = 0.0;
  bool ton = false;
  bool hdr = false;
  bool operator==(const Clip&) const = default;
};

struct Einstellungen {
  Codec codec = Codec::av1;
  Geraet geraet = Geraet::gpu;
  Szenario szenario = Szenario::normal;
  Qualitaet qualitaet = Ziel{95.0f};
  std::optional<std::uint32_t> hoeheMax;
  std::optional<double> fpsMax;
  bool zehnBit = true;
  std::uint8_t gruendlichkeit = 7;
  std::optional<float> keyintSek;
  std::optional<std::uint32_t> lookahead;
  std::optional<std::uint32_t> aqStaerke;
  bool hdrZuSdr = false;
  std::optional<bool> entflechten;
  Ton ton;
  std::optional<double> start;
  std::optional<double> ende;
  Behaelter behaelter = Behaelter::mp4;
  bool untertitel = false;
  std::optional<std::string> ordner;
  std::string zusatz;
  std::optional<Clip> intro;
  std::optional<Clip> outro;
  bool bildKopieren = false;
  bool operator==(const Einstellungen&) const = default;
};

// Readers that throw LeseFehler, for use inside other readers.
namespace lesen {
Qualitaet qualitaet(const Json& wert);
SpurPegel spur_pegel(const Json& wert);
std::vector<SpurPegel> spur_pegel_liste(const Json& wert);
Ton ton(const Json& wert);
Clip clip(const Json& wert);
Einstellungen einstellungen(const Json& wert);
}  // namespace lesen

Ergebnis<Einstellungen> einstellungen_lesen(const Json& wert);
// Also reads `pegel` of ton_bericht and `rollen` of ton_vorschlag.
Ergebnis<std::vector<SpurPegel>> spur_pegel_liste_lesen(const Json& wert);

// The two records that travel back to the page (kern/schreiben.h).
void schreiben(Schreiber& s, const SpurPegel& wert);
void schreiben(Schreiber& s, const Clip& wert);
std::string json_text(const SpurPegel& wert);
std::string json_text(const Clip& wert);  // reply of clip_lesen

}  // namespace zarvik
