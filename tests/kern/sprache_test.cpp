/*
 * Switches the language flag on and off again and checks that text_waehlen reads it anew on each
 * call.
 */
#include "kern/sprache.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

TEST(TextWaehlen, FollowsTheFlagAtEveryCall) {
  englisch_setzen(true);
  EXPECT_EQ(text_waehlen("Zielordner", "Target folder"), "Target folder");
  englisch_setzen(false);
  EXPECT_EQ(text_waehlen("Zielordner", "Target folder"), "Zielordner");
}

}  // namespace
}  // namespace zarvik
