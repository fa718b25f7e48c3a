#pragma once
// Facts of a file on disk.

#include <cstdint>
#include <filesystem>

namespace zarvik::plattform {

// The file's size in bytes; 0 when it cannot be read.
std::uint64_t dateigroesse(const std::filesystem::path& datei);

}  // namespace zarvik::plattform
