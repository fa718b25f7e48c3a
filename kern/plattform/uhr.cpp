#include "kern/plattform/uhr.h"

#include <chrono>

namespace zarvik::plattform {

std::uint64_t systemzeit_100ns() {
  // From 1601 to 1970: 369 years of which 89 are leap years.
  constexpr std::uint64_t bis_1970 = 11'644'473'600ULL * 10'000'000ULL;
  using Zehntel = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  const auto seit_1970 =
      std::chrono::duration_cast<Zehntel>(std::chrono::system_clock::now().time_since_epoch());
  return bis_1970 + static_cast<std::uint64_t>(seit_1970.count());
}

}  // namespace zarvik::plattform
