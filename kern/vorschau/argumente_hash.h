#pragma once
// The short digest of an argument list that names the preview's files.

#include <string>
#include <vector>

namespace zarvik {

// SipHash-1-3 under the all-zero key over the list's count (8 bytes, least significant first),
// then each text's bytes followed by 0xFF; 16 lower-case hexadecimal digits, leading zeros kept.
// Equal lists give equal names, so a source piece cut with the same arguments is found again.
std::string argumente_hash(const std::vector<std::string>& liste);

}  // namespace zarvik
