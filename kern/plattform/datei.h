#pragma once
// Writing to an open file descriptor.

#include <string_view>

namespace zarvik::plattform {

// Writes all of `bytes`, repeating writes that were short or interrupted. 0, or the errno.
int alles_schreiben(int fd, std::string_view bytes);

}  // namespace zarvik::plattform
