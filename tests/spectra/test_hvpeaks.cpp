// Every clear peak of the mean curve and the industrial lines: a site with two
// contrasts gives two clear peaks, f0 the lower; a machine's line on all three
// components is flagged and never taken as f0.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "import/record.h"
#include "spectra/fieldstandard.h"
#include "spectra/hvpeaks.h"
#include "support/records.h"

using namespace corvath;
using namespace corvath::spectra;
using import::Component;

namespace {

// 10 minutes at 100 Hz of Gaussian noise on every component; the horizontals add
// noise rung through a resonator at each of resonancesHz (0.35 times its drive), and
// all three a sinusoid at lineHz of the given amplitudes (none when lineHz is 0).
import::ThreeComponentRecord SiteRecord(const std::vector<double>& resonancesHz, double lineHz = 0.0,
                                        double lineHorizontal = 0.0, double lineVertical = 0.0) {
  const double dt = 0.01;
  const std::size_t n = 60000;
  corvath::testing::GaussianNoise nx(11), ny(12), nz(13), drive(14);
  std::vector<corvath::testing::Resonator> rx, ry;
  for (double hz : resonancesHz) rx.emplace_back(hz, dt, 0.985), ry.emplace_back(hz, dt, 0.985);
  import::ThreeComponentRecord record;
  record.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * dt;
    double x = nx(), y = ny(), z = nz();
    for (std::size_t k = 0; k < rx.size(); ++k) x += 0.35 * rx[k](drive()), y += 0.35 * ry[k](drive());
    const double line = lineHz > 0.0 ? std::sin(2 * std::numbers::pi * lineHz * t + 0.3) : 0.0;
    record.append(Component::X, t, x + lineHorizontal * line);
    record.append(Component::Y, t, y + lineHorizontal * line);
    record.append(Component::Z, t, z + lineVertical * line);
  }
  return record;
}

FieldStandardSettings Settings() {
  FieldStandardSettings s;
  s.windowLengthSeconds = 40;
  s.gridMinHz = 0.5;
  s.gridMaxHz = 20;
  s.gridPoints = 200;
  return s;
}

double Step(const FieldStandardResult& r) { return std::log(r.frequenciesHz[1] / r.frequenciesHz[0]); }

}  // namespace

TEST(HvPeaks, TwoContrastSiteGivesTwoClearPeaksLowestIsF0) {
  const auto out = CalculateFieldStandard(SiteRecord({1.5, 6.0}), {}, Settings());
  ASSERT_TRUE(out.done()) << out.message();
  const FieldStandardResult& r = *out;
  std::vector<const HvPeak*> clear;
  for (const HvPeak& p : r.peaks)
    if (p.clear()) clear.push_back(&p);
  ASSERT_EQ(clear.size(), 2u);
  // Two resonators on one record pull each other's peak by a few per cent.
  EXPECT_LE(std::abs(std::log(clear[0]->frequencyHz / 1.5)), 0.1) << clear[0]->frequencyHz;
  EXPECT_LE(std::abs(std::log(clear[1]->frequencyHz / 6.0)), 0.1) << clear[1]->frequencyHz;
  // f0 is the lower one, whatever the heights; its window statistics are its own.
  ASSERT_NE(r.f0Peak, kNoPeak);
  EXPECT_EQ(&r.peaks[r.f0Peak], clear[0]);
  EXPECT_LE(std::abs(std::log(r.f0.median() / clear[0]->frequencyHz)), 2 * Step(r)) << r.f0.median();
  EXPECT_EQ(r.curvePeakHz, clear[0]->frequencyHz);
  EXPECT_TRUE(r.sesame.clear());
  ASSERT_NE(r.highestPeak, kNoPeak);
  for (const HvPeak& p : r.peaks) {
    EXPECT_LE(p.amplitude, r.peaks[r.highestPeak].amplitude);
    EXPECT_GT(p.f0.sigmaLn, 0.0);
    EXPECT_LT(p.f0.sigmaLn, 0.5);
    EXPECT_FALSE(p.industrial);
  }
  EXPECT_TRUE(r.lines.empty());
}

