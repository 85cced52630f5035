#include "app/settingsfile.h"

#include <array>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "import/fixtures.h"

namespace corvath::app {
namespace {

bool Same(const AnalysisSettings& a, const AnalysisSettings& b) {
  const auto &f = a.fieldStandard, &g = b.fieldStandard;
  const bool sameSearch = f.search.has_value() == g.search.has_value() &&
                          (!f.search || (f.search->lowHz == g.search->lowHz && f.search->highHz == g.search->highHz));
  return f.windowLengthSeconds == g.windowLengthSeconds && f.overlapPercent == g.overlapPercent &&
         f.taperFraction == g.taperFraction && f.combination == g.combination && f.bandwidth == g.bandwidth &&
         f.gridMinHz == g.gridMinHz && f.gridMaxHz == g.gridMaxHz && f.gridPoints == g.gridPoints && sameSearch &&
         f.reject == g.reject && f.rejectionStdDevs == g.rejectionStdDevs &&
         f.rejectionIterations == g.rejectionIterations && a.classic.minFrequencyHz == b.classic.minFrequencyHz &&
         a.classic.maxFrequencyHz == b.classic.maxFrequencyHz && a.classic.smoothedSpectra == b.classic.smoothedSpectra &&
         f.staLta.has_value() == g.staLta.has_value() &&
         (!f.staLta || (f.staLta->staSeconds == g.staLta->staSeconds && f.staLta->ltaSeconds == g.staLta->ltaSeconds &&
                        f.staLta->minRatio == g.staLta->minRatio && f.staLta->maxRatio == g.staLta->maxRatio)) &&
         f.azimuthStepDegrees == g.azimuthStepDegrees;
}

TEST(SettingsFile, EveryValueSurvivesTheRoundTripExactly) {
  AnalysisSettings s;
  auto& f = s.fieldStandard;
  f.windowLengthSeconds = 0.1 + 0.2;
  f.overlapPercent = 100.0 / 3.0;
  f.taperFraction = 0.07;
  f.bandwidth = 25.000000000000004;
  f.gridMinHz = 0.125;
  f.gridMaxHz = 49.99;
  f.gridPoints = 77;
  f.combination = spectra::HorizontalCombination::Arithmetic;
  f.search = spectra::FrequencyBand{0.3, 12.5};
  f.rejectionStdDevs = 2.6;
  f.rejectionIterations = 7;
  f.staLta = spectra::StaLtaSettings{0.75, 45.000000000000007, 0.1 + 0.2, 3.1};
  f.azimuthStepDegrees = 22.5;
  s.classic = {0.5, 33.333333333333336, false};

  corvath::testing::ScratchDir dir;
  const std::string path = dir.path("s.json");
  ASSERT_TRUE(SaveSettingsFile(path, s).done());
  const Result<AnalysisSettings> read = ReadSettingsFile(path);
  ASSERT_TRUE(read.done()) << read.message();
  EXPECT_TRUE(Same(*read, s));
  EXPECT_EQ(SettingsText(*read), SettingsText(s));

  // No rejection and no search band are written as null and read back as such (the
  // rejection's n, unused, goes back to its default).
  f.reject = false;
  f.rejectionStdDevs = spectra::FieldStandardSettings{}.rejectionStdDevs;
  f.search.reset();
  const std::string text = SettingsText(s);
  EXPECT_NE(text.find("\"reject\": null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"search\": null"), std::string::npos) << text;
  const auto again = ParseSettingsText(text, "t.json");
  ASSERT_TRUE(again.done()) << again.message();
  EXPECT_TRUE(Same(*again, s));
}

TEST(SettingsFile, MissingKeysKeepTheirDefaultsAndNullSwitchesOff) {
  const auto read = ParseSettingsText(
      R"({"corvath_settings": 1, "window_length_s": 30, "grid": {"points": 64}, "reject": null})", "a.json");
  ASSERT_TRUE(read.done()) << read.message();
  AnalysisSettings expected;
  expected.fieldStandard.windowLengthSeconds = 30;
  expected.fieldStandard.gridPoints = 64;
  expected.fieldStandard.reject = false;
  EXPECT_TRUE(Same(*read, expected));
}

TEST(SettingsFile, RefusalsNameTheKeyAndTheFile) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {R"("ko_b": 40, "colour": "red")", "s.json: 'colour' is not a setting"},
      {R"("taper": "0.05")", "s.json: 'taper' must be a number"},
      {R"("sta_lta": {"sta_s": 1, "short": 2})", "s.json: 'sta_lta' has no key 'short'"},
      {R"("sta_lta": {"sta_s": 40})", "s.json: 'sta_lta' is refused: the LTA length must be longer"},
      {R"("azimuth_step_deg": 0)", "s.json: 'azimuth_step_deg' must be from 0.5 to 180 degrees"},
      {R"("grid": {"min_hz": 0.2, "points": 2.5})", "s.json: 'grid.points' must be a whole number"},
      {R"("grid": {"min_hz": 0.2, "step": 2})", "s.json: 'grid' has no key 'step'"},
      {R"("grid": {"min_hz": 30})", "s.json: 'grid' needs 0 < min_hz < max_hz"},
      {R"("overlap_percent": 100)", "s.json: 'overlap_percent' must be at least 0 and below 100"},
      {R"("taper": 1.5)", "s.json: 'taper' must be from 0 to 1"},
      {R"("reject": -1)", "s.json: 'reject' must be positive (or null for no rejection)"},
      {R"("reject": true)", "s.json: 'reject' must be a number or null"},
      {R"("combine": "median")", "s.json: 'combine' must be \"geometric\", \"quadratic\", \"arithmetic\" or \"rotd50\""},
      {R"("classic_smoothed": 1)", "s.json: 'classic_smoothed' must be true or false"},
      {R"("search": {"min_hz": 30, "max_hz": 40})", "s.json: no grid frequency lies in the search band"},
      {R"("ko_b": 1e400)", "s.json: not a settings file: "},  // beyond a double: refused, not thrown
  };
  for (const auto& c : cases) {
    const auto read = ParseSettingsText(std::string(R"({"corvath_settings": 1, )") + c.body + "}", "s.json");
    ASSERT_TRUE(read.failed()) << c.body;
    EXPECT_EQ(read.message().rfind(c.message, 0), 0u) << read.message();
    EXPECT_EQ(read.outcome.path, "s.json");
  }
  for (const char* text : {"[1, 2]", R"({"window_length_s": 60})", "{\"corvath_settings\": 1,", R"({"corvath_settings": 2})"})
    EXPECT_TRUE(ParseSettingsText(text, "s.json").failed()) << text;
  EXPECT_TRUE(ReadSettingsFile("/no/such/settings.json").failed());
}

