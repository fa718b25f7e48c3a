#pragma once
// The JSON texts of the replies and event payloads written so far, one function per record.
// They stand in for the protocol writer until it lands; then each body becomes its `json_text`.

#include <string>
#include <string_view>

#include "kern/antworten.h"

namespace zarvik {

std::string antwort_json_null();
std::string antwort_json(std::string_view text);  // a JSON string
std::string antwort_json(const Vorgaben& vorgaben);
// The payload {id, f} of "fortschritt", "vorschau" and "tonmessung".
std::string fortschritt_json(std::string_view id, const Fortschritt& f);

}  // namespace zarvik
