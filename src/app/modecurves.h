#pragma once
// The surface-wave curves the window draws for a model: each Rayleigh and Love mode's
// phase velocity against frequency and the fundamental Rayleigh mode's ellipticity,
// and, for the models of an ensemble, the 5-95 % band of the phase velocity of the
// modes an observed dispersion curve names.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/outcome.h"
#include "inversion/dispersioncurve.h"
#include "inversion/globalsearch.h"
#include "inversion/model.h"

namespace corvath::app {

//! One mode over the frequencies where it exists (it starts at its cut-off).
struct ModeLine {
  inversion::SurfaceWave wave = inversion::SurfaceWave::Rayleigh;
  int mode = 0;
  std::vector<double> frequencyHz;
  std::vector<double> phaseMS;  //!< m/s, finite and positive
};

struct ModeCurves {
  std::vector<ModeLine> lines;        //!< Rayleigh modes from 0 up, then Love modes
  std::vector<double> ellipticityHz;  //!< where the fundamental ellipticity is finite and not 0
  std::vector<double> ellipticity;    //!< |H/V| of the fundamental Rayleigh mode (either sense of motion)
};

//! How many modes and where.
struct ModeCurveSettings {
  int rayleighModes = 5;
  int loveModes = 5;
  std::size_t workers = 0;  //!< 0: one per core
};

//! n frequencies spaced evenly in logarithm from lowHz to highHz (both included, 0 < low < high).
std::vector<double> LogSpacedFrequencies(double lowHz, double highHz, int n);

//! The frequency range a dispersion tab shows: that of the observed dispersion curve and
//! of the observed H/V curve's frequencies together (the ellipticity's peak lies near the
//! H/V peak), else 0.5 to 50 Hz; (low, high), low < high.
std::pair<double, double> DispersionFrequencyRange(const std::optional<inversion::DispersionCurve>& observed,
                                                   const std::vector<double>& ratioFrequenciesHz);

//! The model's mode curves at frequenciesHz; Failed naming the layer of a refused model or
//! the mode and frequency that could not be followed. Reads only its arguments.
Result<ModeCurves> ModeCurvesOf(const inversion::amodel& model, const std::vector<double>& frequenciesHz,
                                const ModeCurveSettings& settings);

//! The band of one mode: per frequency where at least half of the models have the mode,
//! the 5 and 95 % percentiles of their phase velocities.
struct ModeBand {
  inversion::SurfaceWave wave = inversion::SurfaceWave::Rayleigh;
  int mode = 0;
  std::vector<double> frequencyHz;
  std::vector<double> lowerMS, upperMS;
};

//! The bands of the modes observed names, over frequenciesHz, from at most maxModels of the
//! ensemble's models (evenly picked) laid into shape (a model of the same layers). A model
//! whose modes cannot be computed is left out; Failed when none could be, Unchanged when
//! keepGoing answered false (checked between models).
Result<std::vector<ModeBand>> EnsembleModeBands(const std::vector<inversion::AcceptedModel>& models,
                                                const inversion::amodel& shape,
                                                const inversion::DispersionCurve& observed,
                                                const std::vector<double>& frequenciesHz, std::size_t maxModels,
                                                const std::function<bool()>& keepGoing);

}  // namespace corvath::app
