#pragma once
// The arguments that choose and tune the picture encoder. The same list serves the encode and
// the search's sample encodes, so the search measures the encoder the encode will use.

#include <string>
#include <vector>

#include "kern/antworten.h"
#include "kern/einstellungen.h"
#include "kern/info.h"

namespace zarvik {

// q is the CRF of the processor encoders or the CQ of NVENC. Starts nothing, never fails; the
// encoder is not checked against the found build.
std::vector<std::string> video_argumente(const Info& info, const Einstellungen& e, const Kann& kann,
                                         float q);

}  // namespace zarvik
