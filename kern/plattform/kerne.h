#pragma once
// How many processors the machine has, for the page's display and the VMAF filter's threads.

#include <cstdint>

namespace zarvik::plattform {

// The number of logical processors; 8 when the system does not tell.
std::uint64_t kerne_zaehlen();

}  // namespace zarvik::plattform
