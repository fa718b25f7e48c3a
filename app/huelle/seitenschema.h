#pragma once
// Serves the embedded page files to the web view under the page's fixed origin.

#include <webkit2/webkit2.h>

#include <string>

namespace zarvik {

// Registers the page's scheme: known paths with their MIME type and the content rules
// `regeln`, 404 for the rest and for any other host.
void seitenschema_anmelden(WebKitWebContext* kontext, const std::string& regeln);

}  // namespace zarvik
