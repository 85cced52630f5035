#pragma once
// A local depth calibration: boreholes' depths to the resonating contrast beside the
// f0 measured at each, one pair a line, from which the local law h = a f0^(-b) is
// fitted.
//
//   # f0_hz depth_m        (lines starting with # and blank lines are skipped;
//   f0_hz depth_m           a heading of words is allowed as the first row)
//   0.85 120
//   2.4  31.5
//
// The two numbers are parted by blanks, a comma or a semicolon.
#include <string>
#include <utility>
#include <vector>

#include "app/outcome.h"
#include "spectra/depth.h"

namespace corvath::app {

//! The pairs (f0 in Hz, depth in m) of the text, or Failed naming the file and the line
//! of a row that is not two positive numbers, or saying there are fewer than three rows.
Result<std::vector<std::pair<double, double>>> ParseDepthCalibration(const std::string& text, const std::string& path);

//! The law fitted to the file's pairs, or Failed saying why (the file unreadable, a row
//! refused, fewer than three pairs, every f0 alike).
Result<spectra::DepthFit> ReadDepthCalibration(const std::string& path);

}  // namespace corvath::app
