#pragma once
// The folders of PATH and the lookup of a program by its bare name.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zarvik::plattform {

// The entries of PATH in order, split at ":" with empty entries skipped; none when PATH is unset.
std::optional<std::vector<std::filesystem::path>> suchpfad_ordner();

// A regular file (links followed) that this user may execute.
bool ist_programm(const std::filesystem::path& pfad);

// The first PATH folder that holds an executable `name`.
std::optional<std::filesystem::path> programm_finden(std::string_view name);

}  // namespace zarvik::plattform
