#pragma once
// The command table: every command of the page protocol built so far, with how it runs, and the
// names of the protocol's events.

#include <span>
#include <string_view>

#include "app/src/kommando.h"

namespace zarvik {

std::span<const Kommando> kommandos();

// The protocol's five events, by name: every sender names its event from here.
namespace ereignis {
inline constexpr std::string_view fortschritt = "fortschritt";  // {id, f} of an encode
inline constexpr std::string_view suche = "suche";              // {id, stand} of a search
inline constexpr std::string_view vorschau = "vorschau";        // {id, f} of a preview
inline constexpr std::string_view tonmessung = "tonmessung";    // {id, f} of a loudness run
inline constexpr std::string_view laden = "laden";              // the download's state
}  // namespace ereignis

}  // namespace zarvik
