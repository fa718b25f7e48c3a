/*
 * Checks the text helpers on short literals, mostly at the places where bytes, characters and
 * Unicode white space part ways. The functions are called directly and independently of each
 * other, and non-ASCII input is often spelled as bytes so that the exact sequence is visible.
 */
#include "kern/text.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

TEST(Utf8, ValidityAndLossyConversion) {
  struct Fall {
    std::string bytes;
    bool gueltig;
    std::string verlustig;
  };
  // U+FFFD, the replacement character, as UTF-8.
  const std::string fffd = "\xEF\xBF\xBD";
  // A cut-off but so far correct sequence gives one replacement, as E2 82 does. Bytes that cannot
  // begin or continue a character give one each: after ED no A0 may follow, so ED A0 80 gives
  // three. The byte after a broken part is kept, like the "(".
  const Fall faelle[] = {
      {"", true, ""},
      {"Grüße ’–·−", true, "Grüße ’–·−"},
      {"\xF0\x9F\x8E\xAC", true, "\xF0\x9F\x8E\xAC"},
      {"a\xFFz", false, "a" + fffd + "z"},
      {"\xC3", false, fffd},         // cut off at the end
      {"\xC3(", false, fffd + "("},  // missing continuation
      {"\xE2\x82", false, fffd},     // one replacement for the part
      {"\xE2\x82x", false, fffd + "x"},
      {"\xC0\xAF", false, fffd + fffd},                        // overlong
      {"\xED\xA0\x80", false, fffd + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\x80\x80", false, fffd + fffd},
      {"\xF0\x9F\x8E", false, fffd},
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(ist_utf8(f.bytes), f.gueltig) << f.bytes;
    EXPECT_EQ(utf8_verlustig(f.bytes), f.verlustig) << f.bytes;
  }
}

TEST(Trimmen, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trimmen("  neu  "), "neu");
  EXPECT_EQ(trimmen("\t\n neu\r"), "neu");
  // The literal is split because a \x escape takes in all hex digits that follow, and the "a"
  // would become part of it.
  EXPECT_EQ(trimmen("\xC2\xA0"
                    "a b"
                    "\xE3\x80\x80"),
            "a b");  // NBSP, ideographic space
  EXPECT_EQ(trimmen("\xE2\x80\xAF"
                    "x"
                    "\xE2\x80\xA8"),
            "x");  // U+202F, U+2028
  EXPECT_EQ(trimmen("\xE2\x80\x8B"
                    "x"),
            "\xE2\x80\x8B"
            "x");  // zero width space is no space
  EXPECT_EQ(trimmen("   "), "");
  EXPECT_EQ(trimmen(""), "");
  EXPECT_EQ(trimmen("äöü"), "äöü");
}

TEST(Zeilen, SplitAtLineEndsWithoutThem) {
  using Z = std::vector<std::string_view>;
  EXPECT_EQ(zeilen("a\nb\r\nc"), (Z{"a", "b", "c"}));
  EXPECT_EQ(zeilen("a\n\n b \n"), (Z{"a", "", " b "}));  // a final line end adds no line
  EXPECT_EQ(zeilen("\r\n"), Z{""});
  EXPECT_EQ(zeilen("a\rb"), Z{"a\rb"});  // a lone CR ends no line
  // No text has no lines, while a lone line end above makes one empty line.
  EXPECT_EQ(zeilen(""), Z{});
}

TEST(ErsteZeichen, CutsByCharactersNotBytes) {
  EXPECT_EQ(erste_zeichen("äöüß", 2), "äö");
  EXPECT_EQ(erste_zeichen("abc", 10), "abc");
  // One character of four bytes, so a count of 1 must keep all four.
  EXPECT_EQ(erste_zeichen("\xF0\x9F\x8E\xAC"
                          "x",
                          1),
            "\xF0\x9F\x8E\xAC");
  EXPECT_EQ(erste_zeichen("abc", 0), "");
}

TEST(Woerter, SplitAtRunsOfUnicodeWhiteSpace) {
  using W = std::vector<std::string_view>;
  EXPECT_EQ(woerter(" \t V....D  libx264\xE3\x80\x80x264\r"), (W{"V....D", "libx264", "x264"}));
  EXPECT_EQ(woerter("a\xFF b"), (W{"a\xFF", "b"}));  // an invalid byte belongs to its word
  EXPECT_EQ(woerter("a\u200Bb"), (W{"a\u200Bb"}));   // zero width space is no space
  EXPECT_EQ(woerter("  "), W{});
  EXPECT_EQ(woerter(""), W{});
}

TEST(Base64, TheStandardAlphabetPaddedToGroupsOfFour) {
  // The bytes FB FF bring out "+" and "/". The entry with zero bytes states its length, because a
  // view made from the bare literal would end at the first zero.
  const std::pair<std::string_view, std::string_view> faelle[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF", "+/8="},
      {std::string_view("\0\0\0\xFF", 4), "AAAA/w=="},
  };
  for (const auto& [bytes, text] : faelle) EXPECT_EQ(base64(bytes), text);
}

}  // namespace
}  // namespace zarvik
