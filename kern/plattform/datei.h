#pragma once
// Files on disk: writing to an open descriptor, and a file's size.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zarvik::plattform {

// Writes all of `bytes`, repeating writes that were short or interrupted. 0, or the errno.
int alles_schreiben(int fd, std::string_view bytes);

// The size of the file that `datei` names, links followed; 0 when it cannot be read.
std::uint64_t dateigroesse(const std::filesystem::path& datei);

}  // namespace zarvik::plattform
