#pragma once
// The start steps that the window program and the test host share.

#include <span>
#include <string>

namespace zarvik {

// The exit code when the program cannot start at all.
inline constexpr int startfehler_code = 101;

// Takes over the former data folder, then sets the language flag from --lang.
void start_vorbereiten(std::span<const std::string> argumente);

}  // namespace zarvik
