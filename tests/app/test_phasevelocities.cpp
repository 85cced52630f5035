// The modal engine's phase velocities at the points of an observed dispersion curve: each
// point gets its own wave and mode at its own frequency, in the curve's order, and nothing
// where the model has no such mode.
#include <gtest/gtest.h>

#include "app/phasevelocities.h"
#include "inversion/surfacewavemodel.h"
#include "surfacewaves/modes.h"

namespace corvath::app {
namespace {

inversion::amodel TwoLayers() {
  inversion::amodel model;
  inversion::ResetModel(model, inversion::ModelTables{}, 2);
  const double rows[2][4] = {{25.0, 0.6, 0.25, 1.85}, {0.0, 2.1, 0.9, 2.25}};
  for (int l = 0; l < 2; ++l)
    for (int p = 0; p < 4; ++p) model.values[p][l] = rows[l][p];
  return model;
}

TEST(PhaseVelocities, EachPointGetsItsModeAtItsFrequency) {
  using inversion::SurfaceWave;
  const inversion::amodel model = TwoLayers();
  // Out of order, a frequency repeated, both waves, the first Rayleigh overtone below its
  // cut-off (at 2 Hz) and above it (at 12 Hz).
  const std::vector<inversion::DispersionPoint> at = {
      {SurfaceWave::Rayleigh, 0, 8.0, 0, 0}, {SurfaceWave::Love, 0, 2.0, 0, 0},
      {SurfaceWave::Rayleigh, 1, 2.0, 0, 0}, {SurfaceWave::Rayleigh, 1, 12.0, 0, 0},
      {SurfaceWave::Love, 2, 12.0, 0, 0},    {SurfaceWave::Rayleigh, 0, 2.0, 0, 0}};
  const std::vector<std::optional<double>> c = ModalPhaseVelocities(model, at);
  ASSERT_EQ(c.size(), at.size());
  const std::vector<double> frequencies = {2.0, 8.0, 12.0};
  const auto modes = surfacewaves::FindModes(inversion::MediumOfModel(model), frequencies, {3, 3, 1});
  const auto expected = [&](std::size_t f, SurfaceWave wave, std::size_t mode) -> std::optional<double> {
    const auto& list = wave == SurfaceWave::Rayleigh ? modes[f].rayleigh : modes[f].love;
    if (mode >= list.size()) return std::nullopt;
    return list[mode].phaseVelocityMPerS;
  };
  EXPECT_EQ(c[0], expected(1, SurfaceWave::Rayleigh, 0));
  EXPECT_EQ(c[1], expected(0, SurfaceWave::Love, 0));
  EXPECT_EQ(c[2], std::nullopt);  // below its cut-off at 2 Hz
  EXPECT_EQ(c[3], expected(2, SurfaceWave::Rayleigh, 1));
  EXPECT_TRUE(c[3].has_value());
  EXPECT_EQ(c[4], expected(2, SurfaceWave::Love, 2));
  EXPECT_EQ(c[5], expected(0, SurfaceWave::Rayleigh, 0));
  EXPECT_GT(*c[5], *c[0]);  // normal dispersion: faster at the lower frequency
  EXPECT_TRUE(ModalPhaseVelocities(model, {}).empty());
}

TEST(PhaseVelocities, ARefusedModelThrowsTheEnginesError) {
  inversion::amodel model = TwoLayers();
  model.values[static_cast<int>(inversion::ModelParameter::Vs)][0] = 0.7;  // above Vp 0.6
  EXPECT_THROW(ModalPhaseVelocities(model, {{inversion::SurfaceWave::Rayleigh, 0, 5.0, 0, 0}}),
               surfacewaves::SurfaceWaveError);
}

}  // namespace
}  // namespace corvath::app
