// What the "Dispersion" tab computes when it is shown: a model's modes (5 Rayleigh and
// 5 Love) and fundamental ellipticity at 120 frequencies, and after a global search the
// band of 60 ensemble models at 30 frequencies; one thread and every core.
#include <benchmark/benchmark.h>

#include "app/modecurves.h"
#include "inversion/globalsearch.h"
#include "inversion/model.h"

using namespace corvath;

namespace {

// The stiff crust over a soft layer of the reference data, and the layers the band varies.
inversion::amodel Model() {
  inversion::amodel model;
  inversion::ResetModel(model, inversion::ModelTables{}, 3);
  const double rows[3][4] = {{15, 0.6, 0.25, 1.8}, {40, 1.2, 0.5, 1.9}, {0, 2.5, 1.2, 2.2}};
  for (int l = 0; l < 3; ++l)
    for (int p = 0; p < 4; ++p) model.values[p][l] = rows[l][p];
  return model;
}

void ModeCurves(benchmark::State& state) {
  const inversion::amodel model = Model();
  const std::vector<double> f = app::LogSpacedFrequencies(0.5, 20.0, 120);
  for (auto _ : state) {
    auto curves = app::ModeCurvesOf(model, f, {5, 5, std::size_t(state.range(0))});
    benchmark::DoNotOptimize(curves);
  }
}
BENCHMARK(ModeCurves)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void EnsembleBand(benchmark::State& state) {
  const inversion::amodel model = Model();
  std::vector<inversion::AcceptedModel> models;
  for (int k = 0; k < 60; ++k) {
    inversion::AcceptedModel accepted{model.values, 0, 0, 1.0};
    accepted.values[2][0] *= 0.8 + 0.4 * k / 59.0;
    accepted.values[0][1] *= 1.2 - 0.4 * k / 59.0;
    models.push_back(accepted);
  }
  inversion::DispersionCurve observed;
  observed.points = {{inversion::SurfaceWave::Rayleigh, 0, 3.0, 500.0, 15.0}};
  const std::vector<double> f = app::LogSpacedFrequencies(2.0, 20.0, 30);
  for (auto _ : state) {
    auto bands = app::EnsembleModeBands(models, model, observed, f, 60, {});
    benchmark::DoNotOptimize(bands);
  }
}
BENCHMARK(EnsembleBand)->Unit(benchmark::kMillisecond);

}  // namespace
