#pragma once
// The key of a loopback server (the test host, the window's file server): random per start,
// required with every request.

#include <httplib.h>

#include <string>
#include <string_view>

namespace zarvik {

// 32 random bytes from the kernel as 64 hex digits.
std::string schluessel_erzeugen();

// Whether the request carries the key as the query parameter `schluessel` or as
// "Authorization: Bearer KEY".
bool schluessel_mitgebracht(const httplib::Request& anfrage, std::string_view schluessel);

// The cookie with which a browser's own requests for the page files (style sheet, script, fonts)
// carry the key; it counts for nothing else.
std::string schluessel_keks_name(int port);
bool schluessel_im_keks(const httplib::Request& anfrage, std::string_view name,
                        std::string_view schluessel);

}  // namespace zarvik
