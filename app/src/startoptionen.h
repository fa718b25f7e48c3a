#pragma once
// The two start options --theme and --lang.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

std::vector<std::string> argumente_von(int argc, char** argv);

// The value after the first argument that equals `name` byte for byte, lower-cased in ASCII, when
// it is one of the two allowed texts; otherwise none. Later occurrences are never looked at.
std::optional<std::string> option_lesen(std::span<const std::string> argumente,
                                        std::string_view name, std::string_view erlaubt_a,
                                        std::string_view erlaubt_b);

}  // namespace zarvik
