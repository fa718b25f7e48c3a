#pragma once
// The system's precise wall-clock time.

#include <cstdint>

namespace zarvik::plattform {

// The realtime clock as 100-nanosecond intervals since 1 January 1601, UTC.
std::uint64_t systemzeit_100ns();

}  // namespace zarvik::plattform
