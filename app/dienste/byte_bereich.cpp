#include "app/dienste/byte_bereich.h"

#include <charconv>
#include <limits>
#include <optional>
#include <system_error>

#include "kern/text.h"

namespace zarvik {

namespace {

constexpr std::uint64_t unendlich = std::numeric_limits<std::uint64_t>::max();

// Decimal digits only; a number too large for 64 bits counts as infinitely large, since it is
// past the end of anything served.
std::optional<std::uint64_t> zahl(std::string_view text) {
  // Checked before parsing because from_chars reports an overflow even when letters follow the
  // digits, and such text must not pass as a huge number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t wert = 0;
  const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
  if (fehler == std::errc::result_out_of_range) return unendlich;
  if (fehler != std::errc() || ende != text.data() + text.size()) return std::nullopt;
  return wert;
}

// The field's own leading and trailing blanks are no part of its value; inside it none is allowed.
std::string_view ohne_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

Bytebereich teil(std::uint64_t von, std::uint64_t bis) {
  return {Bytebereich::Art::teil, von, bis};
}

}  // namespace

Bytebereich bytebereich_lesen(std::string_view kopf, std::uint64_t groesse) {
  kopf = ohne_blanks(kopf);
  const std::size_t gleich = kopf.find('=');
  // Range units are case-insensitive.
  if (gleich == std::string_view::npos || ascii_klein(kopf.substr(0, gleich)) != "bytes") return {};
  const std::string_view angabe = kopf.substr(gleich + 1);
  const std::size_t strich = angabe.find('-');
  if (strich == std::string_view::npos || angabe.find(',') != std::string_view::npos) return {};
  const std::string_view links = angabe.substr(0, strich);
  const std::string_view rechts = angabe.substr(strich + 1);
  if (links.empty()) {  // the last N bytes
    const auto anzahl = zahl(rechts);
    if (!anzahl) return {};
    if (*anzahl == 0 || groesse == 0) return {Bytebereich::Art::unerfuellbar};
    return teil(*anzahl >= groesse ? 0 : groesse - *anzahl, groesse - 1);
  }
  const auto von = zahl(links);
  const auto bis = rechts.empty() ? std::optional<std::uint64_t>(unendlich) : zahl(rechts);
  if (!von || !bis || *bis < *von) return {};
  if (*von >= groesse) return {Bytebereich::Art::unerfuellbar};
  return teil(*von, *bis >= groesse ? groesse - 1 : *bis);
}

}  // namespace zarvik