// A 7.5 Hz line on all three components, louder on the horizontals so that it makes
// an H/V peak higher than the site's: below the resonance and above it.
TEST(HvPeaks, IndustrialLineIsFlaggedAndF0StaysAtTheResonance) {
  for (const double resonance : {2.0, 12.0}) {
    SCOPED_TRACE(resonance);
    const auto record = SiteRecord({resonance}, 7.5, 3.0, 0.4);
    FieldStandardSettings s = Settings();
    const auto out = CalculateFieldStandard(record, {}, s);
    ASSERT_TRUE(out.done()) << out.message();
    const FieldStandardResult& r = *out;
    ASSERT_EQ(r.lines.size(), 1u);
    const IndustrialLine& line = r.lines[0];
    EXPECT_NEAR(line.frequencyHz, 7.5, line.binHz);
    EXPECT_EQ(line.windows, r.windows.size());
    EXPECT_LE(line.widthHz, kLineMaxWidthBins * line.binHz);
    EXPECT_LE(line.spreadHz, line.binHz);
    for (double p : line.prominence) EXPECT_GE(p, kLineMinProminence);
    // The line's peak is listed, flagged, and f0 stays at the resonance.
    bool flagged = false;
    for (const HvPeak& p : r.peaks)
      if (p.industrial) {
        flagged = true;
        EXPECT_NEAR(p.frequencyHz, 7.5, 0.3);
      }
    EXPECT_TRUE(flagged);
    ASSERT_NE(r.f0Peak, kNoPeak);
    EXPECT_FALSE(r.peaks[r.f0Peak].industrial);
    EXPECT_LE(std::abs(std::log(r.curvePeakHz / resonance)), 2 * Step(r)) << r.curvePeakHz;
    EXPECT_LE(std::abs(std::log(r.f0.median() / resonance)), 2 * Step(r)) << r.f0.median();
    // Left out of the search, the line's band holds no peak and f0 does not move.
    s.excludeLines = true;
    const auto excluded = CalculateFieldStandard(record, {}, s);
    ASSERT_TRUE(excluded.done()) << excluded.message();
    const FrequencyBand band = LineBand(excluded->lines.at(0), s.bandwidth);
    for (const HvPeak& p : excluded->peaks) EXPECT_FALSE(p.frequencyHz >= band.lowHz && p.frequencyHz <= band.highHz);
    for (const FieldStandardWindow& w : excluded->windows)
      EXPECT_FALSE(w.peakFrequencyHz >= band.lowHz && w.peakFrequencyHz <= band.highHz);
    EXPECT_EQ(excluded->curvePeakHz, r.curvePeakHz);
  }
}

// A peak that is clear but on a line is passed over with a warning.
TEST(HvPeaks, AClearPeakOnALineIsPassedOverAndSaid) {
  std::vector<HvPeak> peaks(2);
  peaks[0].frequencyHz = 7.5, peaks[0].industrial = true, peaks[0].lineHz = 7.5;
  peaks[1].frequencyHz = 12;
  for (HvPeak& p : peaks) p.sesame.clarityPassed = 6;
  std::vector<std::string> warnings;
  EXPECT_EQ(ChooseF0Peak(peaks, warnings), 1u);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("7.5 Hz"), std::string::npos) << warnings[0];
  peaks[1].sesame.clarityPassed = 4;
  warnings.clear();
  EXPECT_EQ(ChooseF0Peak(peaks, warnings), kNoPeak);
}

// Broadband noise alone has no line; one window's line is not a recurring one.
TEST(HvPeaks, NoiseHasNoLinesAndOneWindowsLineDoesNotRecur) {
  const auto out = CalculateFieldStandard(SiteRecord({3.0}), {}, Settings());
  ASSERT_TRUE(out.done()) << out.message();
  EXPECT_TRUE(out->lines.empty());
  std::vector<std::vector<SpectralLine>> windows(10);
  windows[3].push_back({7.5, 0.05, 0.025, {5, 5, 5}});
  EXPECT_TRUE(FindIndustrialLines(windows).empty());
  for (auto& w : windows) w.push_back({7.5, 0.05, 0.025, {5, 5, 5}});
  EXPECT_EQ(FindIndustrialLines(windows).size(), 1u);
}
