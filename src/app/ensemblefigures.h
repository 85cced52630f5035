#pragma once
// The figures of a global search in words, each saying whose it is: the best model's
// own value beside the ensemble's median and 5-95 % range, and a word where the best
// model lies outside that range (the ensemble samples what the data allow; the best
// model is the one fit, which need not sit inside the bulk of it).
#include <string>
#include <vector>

#include "app/inversionrun.h"
#include "inversion/model.h"
#include "numerics/arrays.h"

namespace corvath::app {

//! The lines of EnsembleReportLines with f0 and the depth to the half-space given for the
//! best model (its curve's peak, its layers) and for the ensemble, and every other figure
//! named as the ensemble's or the best model's (the two figures in three significant digits):
//!   "f0 Hz: best model 2.24; ensemble median 2.31 (5-95 %: 2.2 to 2.4)"
//!   "depth to the half-space m: best model 54.9; ensemble median 70.1 (5-95 %: 63.5 to 94);
//!    the best model lies outside the ensemble's 5-95 % range"
std::vector<std::string> EnsembleFigureLines(const EnsembleSummary& ensemble, const inversion::amodel& best,
                                             const numerics::arofcomplexM& bestCurve);

}  // namespace corvath::app
