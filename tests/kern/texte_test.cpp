#include "kern/texte.h"

#include <gtest/gtest.h>

#include "tests/kern/auftrag_daten.h"

namespace zarvik {
namespace {

TEST(Einsetzen, FillsTheMarksInOrder) {
  EXPECT_EQ(einsetzen("Teste Stufe {} – Probe {}/{}", {"30", "2", "3"}),
            "Teste Stufe 30 – Probe 2/3");
  EXPECT_EQ(einsetzen("{} (copied)", {"AAC"}), "AAC (copied)");
  EXPECT_EQ(einsetzen("a {} b {}", {"1"}), "a 1 b {}");
  EXPECT_EQ(einsetzen("ohne", {"1"}), "ohne");
}

// Both forms, the two texts and the pair of the text table, at each call; a text made earlier
// keeps its language.
TEST(TextWaehlen, FollowsTheFlagAtEachCall) {
  EXPECT_EQ(text_waehlen(texte::zielordner), "Zielordner");  // German until set
  struct Fall {
    bool englisch;
    const char* erwartet;
  };
  const Fall faelle[] = {{true, "Target folder"}, {false, "Zielordner"}, {true, "Target folder"}};
  for (const Fall& f : faelle) {
    const pruefung::Sprache sprache(f.englisch);
    EXPECT_EQ(text_waehlen("Zielordner", "Target folder"), f.erwartet) << f.englisch;
    EXPECT_EQ(text_waehlen(texte::zielordner), f.erwartet) << f.englisch;
  }
  std::string frueher;
  {
    const pruefung::Sprache englisch(true);
    frueher = text_waehlen(texte::ffmpeg_startet_nicht);
  }
  EXPECT_EQ(text_waehlen(texte::zielordner), "Zielordner");
  EXPECT_EQ(frueher, "ffmpeg won’t start");
}

}  // namespace
}  // namespace zarvik
