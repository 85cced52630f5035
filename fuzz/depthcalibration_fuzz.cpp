// The depth calibration file: its rows read into (f0, depth) pairs and the law fitted
// to them. A refusal always says why; an accepted file has three or more positive
// pairs, and its fit is either refused with a reason or finite throughout.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/depthcalibrationfile.h"
#include "spectra/depth.h"

using namespace corvath;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto read = app::ParseDepthCalibration(text, "calibration.txt");
  if (!read.done()) {
    if (read.message().empty()) __builtin_trap();
    return 0;
  }
  if (read->size() < 3) __builtin_trap();
  for (const auto& [f, h] : *read)
    if (!(f > 0.0) || !(h > 0.0) || !std::isfinite(f) || !std::isfinite(h)) __builtin_trap();
  const auto fit = spectra::FitDepthLaw(*read);
  if (!fit.done()) {
    if (fit.message().empty()) __builtin_trap();
    return 0;
  }
  for (double v : {fit->a, fit->b, fit->aStandardError, fit->bStandardError, fit->correlation})
    if (!std::isfinite(v)) __builtin_trap();
  spectra::DepthSettings settings;
  settings.method = spectra::kCalibrationMethod;
  settings.calibration = *fit;
  const spectra::DepthEstimate e = spectra::EstimateDepth(settings, spectra::Lognormal{std::log(read->front().first), 0.1});
  if (std::isnan(e.depthM) || std::isnan(e.p16M) || std::isnan(e.p84M)) __builtin_trap();
  return 0;
}
