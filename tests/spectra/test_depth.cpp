// Depth from f0: the published laws at 1 Hz give their a, the quarter-wavelength
// rule, a fit to a made-up calibration recovering its a and b within their standard
// errors, and the 16-84 % range carried from f0's spread and the fit's.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "spectra/depth.h"
#include "spectra/depthlaws.h"
#include "spectra/fieldstandardsettings.h"
#include "support/records.h"

using namespace corvath::spectra;

TEST(Depth, EveryPublishedLawGivesItsAAtOneHertzAndNamesItsSource) {
  for (std::size_t i = 0; i < kDepthLaws.size(); ++i) {
    const DepthLaw& law = kDepthLaws[i];
    SCOPED_TRACE(law.word);
    DepthSettings s;
    s.method = static_cast<int>(i);
    const DepthEstimate at1 = EstimateDepth(s, Lognormal{0.0, 0.0});
    EXPECT_DOUBLE_EQ(at1.depthM, law.a);
    EXPECT_EQ(at1.method, law.word);
    EXPECT_NE(at1.detail.find(law.citation), std::string::npos) << at1.detail;
    // At 2 Hz the depth falls by 2^b; a spread in f0 spreads the depth by b times as much.
    const DepthEstimate at2 = EstimateDepth(s, Lognormal{std::log(2.0), 0.1});
    EXPECT_NEAR(at2.depthM, law.a * std::pow(2.0, -law.b), 1e-9 * law.a);
    EXPECT_NEAR(std::log(at2.p84M / at2.depthM), law.b * 0.1, 1e-12);
    EXPECT_NEAR(std::log(at2.depthM / at2.p16M), law.b * 0.1, 1e-12);
    EXPECT_EQ(DepthLawOfWord(law.word)->a, law.a);
  }
  EXPECT_FALSE(DepthLawOfWord("nakamura-1989"));
}

TEST(Depth, QuarterWavelength) {
  DepthSettings s;
  s.method = kQuarterWaveMethod;
  s.vsMetresPerSecond = 300;
  const DepthEstimate e = EstimateDepth(s, Lognormal{std::log(2.5), 0.2});
  EXPECT_NEAR(e.depthM, 30.0, 1e-12);
  EXPECT_NEAR(e.p16M, 30.0 * std::exp(-0.2), 1e-12);
  EXPECT_NEAR(e.p84M, 30.0 * std::exp(0.2), 1e-12);
  EXPECT_EQ(e.method, "quarter-wave");
}

TEST(Depth, FitRecoversAKnownLawWithinItsStandardErrors) {
  // 40 boreholes from h = 120 f0^-1.3 with lognormal scatter 0.15, seeded.
  const double a = 120, b = 1.3;
  corvath::testing::GaussianNoise noise(7);
  std::vector<std::pair<double, double>> pairs;
  for (int i = 0; i < 40; ++i) {
    const double f = 0.3 * std::pow(30.0, i / 39.0);
    pairs.emplace_back(f, a * std::pow(f, -b) * std::exp(0.15 * std::sqrt(3.0) * noise()));
  }
  const auto fit = FitDepthLaw(pairs);
  ASSERT_TRUE(fit.done()) << fit.message();
  EXPECT_GT(fit->aStandardError, 0);
  EXPECT_GT(fit->bStandardError, 0);
  EXPECT_LE(std::abs(fit->a - a), 2 * fit->aStandardError) << fit->a << " +- " << fit->aStandardError;
  EXPECT_LE(std::abs(fit->b - b), 2 * fit->bStandardError) << fit->b << " +- " << fit->bStandardError;
  EXPECT_EQ(fit->points, 40u);

  // Exact pairs give the law itself and no error; the range is then f0's alone.
  std::vector<std::pair<double, double>> exact;
  for (double f : {0.5, 1.0, 4.0}) exact.emplace_back(f, a * std::pow(f, -b));
  const auto same = FitDepthLaw(exact);
  ASSERT_TRUE(same.done());
  EXPECT_NEAR(same->a, a, 1e-9);
  EXPECT_NEAR(same->b, b, 1e-12);
  DepthSettings s;
  s.method = kCalibrationMethod;
  s.calibration = *fit;
  const DepthEstimate withFit = EstimateDepth(s, Lognormal{std::log(2.0), 0.1});
  s.calibration = *same;
  const DepthEstimate exactFit = EstimateDepth(s, Lognormal{std::log(2.0), 0.1});
  EXPECT_NEAR(std::log(exactFit.p84M / exactFit.depthM), b * 0.1, 1e-9);
  EXPECT_GT(std::log(withFit.p84M / withFit.depthM), b * 0.1 * 0.99);
  EXPECT_EQ(withFit.method, "calibration");
}

TEST(Depth, FitRefusesWhatCannotBeFitted) {
  const struct {
    std::vector<std::pair<double, double>> pairs;
    const char* says;
  } cases[] = {
      {{{1, 10}, {2, 5}}, "at least three"},
      {{{1, 10}, {2, 5}, {0, 3}}, "positive"},
      {{{1, 10}, {2, -5}, {3, 3}}, "positive"},
      {{{1, 10}, {1, 12}, {1, 11}}, "two different f0"},
  };
  for (const auto& c : cases) {
    const auto fit = FitDepthLaw(c.pairs);
    ASSERT_FALSE(fit.done());
    EXPECT_NE(fit.message().find(c.says), std::string::npos) << fit.message();
  }
}

// A calibration method without a fitted law is refused, not turned into a made-up law.
TEST(Depth, SettingsRefuseACalibrationWithoutItsFit) {
  FieldStandardSettings s;
  s.depth.emplace();
  s.depth->method = kCalibrationMethod;
  const auto refused = CheckFieldStandardSettings(s);
  ASSERT_FALSE(refused.done());
  EXPECT_NE(refused.message.find("three or more"), std::string::npos) << refused.message;
  s.depth->calibration = *FitDepthLaw({{1, 100}, {2, 50}, {4, 25}});
  EXPECT_TRUE(CheckFieldStandardSettings(s).done());
}