// The survey's section: off by default, on along the best-fit line with an empty object
// or null ends, on along a given line with its four ends; partial or zero-length lines
// refused. Written and read back unchanged.
TEST(SettingsFile, SectionKeyIsReadAndRefused) {
  using Line = std::optional<std::array<double, 4>>;
  const struct {
    const char* body;
    bool on;
    Line line;
    const char* refusal;  // empty: read
  } cases[] = {
      {R"("ko_b": 40)", false, {}, ""},
      {R"("section": null)", false, {}, ""},
      {R"("section": {})", true, {}, ""},
      {R"("section": {"from_lon": null, "from_lat": null, "to_lon": null, "to_lat": null})", true, {}, ""},
      {R"("section": {"from_lon": 13.1, "from_lat": 42.5, "to_lon": 13.2, "to_lat": 42.45})", true,
       std::array<double, 4>{13.1, 42.5, 13.2, 42.45}, ""},
      {R"("section": true)", false, {}, "s.json: 'section' must be an object {\"from_lon\", \"from_lat\", \"to_lon\", \"to_lat\"} or null"},
      {R"("section": {"from_lon": 13.1})", false, {},
       "s.json: 'section' needs the line's four ends (from_lon, from_lat, to_lon, to_lat), or none"},
      {R"("section": {"from_lon": 13, "from_lat": 42, "to_lon": 13, "to_lat": 42})", false, {},
       "s.json: 'section' needs a line of length above zero"},
      {R"("section": {"from_lon": 200, "from_lat": 42, "to_lon": 13, "to_lat": 42})", false, {},
       "s.json: 'section.from_lon' must be from -180 to 180 degrees (or null for the best-fit line)"},
      {R"("section": {"from_lat": "42"})", false, {}, "s.json: 'section.from_lat' must be a number or null"},
      {R"("section": {"along": 1})", false, {}, "s.json: 'section' has no key 'along'"},
  };
  for (const auto& c : cases) {
    const auto read = ParseSettingsText(std::string(R"({"corvath_settings": 1, )") + c.body + "}", "s.json");
    if (*c.refusal) {
      ASSERT_TRUE(read.failed()) << c.body;
      EXPECT_EQ(read.message().rfind(c.refusal, 0), 0u) << read.message();
      continue;
    }
    ASSERT_TRUE(read.done()) << c.body << ": " << read.message();
    const auto& section = read->fieldStandard.section;
    ASSERT_EQ(section.has_value(), c.on) << c.body;
    if (!section) continue;
    ASSERT_EQ(section->hasLine(), c.line.has_value()) << c.body;
    if (c.line)
      EXPECT_EQ((std::array<double, 4>{*section->fromLongitude, *section->fromLatitude, *section->toLongitude,
                                        *section->toLatitude}),
                *c.line);
    const auto again = ParseSettingsText(SettingsText(*read), "again.json");
    ASSERT_TRUE(again.done()) << again.message();
    EXPECT_EQ(again->fieldStandard.section, section) << SettingsText(*read);
  }
}

}  // namespace
}  // namespace corvath::app
