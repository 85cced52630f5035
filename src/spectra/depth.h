#pragma once
// Depth of the resonating cover from f0: a published power law, the quarter-wavelength
// rule with a given shear-wave velocity, or a power law fitted to local boreholes by
// least squares in log-log; the 16-84 % range carried from f0's lognormal spread and,
// for a fitted law, from the fit's own uncertainty.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "numerics/outcome.h"
#include "spectra/windowrejection.h"

namespace corvath::spectra {

//! How f0 becomes a depth: the index of a law of kDepthLaws, then these two.
inline constexpr int kQuarterWaveMethod = 5;
inline constexpr int kCalibrationMethod = 6;

//! The methods' words in their index order: the laws' words, "quarter-wave", "calibration".
extern const std::array<const char*, 7> kDepthMethodWords;

//! A power law h = a f0^(-b) fitted to (f0, depth) pairs, with the standard errors of a
//! and b and the correlation of ln a with b.
struct DepthFit {
  double a = 0.0;
  double b = 0.0;
  double aStandardError = 0.0;
  double bStandardError = 0.0;
  double correlation = 0.0;  //!< of ln a and b
  std::size_t points = 0;
  bool operator==(const DepthFit&) const = default;
};

//! Least squares of ln depth on ln f0 over the pairs (f0 in Hz, depth in m), or Failed
//! saying why: fewer than three pairs, a value not positive and finite, or every f0 alike.
numerics::Result<DepthFit> FitDepthLaw(const std::vector<std::pair<double, double>>& pairs);

struct DepthSettings {
  int method = 0;             //!< a law's index, kQuarterWaveMethod or kCalibrationMethod
  double vsMetresPerSecond = 200.0;  //!< the cover's shear-wave velocity for the quarter-wavelength rule
  DepthFit calibration{100.0, 1.0, 0.0, 0.0, 0.0, 0};  //!< the local law (kCalibrationMethod)
  bool operator==(const DepthSettings&) const = default;
};

//! A depth with its 16-84 % range and the method that gave it.
struct DepthEstimate {
  double depthM = 0.0;
  double p16M = 0.0;
  double p84M = 0.0;
  std::string method;  //!< the method's word
  std::string detail;  //!< the law written out, with its source
};

//! The depth of f0 (lognormal: its median and sigma_ln) by the method; the range from
//! sigma_ln through the law and, for a calibration, the fit's errors at f0.
DepthEstimate EstimateDepth(const DepthSettings& settings, const Lognormal& f0);

}  // namespace corvath::spectra
