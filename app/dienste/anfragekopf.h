#pragma once
// An HTTP request's head as the loopback servers read it before the library does: where it ends,
// what it says (enough to tell whether it shows the key), and its Range lines taken out, since
// the library answers a Range it cannot parse with a bare 416 before any route sees it.

#include <httplib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

// No client of these servers sends more; a longer head ends its connection.
inline constexpr std::size_t kopf_hoechstens = 64 * 1024;

// The head's length up to and including the blank line that ends it; none while it is not whole.
std::optional<std::size_t> kopf_laenge(std::string_view gelesen);

// The request line and the header lines of a whole head, read as the library reads them
// (method, target, the decoded path, the query's parameters, the headers); none when the
// request line is malformed.
std::optional<httplib::Request> kopf_lesen(std::string_view kopf);

// Takes every "Range" line out of the whole head at the start of `kopf` and returns their values
// in order; the rest of `kopf` stays as it was.
std::vector<std::string> bereiche_herausnehmen(std::string& kopf);

}  // namespace zarvik
