#pragma once
// A survey's section on a chart: each station's depth at its distance along the line,
// with its 16-84 % band, named with its f0, depth downwards.
#include <vector>

#include "app/survey.h"

class QCustomPlot;

namespace corvath::charts {

//! Replaces what the chart shows by the section (the stations as ProjectSection gives
//! them). Does not replot.
void DrawSection(QCustomPlot* chart, const std::vector<app::SectionStation>& section);

}  // namespace corvath::charts
