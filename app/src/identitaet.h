#pragma once
// Who the program is: fixed when it is built.

#include <string_view>

namespace zarvik {

// Also names the application's local data folder.
inline constexpr std::string_view kennung = "de.talvorinsketmarude.zarvik";
// The data folder of the product's former name, taken over once at start.
inline constexpr std::string_view fruehere_kennung = "de.talvorinsketmarude.encoder";
inline constexpr std::string_view produktname = "Zarvik";

}  // namespace zarvik
