#pragma once
// What several tests in the real window share besides the window itself: Debian's tools under
// the tests' limits, fixture copies, file addresses and the page's texts.

#include <filesystem>
#include <map>
#include <string>

#include "tests/hilfen/fixturen.h"

namespace zarvik::test {

// Debian's ffmpeg (with its CPU seconds) and ffprobe under the tests' limits in `bin`, and the
// environment that puts them first in the program's PATH.
std::map<std::string, std::string> werkzeuge(const std::filesystem::path& bin,
                                             int ffmpeg_sekunden = 300);

// A copy of the fixture at `pfad` (folders made); returns `pfad`.
std::filesystem::path kopie(pruefung::Fixtur f, const std::filesystem::path& pfad);

// The file's "file://" address.
std::string datei_uri(const std::filesystem::path& pfad);

// A script returning the text of every element the selector finds.
std::string texte(const std::string& selektor);

// A script that records every toast from now on in `window.toasts`.
inline constexpr const char* toasts_mitschreiben = R"(
    window.toasts = [];
    const m = document.getElementById("meldung");
    new MutationObserver(() => toasts.push(m.textContent))
      .observe(m, { childList: true, characterData: true, subtree: true });
    return 0;)";

}  // namespace zarvik::test
