#pragma once
// The replies that are a bare JSON value rather than a record: null and a text.
// Records are written by kern/schreiben.h.

#include <string>
#include <string_view>

namespace zarvik {

std::string antwort_json_null();
std::string antwort_json(std::string_view text);  // a JSON string

}  // namespace zarvik
