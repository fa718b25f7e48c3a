/*
 * Pins down how text is read as floating-point numbers, unsigned 64-bit integers and fractions.
 * The first two parsers answer malformed text with an empty optional, which keeps a rejected text
 * apart from a parsed zero; the fraction parser gives 0.0 instead. Tables hold the cases, and the
 * text streamed into each check names the row that failed.
 */
#include "kern/zahlen_lesen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>

#include "kern/analyse.h"

namespace zarvik {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(GleitzahlLesen, TheWholeTextMustSpellANumber) {
  struct Fall {
    const char* text;
    std::optional<double> wert;
  };
  // A well-formed number outside the double range is still a number: 1e400 becomes infinity and
  // 1e-400 becomes 0.0. Digits and exponent count together, so twenty zeros before e300 overflow
  // although 1e300 alone would fit.
  const Fall faelle[] = {
      {"5", 5.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-0.25", -0.25},
      {"+1.5e3", 1500.0},
      {"2E-2", 0.02},
      {"1e+2", 100.0},
      {"12.500000", 12.5},
      {"007", 7.0},
      {"inf", inf},
      {"-Infinity", -inf},
      {"+INF", inf},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"0.0000000001e-400", 0.0},
      {"100000000000000000000e300", inf},
      {"4e-320", 4e-320},  // subnormal, still a value
      {"", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"-.", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"infinit", std::nullopt},
      {"nan(1)", std::nullopt},
      {"N/A", std::nullopt},
      {"1.25x", std::nullopt},
  };
  for (const Fall& f : faelle) {
    const auto wert = gleitzahl_lesen(f.text);
    EXPECT_EQ(wert, f.wert) << '"' << f.text << '"';
  }
  // NaN is unequal to itself, so these texts cannot sit in the table above.
  for (const char* text : {"nan", "NaN", "-nan", "+NAN"}) {
    const auto wert = gleitzahl_lesen(text);
    ASSERT_TRUE(wert) << text;
    EXPECT_TRUE(std::isnan(*wert)) << text;
  }
}

TEST(GleitzahlLesen, IgnoresTheCLocale) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  EXPECT_EQ(gleitzahl_lesen("2.5"), 2.5);
  EXPECT_EQ(gleitzahl_lesen("2,5"), std::nullopt);
  // The locale belongs to the whole process and would leak into later tests.
  std::setlocale(LC_ALL, "C");
}

TEST(GanzzahlLesen, DigitsWithAnOptionalPlus) {
  struct Fall {
    const char* text;
    std::optional<std::uint64_t> wert;
  };
  // The largest accepted value is 2^64 - 1; one more is refused, neither wrapped nor clamped.
  const Fall faelle[] = {
      {"0", 0u},
      {"1024", 1024u},
      {"+1024", 1024u},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"-1", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"++1", std::nullopt},
      {"1.0", std::nullopt},
      {" 1", std::nullopt},
      {"N/A", std::nullopt},
  };
  for (const Fall& f : faelle) EXPECT_EQ(ganzzahl_lesen(f.text), f.wert) << '"' << f.text << '"';
}

TEST(BruchLesen, Table) {
  struct Fall {
    const char* text;
    double wert;
  };
  // An unreadable denominator counts as 1, a zero one gives 0.0 rather than infinity. In "1/2/3"
  // the second slash ends the denominator, leaving 1/2.
  const Fall faelle[] = {
      {"30000/1001", 29.97002997002997},
      {"25", 25.0},
      {"25/1", 25.0},
      {"0/0", 0.0},
      {"30/", 30.0},  // no denominator counts as 1
      {"30/x", 30.0},
      {"1/2/3", 0.5},
      {"x/2", 0.0},
      {"abc", 0.0},
      {"", 0.0},
      {"/", 0.0},
      {"5/0", 0.0},
      {"2.5/0.5", 5.0},
      {"1e3/1e1", 100.0},
      {" 25/1", 0.0},  // the numerator spells no number
  };
  for (const Fall& f : faelle) EXPECT_EQ(bruch_lesen(f.text), f.wert) << '"' << f.text << '"';
}

}  // namespace
}  // namespace zarvik
