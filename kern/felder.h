#pragma once
// A record's field table: one entry per key, in the record's order, used to read the record by
// the rules of kern/lesen.h and, for the records that also travel back to the page, to write
// it with kern/schreiben.h's writer. So a key is spelled once.
//
// A record is read from a JSON object by key (unknown keys skipped, present keys read in byte
// order, then missing keys checked in field order) or from a JSON array in field order, where
// only a trailing run of fields that may be left out can be missing. A field is required,
// optional (null or absence mean nothing) or defaulted (absence keeps the record's default,
// null is refused). Defaults are the member initialisers of the record. It is written as one
// object with every key in table order.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "kern/lesen.h"
#include "kern/schreiben.h"

namespace zarvik::felder {

enum class Sorte { pflicht, optional, vorgabe };

template <class T>
struct Feld {
  std::string_view schluessel;
  Sorte sorte;
  void (*lesen)(const Json& wert, T& record);
  // May be missing at the end of the array form (defaulted fields always may).
  bool weglassbar = false;
  // Only in the tables of records that are written too.
  void (*schreiben)(Schreiber& s, const T& record) = nullptr;
};

namespace detail {
template <class T, class M>
T klasse_von(M T::*);
}  // namespace detail

// The entry of member `Glied`, read with `Leser` (a reader of kern/lesen.h) and written by its
// kind: `feld<&Messung::nr, lesen::u32>("nr", Sorte::pflicht)`.
template <auto Glied, auto Leser>
constexpr auto feld(std::string_view schluessel, Sorte sorte, bool weglassbar = false) {
  using T = decltype(detail::klasse_von(Glied));
  return Feld<T>{schluessel, sorte, [](const Json& j, T& r) { r.*Glied = Leser(j); }, weglassbar,
                 [](Schreiber& s, const T& r) { s.wert(r.*Glied); }};
}

template <class T>
void feld_lesen(const Feld<T>& feld, const Json& wert, T& record) {
  if (feld.sorte == Sorte::optional && wert.is_null()) return;
  feld.lesen(wert, record);
}

// Reads a record by its table; `art` names it in messages ("struct Einstellungen").
template <class T, std::size_t N>
T lesen(const Json& wert, std::string_view art, const std::array<Feld<T>, N>& tabelle) {
  T r{};
  if (wert.is_object()) {
    std::array<bool, N> da{};
    for (auto it = wert.begin(); it != wert.end(); ++it) {
      for (std::size_t i = 0; i < N; ++i) {
        if (tabelle[i].schluessel == it.key()) {
          feld_lesen(tabelle[i], it.value(), r);
          da[i] = true;
          break;
        }
      }
    }
    for (std::size_t i = 0; i < N; ++i)
      if (!da[i] && tabelle[i].sorte == Sorte::pflicht)
        lesen::fehlendes_feld(tabelle[i].schluessel);
    return r;
  }
  if (wert.is_array()) {
    const std::size_t n = wert.size();
    for (std::size_t i = 0; i < n && i < N; ++i) feld_lesen(tabelle[i], wert[i], r);
    if (n > N) lesen::falsche_laenge(n, "fewer elements in array");
    for (std::size_t i = n; i < N; ++i)
      if (!tabelle[i].weglassbar && tabelle[i].sorte != Sorte::vorgabe)
        lesen::falsche_laenge(n, lesen::mit_elementen(art, N));
    return r;
  }
  lesen::falsche_art(wert, art);
}

// Writes a record as one object, every key of the table in its order.
template <class T, std::size_t N>
void schreiben(Schreiber& s, const T& record, const std::array<Feld<T>, N>& tabelle) {
  s.objekt_auf();
  for (const Feld<T>& f : tabelle) {
    if (f.schreiben == nullptr) throw std::logic_error("a field table without its writer");
    s.schluessel(f.schluessel);
    f.schreiben(s, record);
  }
  s.objekt_zu();
}

}  // namespace zarvik::felder
