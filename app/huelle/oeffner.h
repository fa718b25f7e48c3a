#pragma once
// Opening links and showing files for the page, with the desktop's own programs.

#include <filesystem>
#include <string>

#include "app/src/aufruf.h"

namespace zarvik {

// Opens a link that `verweis_erlaubt` lets through with the default program of its scheme.
void verweis_oeffnen(const std::string& adresse, Antwort antwort);

// Shows an existing file (an absolute path) selected in its folder through the file manager's
// D-Bus interface (org.freedesktop.FileManager1.ShowItems); where no file manager answers, opens
// the folder with its default program. Answers null once handed over.
void im_ordner_zeigen(const std::filesystem::path& pfad, Antwort antwort);

}  // namespace zarvik
