#include "spectra/depth.h"

#include <cmath>
#include <sstream>

#include "spectra/depthlaws.h"

namespace corvath::spectra {

const std::array<const char*, 7> kDepthMethodWords = {kDepthLaws[0].word, kDepthLaws[1].word, kDepthLaws[2].word,
                                                      kDepthLaws[3].word, kDepthLaws[4].word, "quarter-wave",
                                                      "calibration"};

namespace {

std::string text(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

numerics::Result<DepthFit> FitDepthLaw(const std::vector<std::pair<double, double>>& pairs) {
  using numerics::Outcome;
  if (pairs.size() < 3)
    return Outcome::Failed("a depth calibration needs at least three (f0, depth) pairs; it has " +
                           std::to_string(pairs.size()));
  const double n = static_cast<double>(pairs.size());
  double mx = 0.0, my = 0.0;
  for (const auto& [f, h] : pairs) {
    if (!(f > 0.0) || !std::isfinite(f) || !(h > 0.0) || !std::isfinite(h))
      return Outcome::Failed("a depth calibration's f0 and depth must be positive: " + text(f) + " Hz, " + text(h) + " m");
    mx += std::log(f) / n;
    my += std::log(h) / n;
  }
  double sxx = 0.0, sxy = 0.0;
  for (const auto& [f, h] : pairs) {
    const double dx = std::log(f) - mx;
    sxx += dx * dx;
    sxy += dx * (std::log(h) - my);
  }
  if (!(sxx > 1e-24)) return Outcome::Failed("a depth calibration needs at least two different f0 values");
  const double slope = sxy / sxx, lnA = my - slope * mx;
  double ssr = 0.0;
  for (const auto& [f, h] : pairs) {
    const double r = std::log(h) - (lnA + slope * std::log(f));
    ssr += r * r;
  }
  const double s2 = ssr / (n - 2.0);
  const double varB = s2 / sxx, varLnA = s2 * (1.0 / n + mx * mx / sxx), covLnAB = mx * s2 / sxx;
  DepthFit fit;
  fit.a = std::exp(lnA);
  fit.b = -slope;
  fit.aStandardError = fit.a * std::sqrt(varLnA);
  fit.bStandardError = std::sqrt(varB);
  fit.correlation = varLnA > 0.0 && varB > 0.0 ? covLnAB / std::sqrt(varLnA * varB) : 0.0;
  fit.points = pairs.size();
  if (!std::isfinite(fit.a) || !std::isfinite(fit.b) || !std::isfinite(fit.aStandardError))
    return Outcome::Failed("the depth calibration's fit has no finite coefficients");
  return fit;
}

DepthEstimate EstimateDepth(const DepthSettings& s, const Lognormal& f0) {
  DepthEstimate e;
  const double lnF = f0.meanLn;
  double lnH = 0.0, variance = 0.0;
  if (s.method == kQuarterWaveMethod) {
    lnH = std::log(s.vsMetresPerSecond / 4.0) - lnF;
    variance = f0.sigmaLn * f0.sigmaLn;
    e.detail = "h = Vs / (4 f0), Vs " + text(s.vsMetresPerSecond) + " m/s";
  } else if (s.method == kCalibrationMethod) {
    const DepthFit& fit = s.calibration;
    lnH = std::log(fit.a) - fit.b * lnF;
    const double seLnA = fit.a > 0.0 ? fit.aStandardError / fit.a : 0.0, seB = fit.bStandardError;
    // ln h = ln a - b ln f0: the fit's variance at f0 and f0's own through the slope.
    variance = seLnA * seLnA + lnF * lnF * seB * seB - 2.0 * lnF * fit.correlation * seLnA * seB +
               fit.b * fit.b * f0.sigmaLn * f0.sigmaLn;
    e.detail = "h = " + text(fit.a) + " f0^-" + text(fit.b) + " (a +- " + text(fit.aStandardError) + ", b +- " +
               text(fit.bStandardError) + "), fitted to " + std::to_string(fit.points) + " local pairs";
  } else {
    const DepthLaw& law = kDepthLaws.at(static_cast<std::size_t>(s.method));
    lnH = std::log(law.a) - law.b * lnF;
    variance = law.b * law.b * f0.sigmaLn * f0.sigmaLn;
    e.detail = "h = " + text(law.a) + " f0^-" + text(law.b) + ", " + law.citation;
  }
  const double sigma = std::sqrt(std::max(variance, 0.0));
  e.depthM = std::exp(lnH);
  e.p16M = std::exp(lnH - sigma);
  e.p84M = std::exp(lnH + sigma);
  e.method = kDepthMethodWords.at(static_cast<std::size_t>(s.method));
  return e;
}

}  // namespace corvath::spectra
