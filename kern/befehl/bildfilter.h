#pragma once
// The picture filters that every encode of the source's picture applies, in order.

#include <string>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

// At most four complete filter texts; callers join them with ",". May be empty.
std::vector<std::string> bildfilter(const Info& info, const Einstellungen& e, const Kann& kann);

}  // namespace zarvik
