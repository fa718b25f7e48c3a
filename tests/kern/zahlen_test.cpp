/*
 * Checks how numbers become text and how doubles are squeezed into narrower types. Text comes
 * either with a fixed count of decimals or in the shortest form that suits the value's own type,
 * and none of it may depend on the C locale. The narrowing conversions never fail: integers clamp
 * to the ends of their range and take NaN as 0, while the float conversion overflows to infinity
 * and keeps NaN.
 */
#include "kern/zahlen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace zarvik {
namespace {

constexpr double nan_d = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_d = std::numeric_limits<double>::infinity();

TEST(Dezimal, TiesGoToTheEvenDigitOfTheBinaryValue) {
  struct Fall {
    double wert;
    int stellen;
    const char* text;
  };
  // 1.25 is exact in binary and goes to the even 1.2, while 1.35 is stored slightly above its tie
  // and gives 1.4. 59.9999 carries through every place to 60.000.
  const Fall faelle[] = {
      {2.675, 2, "2.67"},  // binary value lies below the tie
      {0.125, 2, "0.12"},  // exact tie, even digit
      {0.375, 2, "0.38"},  // exact tie, even digit upwards
      {2.5, 0, "2"},          {3.5, 0, "4"},        {-2.5, 0, "-2"},
      {12.3456, 3, "12.346"}, {0.0005, 3, "0.001"},  // 0.0005 lies just above the tie
      {59.9999, 3, "60.000"}, {1.25, 1, "1.2"},     {1.35, 1, "1.4"},
      {7.0, 1, "7.0"},        {0.0, 3, "0.000"},    {123456789.5, 0, "123456790"},
  };
  for (const auto& f : faelle) EXPECT_EQ(dezimal(f.wert, f.stellen), f.text) << f.wert;
}

TEST(Runden, HalfAwayFromZeroThenSaturated) {
  // Ties differ from dezimal on purpose of the check: 2.5 gives 3 here, but "2" there.
  EXPECT_EQ(runden_saettigen<std::uint32_t>(0.5), 1u);
  EXPECT_EQ(runden_saettigen<std::uint32_t>(1.5), 2u);
  EXPECT_EQ(runden_saettigen<std::uint32_t>(2.5), 3u);
  EXPECT_EQ(runden_saettigen<std::uint32_t>(3 * 0.5 * 99), 149u);  // 148.5
  EXPECT_EQ(runden_saettigen<std::uint32_t>(-0.4), 0u);
  EXPECT_EQ(runden_saettigen<std::uint32_t>(-7.0), 0u);
  EXPECT_EQ(runden_saettigen<std::uint32_t>(nan_d), 0u);
  EXPECT_EQ(runden_saettigen<std::uint32_t>(1e30), 4294967295u);
  // Adding 0.5 and taking the floor would give -2 here.
  EXPECT_EQ(runden_weg_von_null(-2.5), -3.0);
}

TEST(Saettigen, TruncatesAndClampsEveryWidth) {
  EXPECT_EQ(saettigen<std::uint64_t>(nan_d), 0u);
  EXPECT_EQ(saettigen<std::uint64_t>(-1.0), 0u);
  EXPECT_EQ(saettigen<std::uint64_t>(-inf_d), 0u);
  EXPECT_EQ(saettigen<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saettigen<std::uint64_t>(inf_d), std::numeric_limits<std::uint64_t>::max());
  // This is 2^64 - 2048, the largest double below 2^64. The maximum of the type has no exact
  // double, so a bound converted to double becomes 2^64 itself.
  EXPECT_EQ(saettigen<std::uint64_t>(18446744073709549568.0), 18446744073709549568u);
  // The fraction is dropped, not rounded, so this value still fits; 4294967296.0 is the first
  // whole number that must be clamped.
  EXPECT_EQ(saettigen<std::uint32_t>(4294967295.9), 4294967295u);
  EXPECT_EQ(saettigen<std::uint32_t>(4294967296.0), 4294967295u);
  EXPECT_EQ(saettigen<std::uint32_t>(7.99), 7u);
  EXPECT_EQ(saettigen<std::uint8_t>(300.0), 255u);
  EXPECT_EQ(saettigen<std::uint8_t>(0.99), 0u);
}

TEST(GleitzahlText, DoubleForms) {
  struct Fall {
    double wert;
    const char* text;
  };
  // The rows bracket the switch to exponent form: 9999999999999998.0 is still plain and 1e16 is
  // not, 0.00001 is plain and 9.9e-6 is not. Only plain whole numbers carry ".0", and negative
  // zero keeps its sign.
  const Fall faelle[] = {
      {30.0, "30.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {120.0, "120.0"},
      {30000.0 / 1001.0, "29.97002997002997"},
      {0.1, "0.1"},
      {1e16, "1e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.5e16, "1.5e16"},
      {1e-5, "0.00001"},
      {9.9e-6, "9.9e-6"},
      {1.5e-7, "1.5e-7"},
      {-2.5e-300, "-2.5e-300"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {123456.789, "123456.789"},
      {-42.0, "-42.0"},
  };
  for (const auto& f : faelle) EXPECT_EQ(gleitzahl_text(f.wert), f.text) << f.text;
}

TEST(GleitzahlText, FloatFormsUseTheFloatValue) {
  struct Fall {
    float wert;
    const char* text;
  };
  // Widened to double, 0.1f would print as 0.10000000149011612. The plain range is narrower than
  // for doubles: 1e13f already takes an exponent, 1.5e12f does not.
  const Fall faelle[] = {
      {27.5f, "27.5"},           {0.1f, "0.1"},
      {95.25f, "95.25"},         {1e13f, "1e13"},
      {1e-6f, "0.000001"},       {9.9e-7f, "9.9e-7"},
      {9999999.0f, "9999999.0"}, {1.5e12f, "1500000000000.0"},
      {-0.0f, "-0.0"},           {3.4028235e38f, "3.4028235e38"},
  };
  for (const auto& f : faelle) EXPECT_EQ(gleitzahl_text(f.wert), f.text) << f.text;
}

TEST(FpsText, ShortestPlainWithoutPointZero) {
  EXPECT_EQ(fps_text(30.0), "30");
  EXPECT_EQ(fps_text(25.0), "25");
  EXPECT_EQ(fps_text(23.976), "23.976");
  EXPECT_EQ(fps_text(30000.0 / 1001.0), "29.97002997002997");
  EXPECT_EQ(fps_text(0.5), "0.5");
  EXPECT_EQ(fps_text(120.0), "120");
}

TEST(ZuF32, OverflowBecomesInfinityOfTheSameSign) {
  EXPECT_EQ(zu_f32(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(zu_f32(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(zu_f32(3.4028235e38), std::numeric_limits<float>::max());
  // Just below the midpoint between the largest float and 2^128, so it rounds down; the next line
  // is the midpoint itself, which goes to infinity.
  EXPECT_EQ(zu_f32(0x1.fffffefffffffp127), std::numeric_limits<float>::max());
  EXPECT_EQ(zu_f32(0x1.ffffffp127), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(zu_f32(nan_d)));
  EXPECT_EQ(zu_f32(0.1), 0.1f);
}

// GTK sets LC_ALL from the environment; a German locale writes "2,5" with printf.
TEST(ZahlenTexte, DoNotFollowTheCLocale) {
  const char* vorher = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string behind the returned pointer.
  const std::string gemerkt = vorher ? vorher : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not generated";
  EXPECT_EQ(dezimal(2.5, 3), "2.500");
  EXPECT_EQ(gleitzahl_text(29.97), "29.97");
  EXPECT_EQ(gleitzahl_text(27.5f), "27.5");
  EXPECT_EQ(fps_text(23.976), "23.976");
  EXPECT_EQ(ganzzahl_text(1234567), "1234567");
  std::setlocale(LC_ALL, gemerkt.c_str());
}

}  // namespace
}  // namespace zarvik
