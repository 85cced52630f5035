#include "app/modecurves.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <utility>

#include "inversion/ensemble.h"
#include "inversion/surfacewavemodel.h"
#include "numerics/parallel.h"
#include "surfacewaves/modes.h"

namespace corvath::app {
namespace {

bool Usable(double value) { return std::isfinite(value) && value > 0.0; }

const std::vector<surfacewaves::Mode>& ModesOf(const surfacewaves::FrequencyModes& at, inversion::SurfaceWave wave) {
  return wave == inversion::SurfaceWave::Rayleigh ? at.rayleigh : at.love;
}

}  // namespace

std::vector<double> LogSpacedFrequencies(double lowHz, double highHz, int n) {
  std::vector<double> frequencies;
  if (!(lowHz > 0.0) || !(highHz > lowHz) || n < 2) return frequencies;
  const double step = std::log(highHz / lowHz) / (n - 1);
  for (int k = 0; k < n; ++k) frequencies.push_back(k + 1 == n ? highHz : lowHz * std::exp(step * k));
  return frequencies;
}

std::pair<double, double> DispersionFrequencyRange(const std::optional<inversion::DispersionCurve>& observed,
                                                   const std::vector<double>& ratioFrequenciesHz) {
  double low = INFINITY, high = 0.0;
  if (observed)
    for (const inversion::DispersionPoint& point : observed->points) {
      low = std::min(low, point.frequencyHz);
      high = std::max(high, point.frequencyHz);
    }
  for (double f : ratioFrequenciesHz)
    if (Usable(f)) {
      low = std::min(low, f);
      high = std::max(high, f);
    }
  if (!(high > low) || !std::isfinite(low)) return {0.5, 50.0};
  return {low, high};
}

Result<ModeCurves> ModeCurvesOf(const inversion::amodel& model, const std::vector<double>& frequenciesHz,
                                const ModeCurveSettings& settings) {
  if (frequenciesHz.empty()) return Outcome::Unchanged("no frequency to compute the modes at");
  std::vector<surfacewaves::FrequencyModes> found;
  try {
    found = surfacewaves::FindModes(inversion::MediumOfModel(model), frequenciesHz,
                                    {settings.rayleighModes, settings.loveModes, numerics::WorkerCount(settings.workers)});
  } catch (...) {
    return OutcomeOfException(std::current_exception(), "Not enough memory for the modes");
  }
  ModeCurves curves;
  for (inversion::SurfaceWave wave : {inversion::SurfaceWave::Rayleigh, inversion::SurfaceWave::Love}) {
    const int count = wave == inversion::SurfaceWave::Rayleigh ? settings.rayleighModes : settings.loveModes;
    for (int m = 0; m < count; ++m) {
      ModeLine line{wave, m, {}, {}};
      for (const surfacewaves::FrequencyModes& at : found) {
        const auto& modes = ModesOf(at, wave);
        if (std::size_t(m) < modes.size() && Usable(modes[m].phaseVelocityMPerS)) {
          line.frequencyHz.push_back(at.frequencyHz);
          line.phaseMS.push_back(modes[m].phaseVelocityMPerS);
        }
      }
      if (!line.frequencyHz.empty()) curves.lines.push_back(std::move(line));
    }
  }
  for (const surfacewaves::FrequencyModes& at : found)
    // Signed by the sense of the particle motion (negative where it is prograde); drawn as |H/V|.
    if (!at.rayleigh.empty() && at.rayleigh.front().ellipticity && Usable(std::fabs(*at.rayleigh.front().ellipticity))) {
      curves.ellipticityHz.push_back(at.frequencyHz);
      curves.ellipticity.push_back(std::fabs(*at.rayleigh.front().ellipticity));
    }
  return curves;
}

Result<std::vector<ModeBand>> EnsembleModeBands(const std::vector<inversion::AcceptedModel>& models,
                                                const inversion::amodel& shape,
                                                const inversion::DispersionCurve& observed,
                                                const std::vector<double>& frequenciesHz, std::size_t maxModels,
                                                const std::function<bool()>& keepGoing) {
  std::set<std::pair<inversion::SurfaceWave, int>> named;
  int rayleigh = 0, love = 0;
  for (const inversion::DispersionPoint& point : observed.points) {
    named.insert({point.wave, point.mode});
    (point.wave == inversion::SurfaceWave::Rayleigh ? rayleigh : love) =
        std::max(point.mode + 1, point.wave == inversion::SurfaceWave::Rayleigh ? rayleigh : love);
  }
  if (named.empty() || frequenciesHz.empty() || models.empty()) return Outcome::Unchanged("no band to draw");
  const std::size_t picked = std::min(models.size(), std::max<std::size_t>(1, maxModels));
  // Per named mode and frequency, the phase velocities of the models that have it.
  std::vector<std::vector<std::vector<double>>> values(named.size(),
                                                      std::vector<std::vector<double>>(frequenciesHz.size()));
  std::size_t computed = 0;
  std::string lastFailure;
  for (std::size_t i = 0; i < picked; ++i) {
    if (keepGoing && !keepGoing()) return Outcome::Unchanged("stopped");
    inversion::amodel model = shape;
    model.values = models[i * models.size() / picked].values;
    std::vector<surfacewaves::FrequencyModes> found;
    try {
      found = surfacewaves::FindModes(inversion::MediumOfModel(model), frequenciesHz,
                                      {rayleigh, love, numerics::WorkerCount(0)});
    } catch (const std::exception& e) {
      lastFailure = e.what();
      continue;
    }
    ++computed;
    std::size_t n = 0;
    for (const auto& [wave, mode] : named) {
      for (std::size_t k = 0; k < found.size() && k < frequenciesHz.size(); ++k) {
        const auto& modes = ModesOf(found[k], wave);
        if (std::size_t(mode) < modes.size() && Usable(modes[mode].phaseVelocityMPerS))
          values[n][k].push_back(modes[mode].phaseVelocityMPerS);
      }
      ++n;
    }
  }
  if (computed == 0) return Outcome::Failed("no model of the ensemble gave its modes: " + lastFailure);
  std::vector<ModeBand> bands;
  std::size_t n = 0;
  for (const auto& [wave, mode] : named) {
    ModeBand band{wave, mode, {}, {}, {}};
    for (std::size_t k = 0; k < frequenciesHz.size(); ++k) {
      if (2 * values[n][k].size() < computed) continue;  // most models lack the mode here
      band.frequencyHz.push_back(frequenciesHz[k]);
      band.lowerMS.push_back(inversion::Percentile(values[n][k], 0.05));
      band.upperMS.push_back(inversion::Percentile(values[n][k], 0.95));
    }
    ++n;
    if (!band.frequencyHz.empty()) bands.push_back(std::move(band));
  }
  return bands;
}

}  // namespace corvath::app
