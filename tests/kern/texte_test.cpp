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

TEST(TextWaehlen, FollowsTheFlagAtEachCall) {
  EXPECT_EQ(text_waehlen(texte::zielordner), "Zielordner");
  std::string frueher;
  {
    const pruefung::Sprache englisch(true);
    EXPECT_EQ(text_waehlen(texte::zielordner), "Target folder");
    frueher = text_waehlen(texte::ffmpeg_startet_nicht);
  }
  EXPECT_EQ(text_waehlen(texte::zielordner), "Zielordner");
  EXPECT_EQ(frueher, "ffmpeg won’t start");  // a text made earlier keeps its language
}

}  // namespace
}  // namespace zarvik
