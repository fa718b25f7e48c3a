#pragma once
// The one folder whose files the page may load or hand to a player: "vorschau" of the
// application's local data folder, at any depth.

#include <filesystem>
#include <optional>

namespace zarvik {

// The file's canonical path when `pfad` is absolute and names a regular file below that folder,
// symlinks resolved and compared component by component; otherwise none. The temporary fallback
// of the work folder lies outside, so without a local data folder nothing is in scope.
std::optional<std::filesystem::path> vorschau_datei(const std::filesystem::path& pfad);

}  // namespace zarvik
