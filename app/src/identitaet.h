#pragma once
// Who the program is: fixed when it is built (the identifier and product name come from the
// project, as app/version.h).

#include <string_view>

#include "app/version.h"

namespace zarvik {

// The data folder of the product's former name, taken over once at start.
inline constexpr std::string_view fruehere_kennung = "de.talvorinsketmarude.encoder";

}  // namespace zarvik
