// A joint inversion of an H/V curve and a dispersion curve through the run command, with a
// stand-in for the modal engine: the sampled band holds the truth with and without the
// dispersion curve and is narrower with it, and the misfit's parts are reported.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <sstream>

#include "app/inversionrun.h"
#include "app/inversionsettingsfile.h"
#include "app/surfacewavecurves.h"
#include "inversion/theoreticalcurve.h"
#include "inversion/vs30.h"

namespace corvath::app {
namespace {

constexpr int kVs = static_cast<int>(inversion::ModelParameter::Vs);

struct Quiet : inversion::InversionProgress {
  void Report(int) override {}
  void ShowState(const inversion::InversionSnapshot&) override {}
};

// The fundamental mode's phase velocity by the half-wavelength rule: 0.92 times the
// time-averaged Vs down to half a wavelength (a fixed point of c = 0.92 Vs(c / 2f)).
// Love waves and higher modes have none, so that they count as misses.
std::vector<std::optional<double>> HalfWavelengthRule(const inversion::amodel& m,
                                                      const std::vector<inversion::DispersionPoint>& at) {
  std::vector<std::optional<double>> c;
  for (const inversion::DispersionPoint& p : at) {
    if (p.wave != inversion::SurfaceWave::Rayleigh || p.mode != 0) {
      c.push_back(std::nullopt);
      continue;
    }
    double v = 1000.0 * m.values[kVs][0];
    for (int k = 0; k < 40; ++k) v = 0.92 * inversion::TimeAveragedVs(m.values, v / (2.0 * p.frequencyHz));
    c.push_back(v);
  }
  return c;
}

constexpr const char* kSettings = R"({"corvath_inversion_settings": 1, "layers": [
    {"thickness_m": [5, 30], "vs_m_s": [100, 420], "vp_m_s": 600, "density_kg_m3": 1800},
    {"thickness_m": [20, 80], "vs_m_s": [250, 840], "vp_m_s": 1200, "density_kg_m3": 1900},
    {"vs_m_s": [800, 1700], "vp_m_s": 2500, "density_kg_m3": 2200}], "fit_band_hz": [0.5, 20]})";

// The band's mean width over the layers above the true half-space (relative to the true Vs)
// and the number of depths away from the interfaces where it misses the truth.
std::pair<double, int> BandWidthAndMisses(const inversion::ProfileBand& band) {
  double width = 0.0;
  int depths = 0, misses = 0;
  for (std::size_t k = 0; k < band.depth.size(); ++k) {
    const double z = band.depth[k];
    if (z > 55.0 - 6.0 || std::fabs(z - 15.0) < 3.0) continue;
    const double vs = z < 15.0 ? 0.25 : 0.5;
    ++depths;
    width += (band.p95[k] - band.p05[k]) / vs;
    misses += !(band.p05[k] <= vs && vs <= band.p95[k]);
  }
  return {width / depths, misses};
}

