#include "app/phasevelocities.h"

#include <algorithm>

#include "inversion/surfacewavemodel.h"
#include "surfacewaves/modes.h"

namespace corvath::app {

std::vector<std::optional<double>> ModalPhaseVelocities(const inversion::amodel& model,
                                                        const std::vector<inversion::DispersionPoint>& at) {
  std::vector<std::optional<double>> velocities(at.size());
  if (at.empty()) return velocities;
  // The distinct frequencies, and the highest mode of each wave asked for.
  std::vector<double> frequencies;
  int rayleigh = 0, love = 0;
  for (const inversion::DispersionPoint& point : at) {
    frequencies.push_back(point.frequencyHz);
    int& count = point.wave == inversion::SurfaceWave::Rayleigh ? rayleigh : love;
    count = std::max(count, point.mode + 1);
  }
  std::sort(frequencies.begin(), frequencies.end());
  frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
  const std::vector<surfacewaves::FrequencyModes> modes =
      surfacewaves::FindModes(inversion::MediumOfModel(model), frequencies, {rayleigh, love, 1});
  for (std::size_t i = 0; i < at.size(); ++i) {
    const inversion::DispersionPoint& point = at[i];
    const auto where = std::lower_bound(frequencies.begin(), frequencies.end(), point.frequencyHz);
    const surfacewaves::FrequencyModes& found = modes[static_cast<std::size_t>(where - frequencies.begin())];
    const std::vector<surfacewaves::Mode>& list =
        point.wave == inversion::SurfaceWave::Rayleigh ? found.rayleigh : found.love;
    if (point.mode >= 0 && static_cast<std::size_t>(point.mode) < list.size())
      velocities[i] = list[static_cast<std::size_t>(point.mode)].phaseVelocityMPerS;
  }
  return velocities;
}

inversion::PhaseVelocityFunction ModalPhaseVelocityFunction() { return ModalPhaseVelocities; }

}  // namespace corvath::app
