#pragma once
// Test helpers for files, folders and the processes that use them.

#include <filesystem>
#include <string>
#include <vector>

namespace zarvik::test {

void datei_schreiben(const std::filesystem::path& pfad, const std::string& inhalt);
std::string datei_lesen(const std::filesystem::path& pfad);

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> ordner_inhalt(const std::filesystem::path& ordner);

// Every running process whose command line names something below `ordner`, as "pid: line".
std::vector<std::string> prozesse_mit(const std::filesystem::path& ordner);

}  // namespace zarvik::test