TEST(JointInversion, TheDispersionCurveNarrowsTheBandThatHoldsTheTruth) {
  const Result<InversionSettingsFile> settings = ParseInversionSettingsText(kSettings, "site.json");
  ASSERT_TRUE(settings.done()) << settings.message();
  Workspace workspace;
  workspace.model = StartModelOfLayers(settings->layers, workspace.modelTables);
  inversion::amodel truth = workspace.model;
  truth.values[0] = {15.0, 40.0, truth.values[0][2]};
  truth.values[kVs] = {0.25, 0.5, 1.2};

  // H/V of the truth with +-10 % bounds, the dispersion curve at 3 to 25 Hz with a 3 % sigma.
  std::vector<double> f;
  for (double x = 0.5; x <= 20.0; x *= 1.05) f.push_back(x);
  numerics::arofcomplexM curve;
  inversion::ComputeTheoreticalCurve(truth, 0.0, 0.1, f, curve);
  spectra::SpectraResult result;
  result.ratio.hasBounds = true;
  for (const auto& p : curve) result.ratio.points.push_back({p.re, p.im, p.im / 1.1, p.im * 1.1});
  workspace.spectraResult = result;
  inversion::DispersionCurve dispersion;
  for (double x = 3.0; x <= 25.0; x *= 1.15) dispersion.points.push_back({inversion::SurfaceWave::Rayleigh, 0, x, 0, 0});
  const auto c = HalfWavelengthRule(truth, dispersion.points);
  for (std::size_t k = 0; k < c.size(); ++k) {
    dispersion.points[k].phaseMS = *c[k];
    dispersion.points[k].sigmaMS = 0.03 * *c[k];
  }

  InversionRequest request;
  request.settings.GlobalSearch = true;
  request.settings.MinFrequency = 0.5;
  request.settings.OptimizeDispersionExponent = false;
  request.chains = 2;
  request.seed = 5;
  request.posterior = PosteriorRequest{};
  request.posterior->sampler.burnIn = 400;  // short chains keep the test quick
  request.posterior->sampler.steps = 1500;
  InversionRun alone(workspace, request);
  Quiet quiet;
  ASSERT_TRUE(alone.Run(quiet).done());
  request.posterior->dispersion = dispersion;
  request.posterior->phaseVelocities = HalfWavelengthRule;
  InversionRun joint(workspace, request);
  ASSERT_TRUE(joint.Run(quiet).done());

  ASSERT_TRUE(alone.ensemble() && joint.ensemble());
  const auto [aloneWidth, aloneMisses] = BandWidthAndMisses(alone.ensemble()->profile);
  const auto [jointWidth, jointMisses] = BandWidthAndMisses(joint.ensemble()->profile);
  std::printf("5-95 %% Vs band width / true Vs above the half-space: H/V alone %.3f, with the dispersion curve %.3f\n",
              aloneWidth, jointWidth);
  EXPECT_EQ(aloneMisses, 0);
  EXPECT_EQ(jointMisses, 0);
  EXPECT_LT(jointWidth, aloneWidth);

  // The best model's misfit and its parts, reported beside one another.
  const EnsembleSummary& summary = *joint.ensemble();
  EXPECT_TRUE(summary.joint);
  const double w = inversion::BalancedDispersionWeight(f.size(), dispersion.points.size());
  EXPECT_DOUBLE_EQ(summary.bestParts.total, (1.0 - w) * summary.bestParts.hv + w * summary.bestParts.dispersion);
  EXPECT_LT(summary.bestParts.dispersion, 1.0);  // within a sigma on the whole
  const std::vector<std::string> lines = EnsembleReportLines(summary);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("misfit dispersion: ", 0), 0u);
  EXPECT_EQ(lines.back().rfind("misfit total: ", 0), 0u);
  const inversion::Spread vs30 = summary.vs30;
  EXPECT_LE(vs30.p05, 333.34);
  EXPECT_GE(vs30.p95, 333.33);
}

