/*
 * Pins down how a JSON list of measurements becomes `Messung` values and which exact error text
 * comes back when it does not. Each case parses text into `Json`, hands it to `messungen_lesen`,
 * and compares either the whole result or the whole message. The cases run from a written list
 * read back, through an omitted `spitze`, to wrong shapes and then to numbers outside their
 * ranges.
 */
#include "kern/messung.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

// The values are picked to strain a round trip: 0.1f and -18.3f have no exact binary form, the
// second entry has no seconds, and the numbers 0 and 2 show that `nr` is not the position in the
// list.
std::vector<Messung> beispiel() {
  return {{0, -23.5f, {-20.25f, -70.0f, 0.1f, -18.3f}, 0.75f, -1.5f},
          {2, -31.0f, {}, 0.0f, -12.25f}};
}

// A successful read gives "(read)", which matches no expected message, so input accepted by
// mistake fails the comparison.
std::string fehler_von(const Json& j) {
  auto r = messungen_lesen(j);
  return r.ok() ? "(read)" : r.fehler();
}

TEST(MessungenLesen, WrittenListReadsToAnEqualList) {
  const auto m = beispiel();
  auto r = messungen_lesen(Json::parse(json_text(m)));
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), m);
  // After a browser: -70.0 comes back as -70 and still reads as the same 32-bit value.
  const std::string zurueck = R"([{"nr":0,"integriert":-23.5,"sekunden":[-20.25,-70,0.1,-18.3],)"
                              R"("aktiv":0.75,"spitze":-1.5},{"nr":2,"integriert":-31,)"
                              R"("sekunden":[],"aktiv":0,"spitze":-12.25}])";
  r = messungen_lesen(Json::parse(zurueck));
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert(), m);
  // An empty list is a valid result with no measurements, not an error.
  r = messungen_lesen(Json::array());
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.wert().empty());
}

// An entry may also be an array, with its values in the order nr, integriert, sekunden, aktiv,
// spitze. Four values leave `spitze` at 0; a fifth, here -4, fills it.
TEST(MessungenLesen, SpitzeIsDefaultedToZero) {
  auto r = messungen_lesen(
      Json::parse(R"([{"nr":1,"integriert":-20,"sekunden":[-19.5],"aktiv":1},[3,-22.5,[],0.5]])"));
  ASSERT_TRUE(r.ok()) << r.fehler();
  ASSERT_EQ(r.wert().size(), 2u);
  EXPECT_EQ(r.wert()[0], (Messung{1, -20.0f, {-19.5f}, 1.0f, 0.0f}));
  EXPECT_EQ(r.wert()[1], (Messung{3, -22.5f, {}, 0.5f, 0.0f}));
  r = messungen_lesen(Json::parse(R"([[3,-22.5,[],0.5,-4]])"));
  ASSERT_TRUE(r.ok()) << r.fehler();
  EXPECT_EQ(r.wert()[0].spitze, -4.0f);
}

// Leaving `spitze` out is allowed, but an explicit null is refused. Where both `nr` and `aktiv`
// are missing, only `nr` is reported.
TEST(MessungenLesen, Refusals) {
  const struct {
    const char* json;
    const char* fehler;
  } faelle[] = {
      {R"([{"nr":1,"integriert":-20,"sekunden":null,"aktiv":1}])",
       "invalid type: null, expected a sequence"},
      {R"([{"nr":1,"integriert":-20,"sekunden":[-1,null],"aktiv":1}])",
       "invalid type: null, expected f32"},
      {R"([{"nr":1,"integriert":-20,"sekunden":[],"aktiv":1,"spitze":null}])",
       "invalid type: null, expected f32"},
      {R"([{"nr":1,"sekunden":[],"aktiv":1}])", "missing field `integriert`"},
      {R"([{"integriert":-20,"sekunden":[]}])", "missing field `nr`"},
      {R"([{"nr":-1,"integriert":-20,"sekunden":[],"aktiv":1}])",
       "invalid value: integer `-1`, expected u32"},
      {R"([{"nr":1,"integriert":"laut","sekunden":[],"aktiv":1}])",
       "invalid type: string \"laut\", expected f32"},
      {R"([[3,-22.5,[]]])", "invalid length 3, expected struct Messung with 5 elements"},
      {R"([[3,-22.5,[],0.5,-4,0]])", "invalid length 6, expected fewer elements in array"},
      {R"([7])", "invalid type: integer `7`, expected struct Messung"},
      {R"({"nr":1})", "invalid type: map, expected a sequence"},
      {R"(null)", "invalid type: null, expected a sequence"},
  };
  for (const auto& f : faelle) EXPECT_EQ(fehler_von(Json::parse(f.json)), f.fehler) << f.json;
}

// The limits themselves are accepted: -200, 200 and a share of 0 all read. The message must show
// 1e+39, a number too large for 32 bits, so the check has to see the value before it is narrowed.
TEST(MessungenLesen, LevelsAndSharesOutsideTheirRangesAreRefused) {
  // Beyond the 32-bit range a level would be infinite; beyond ±200 dB it is no level anyway.
  struct Fall {
    const char* json;
    std::string fehler;  // empty: reads
  };
  const Fall faelle[] = {
      {R"([{"nr":0,"integriert":-200,"sekunden":[200],"aktiv":0,"spitze":-120}])", ""},
      {R"([{"nr":0,"integriert":1e300,"sekunden":[],"aktiv":0}])",
       "Ein Pegel muss zwischen -200 und 200 dB liegen, nicht 1e+300."},
      {R"([{"nr":0,"integriert":-20,"sekunden":[-20,-201],"aktiv":0}])",
       "Ein Pegel muss zwischen -200 und 200 dB liegen, nicht -201."},
      {R"([{"nr":0,"integriert":-20,"sekunden":[],"aktiv":0,"spitze":1e39}])",
       "Ein Pegel muss zwischen -200 und 200 dB liegen, nicht 1e+39."},
      {R"([{"nr":0,"integriert":-20,"sekunden":[],"aktiv":1.5}])",
       "Ein Anteil muss zwischen 0 und 1 liegen, nicht 1.5."},
  };
  for (const Fall& f : faelle) {
    const auto r = messungen_lesen(Json::parse(f.json));
    // Success maps to the empty string, so one comparison serves both the accepted and the refused
    // rows.
    EXPECT_EQ(r.ok() ? "" : r.fehler(), f.fehler) << f.json;
  }
}

}  // namespace
}  // namespace zarvik
