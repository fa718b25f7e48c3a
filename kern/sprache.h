#pragma once
// The process-wide language flag and the choice of a text by it.

#include <string>
#include <string_view>

namespace zarvik {

// false: German, true: English.
void englisch_setzen(bool wert);
bool ist_englisch();

// Returns a copy of the English text when the flag is set, else of the German one.
std::string text_waehlen(std::string_view deutsch, std::string_view english);

}  // namespace zarvik
