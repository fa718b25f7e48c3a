/*
 * Asks the standard library, whose 0 means an unknown count.
 */
#include "kern/plattform/kerne.h"

#include <thread>

namespace zarvik::plattform {

std::uint64_t kerne_zaehlen() {
  const unsigned kerne = std::thread::hardware_concurrency();
  return kerne == 0 ? 8 : kerne;
}

}  // namespace zarvik::plattform
