/*
 * Copies the raw argument array into strings and looks up one option's value in them by a linear
 * search.
 */
#include "app/src/startoptionen.h"

#include <algorithm>

#include "kern/text.h"

namespace zarvik {

std::vector<std::string> argumente_von(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> option_lesen(std::span<const std::string> argumente,
                                        std::string_view name, std::string_view erlaubt_a,
                                        std::string_view erlaubt_b) {
  const auto treffer = std::find(argumente.begin(), argumente.end(), name);
  // An option that stands last has no value; the element behind it must not be read.
  if (treffer == argumente.end() || treffer + 1 == argumente.end()) return std::nullopt;
  // Only the value is lower-cased: "--lang EN" gives "en".
  const std::string wert = ascii_klein(*(treffer + 1));
  if (wert == erlaubt_a || wert == erlaubt_b) return wert;
  return std::nullopt;
}

}  // namespace zarvik
