#include "app/ensemblefigures.h"

#include <cmath>
#include <cstdio>

#include "inversion/ensemble.h"

namespace corvath::app {
namespace {

// Three significant digits, and every digit before the point (2.25, 70.1, 250, 1234).
std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, std::fabs(value) >= 100 ? "%.0f" : "%.3g", value);
  return text;
}

std::string EnsembleText(const inversion::Spread& spread) {
  return "ensemble median " + Text(spread.p50) + " (5-95 %: " + Text(spread.p05) + " to " + Text(spread.p95) + ")";
}

// "best model X; ensemble median Y (5-95 %: A to B)", and a word when X lies outside.
std::string BothText(double best, const inversion::Spread& spread) {
  if (!std::isfinite(best) || best <= 0.0) return EnsembleText(spread);
  std::string text = "best model " + Text(best) + "; " + EnsembleText(spread);
  if (best < spread.p05 || best > spread.p95) text += "; the best model lies outside the ensemble's 5-95 % range";
  return text;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace

std::vector<std::string> EnsembleFigureLines(const EnsembleSummary& ensemble, const inversion::amodel& best,
                                             const numerics::arofcomplexM& bestCurve) {
  std::vector<std::string> lines = EnsembleReportLines(ensemble);
  const double bestPeak = inversion::PeakFrequency(bestCurve);
  const double bestDepth = best.layerCount() > 1 ? inversion::DepthToHalfSpace(best.values) : 0.0;
  std::size_t depth = 0;
  for (std::string& line : lines) {
    if (StartsWith(line, "f0 Hz: "))
      line = "f0 Hz: " + BothText(bestPeak, ensemble.peakFrequency);
    else if (StartsWith(line, "depth to the half-space m: "))
      line = "depth to the half-space m: " + BothText(bestDepth, ensemble.halfSpaceDepth);
    else if (StartsWith(line, "Vs30 m/s: "))
      line = "Vs30 m/s: " + EnsembleText(ensemble.vs30);
    else if (StartsWith(line, "Vs m/s at ") && depth < ensemble.layerVs.size()) {
      const DepthSpread& at = ensemble.layerVs[depth++];
      line = "Vs m/s at " + Text(at.depthM) + " m: " + EnsembleText(at.vsMS);
    } else if (StartsWith(line, "misfit ")) {
      const double value = StartsWith(line, "misfit H/V") ? ensemble.bestParts.hv
                           : StartsWith(line, "misfit dispersion") ? ensemble.bestParts.dispersion
                                                                   : ensemble.bestParts.total;
      line = line.substr(0, line.find(':')) + " (best model): " + Text(value);
    }
  }
  return lines;
}

}  // namespace corvath::app
