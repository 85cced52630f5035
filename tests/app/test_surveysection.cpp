// The section: stations along a line come back in order at their distances, off-line
// stations with their offsets, and what cannot make a line is refused with why.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/surveysection.h"

using namespace corvath::app;

namespace {

// A station d metres along a line heading 30 degrees east of north from (8.5 E, 47.25 N),
// `off` metres to the line's left.
SectionInput At(const char* name, double d, double off = 0.0) {
  const double heading = 30 * std::numbers::pi / 180, r = 6371000.0, lat0 = 47.25;
  const double east = d * std::sin(heading) - off * std::cos(heading), north = d * std::cos(heading) + off * std::sin(heading);
  SectionInput s;
  s.latitude = lat0 + north / r * 180 / std::numbers::pi;
  s.longitude = 8.5 + east / (r * std::cos(lat0 * std::numbers::pi / 180)) * 180 / std::numbers::pi;
  s.summary.station = name;
  s.summary.status = StationStatus::Done;
  s.summary.f0Hz = 1.0;
  s.summary.depthM = 100, s.summary.depthP16M = 80, s.summary.depthP84M = 125, s.summary.depthMethod = "parolai-2002";
  return s;
}

}  // namespace

TEST(SurveySection, StationsAlongALineComeBackInOrderAtTheirDistances) {
  const std::vector<SectionInput> stations = {At("C", 900), At("A", 0), At("B", 400), At("D", 1500)};
  const auto fitted = ProjectSection(stations, std::nullopt);
  ASSERT_TRUE(fitted.done()) << fitted.message();
  ASSERT_EQ(fitted->size(), 4u);
  const double expected[] = {0, 400, 900, 1500};
  // The fitted line runs either way; the distances from its first station are the same.
  const bool reversed = (*fitted)[0].station == "D";
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR((*fitted)[i].distanceM, reversed ? 1500 - expected[3 - i] : expected[i], 0.5) << (*fitted)[i].station;
    EXPECT_NEAR((*fitted)[i].offsetM, 0.0, 0.5);
  }
  // Along a given line from A towards D, an off-line station keeps its offset.
  const SectionInput a = At("A", 0), d = At("D", 1500);
  const auto given = ProjectSection({At("B", 400, 120), a, d}, SectionLine{a.longitude, a.latitude, d.longitude, d.latitude});
  ASSERT_TRUE(given.done()) << given.message();
  EXPECT_EQ((*given)[1].station, "B");
  EXPECT_NEAR((*given)[1].distanceM, 400, 0.5);
  EXPECT_NEAR((*given)[1].offsetM, 120, 0.5);
  const std::string csv = SectionCsv(*given);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "station,distance_m,offset_m,f0_hz,depth_m,depth_p16_m,depth_p84_m,depth_method\r")
      << csv;
  EXPECT_NE(csv.find(",1,100,80,125,parolai-2002"), std::string::npos) << csv;
}

TEST(SurveySection, RefusesWhatMakesNoLine) {
  const SectionInput a = At("A", 0);
  const struct {
    std::vector<SectionInput> stations;
    std::optional<SectionLine> line;
    const char* says;
  } cases[] = {
      {{a}, std::nullopt, "two or more stations"},
      {{a, At("B", 0)}, std::nullopt, "one point"},
      {{a, At("B", 100)}, SectionLine{8.5, 47.25, 8.5, 47.25}, "length zero"},
  };
  for (const auto& c : cases) {
    const auto section = ProjectSection(c.stations, c.line);
    ASSERT_FALSE(section.done());
    EXPECT_NE(section.message().find(c.says), std::string::npos) << section.message();
  }
}