// The same site fitted as a user would: its H/V from the diffuse-field model with +-10 %
// bounds, its dispersion curve the table of the modal engine with a 3 % sigma, the
// diffuse-field model fitted and the phase velocities left to the modal engine. Few
// frequencies, few modes and short chains keep it quick.
TEST(JointInversion, ASyntheticSiteIsRecoveredOnTheDiffuseFieldModel) {
  const Result<InversionSettingsFile> settings = ParseInversionSettingsText(kSettings, "site.json");
  ASSERT_TRUE(settings.done()) << settings.message();
  Workspace site;
  site.model = StartModelOfLayers(settings->layers, site.modelTables);
  site.model.values[0] = {15.0, 40.0, site.model.values[0][2]};
  site.model.values[kVs] = {0.25, 0.5, 1.2};
  const inversion::amodel truth = site.model;

  surfacewaves::DiffuseFieldSettings diffuse;
  diffuse.rayleighModes = diffuse.loveModes = 4;
  diffuse.bodyWaves = false;
  std::vector<double> f;
  for (double x = 1.0; x <= 16.0; x *= 1.2) f.push_back(x);
  std::vector<surfacewaves::DiffuseFieldPoint> hv;
  ASSERT_TRUE(DiffuseFieldCurve(site, diffuse, f, hv).done());
  spectra::SpectraResult result;
  result.ratio.hasBounds = true;
  for (const auto& p : hv) result.ratio.points.push_back({p.frequencyHz, p.hv, p.hv / 1.1, p.hv * 1.1});

  DispersionSettings modes;
  modes.modes = 1;
  modes.love = false;
  std::string table;
  ASSERT_TRUE(DispersionTable(site, modes, {4.0, 6.0, 9.0, 13.0, 20.0, 30.0}, table).done());
  std::istringstream in(table);
  inversion::DispersionReading read = inversion::ReadDispersionTable(in);
  ASSERT_TRUE(read.curve) << read.reason;
  for (inversion::DispersionPoint& p : read.curve->points) p.sigmaMS = 0.03 * p.phaseMS;

  Workspace workspace;
  workspace.model = StartModelOfLayers(settings->layers, workspace.modelTables);
  workspace.spectraResult = result;
  InversionRequest request;
  request.settings.GlobalSearch = true;
  request.settings.MinFrequency = 1.0;
  request.settings.OptimizeDispersionExponent = false;
  request.forward.kind = inversion::ForwardModelKind::DiffuseField;
  request.forward.diffuseField = diffuse;
  request.chains = 2;
  request.seed = 11;
  request.posterior = PosteriorRequest{};
  request.posterior->sampler.burnIn = 300;
  request.posterior->sampler.steps = 1200;
  InversionRun alone(workspace, request);
  Quiet quiet;
  ASSERT_TRUE(alone.Run(quiet).done());
  request.posterior->dispersion = *read.curve;
  InversionRun joint(workspace, request);
  ASSERT_TRUE(joint.Run(quiet).done());
  ASSERT_TRUE(alone.ensemble() && joint.ensemble());

  const inversion::amodel& best = joint.state().model;
  for (int layer = 0; layer < 2; ++layer)
    EXPECT_NEAR(best.values[kVs][layer] / truth.values[kVs][layer], 1.0, 0.10) << "layer " << layer + 1;
  EXPECT_NEAR(inversion::DepthToHalfSpace(best.values) / 55.0, 1.0, 0.15);
  const auto [aloneWidth, aloneMisses] = BandWidthAndMisses(alone.ensemble()->profile);
  const auto [jointWidth, jointMisses] = BandWidthAndMisses(joint.ensemble()->profile);
  std::printf("diffuse-field site: 5-95 %% Vs band width / true Vs above the half-space: H/V alone %.3f, "
              "with the dispersion curve %.3f\n",
              aloneWidth, jointWidth);
  EXPECT_EQ(aloneMisses, 0);
  EXPECT_EQ(jointMisses, 0);
  EXPECT_LT(jointWidth, aloneWidth);
  EXPECT_TRUE(joint.ensemble()->joint);
  EXPECT_LT(joint.ensemble()->bestParts.dispersion, 1.0);

  // Every model of the ensembles keeps Vp > Vs with Poisson's ratio >= 0.
  constexpr int kVp = static_cast<int>(inversion::ModelParameter::Vp);
  for (const InversionRun* run : {&alone, &joint})
    for (const inversion::AcceptedModel& model : run->ensemble()->models)
      for (std::size_t l = 0; l < model.values[kVs].size(); ++l)
        ASSERT_GE(model.values[kVp][l] * model.values[kVp][l], 2.0 * model.values[kVs][l] * model.values[kVs][l] * (1 - 1e-12));
}

}  // namespace
}  // namespace corvath::app
