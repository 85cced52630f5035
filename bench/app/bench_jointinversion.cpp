// A joint global search as `corvath-cli invert --inversion-settings` runs it: a three-layer
// site, its H/V from the diffuse-field model (76 frequencies, 0.5 to 20 Hz, +-10 % bounds)
// and ten points of its Rayleigh dispersion curve (3 % sigma); 4 annealing chains and the
// sampler's chains after them on the diffuse-field model (20 Rayleigh and 20 Love modes),
// the phase velocities from the modal engine. Wall time of one whole run, both cores:
//   JointSearch/0   surface waves only
//   JointSearch/1   with the body waves
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/inversionrun.h"
#include "app/inversionsettingsfile.h"
#include "app/phasevelocities.h"
#include "app/surfacewavecurves.h"

using namespace corvath;

namespace {

constexpr const char* kSettings = R"({"corvath_inversion_settings": 1, "layers": [
    {"thickness_m": [5, 30], "vs_m_s": [100, 420], "vp_m_s": 600, "density_kg_m3": 1800},
    {"thickness_m": [20, 80], "vs_m_s": [250, 840], "vp_m_s": 1200, "density_kg_m3": 1900},
    {"vs_m_s": [800, 1700], "vp_m_s": 2500, "density_kg_m3": 2200}]})";

struct Quiet : inversion::InversionProgress {
  void Report(int) override {}
  void ShowState(const inversion::InversionSnapshot&) override {}
};

void BM_JointSearch(benchmark::State& state) {
  const app::Result<app::InversionSettingsFile> settings = app::ParseInversionSettingsText(kSettings, "site.json");
  if (!settings.done()) throw std::runtime_error(settings.message());
  app::Workspace site;
  site.model = app::StartModelOfLayers(settings->layers, site.modelTables);
  site.model.values[0] = {15.0, 40.0, 0.0};
  site.model.values[static_cast<int>(inversion::ModelParameter::Vs)] = {0.25, 0.5, 1.2};
  inversion::ForwardModelChoice forward;
  forward.kind = inversion::ForwardModelKind::DiffuseField;
  forward.diffuseField.bodyWaves = state.range(0) != 0;
  surfacewaves::DiffuseFieldSettings truthSettings = forward.diffuseField;
  truthSettings.workers = 2;
  std::vector<double> f;
  for (double x = 0.5; x <= 20.0; x *= 1.05) f.push_back(x);
  std::vector<surfacewaves::DiffuseFieldPoint> hv;
  if (!app::DiffuseFieldCurve(site, truthSettings, f, hv).done()) throw std::runtime_error("no curve");
  spectra::SpectraResult observed;
  observed.ratio.hasBounds = true;
  for (const auto& p : hv) observed.ratio.points.push_back({p.frequencyHz, p.hv, p.hv / 1.1, p.hv * 1.1});
  inversion::DispersionCurve dispersion;
  for (double x : {3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 13.0, 16.0, 20.0, 25.0})
    dispersion.points.push_back({inversion::SurfaceWave::Rayleigh, 0, x, 0.0, 0.0});
  const auto c = app::ModalPhaseVelocities(site.model, dispersion.points);
  for (std::size_t k = 0; k < c.size(); ++k) dispersion.points[k] = {inversion::SurfaceWave::Rayleigh, 0,
                                                                     dispersion.points[k].frequencyHz, *c[k], 0.03 * *c[k]};

  app::Workspace workspace;
  workspace.model = app::StartModelOfLayers(settings->layers, workspace.modelTables);
  workspace.spectraResult = observed;
  app::InversionRequest request;
  request.settings.GlobalSearch = true;
  request.settings.MinFrequency = 0.5;
  request.settings.OptimizeDispersionExponent = false;
  request.forward = forward;
  request.chains = 4;
  request.seed = 3;
  request.posterior = app::PosteriorRequest{};
  request.posterior->dispersion = dispersion;
  for (auto _ : state) {
    app::InversionRun run(workspace, request);
    Quiet quiet;
    if (!run.Run(quiet).done()) throw std::runtime_error("the run failed");
    benchmark::DoNotOptimize(run.ensemble());
  }
}

}  // namespace

BENCHMARK(BM_JointSearch)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JointSearch)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
