#include "charts/surveysection.h"

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "spectra/fieldstandardreport.h"

namespace corvath::charts {

void DrawSection(QCustomPlot* chart, const std::vector<app::SectionStation>& section) {
  chart->clearPlottables();
  chart->clearItems();
  QVector<double> x, depth, below, above;
  double deepest = 0.0, far = 0.0;
  QString method;
  for (const app::SectionStation& s : section) {
    far = std::max(far, s.distanceM);
    const app::StationSummary& row = s.summary;
    if (row.depthM && std::isfinite(*row.depthM) && row.depthP16M && row.depthP84M && std::isfinite(*row.depthP16M) &&
        std::isfinite(*row.depthP84M)) {
      x.push_back(s.distanceM);
      depth.push_back(*row.depthM);
      below.push_back(std::max(0.0, *row.depthM - *row.depthP16M));
      above.push_back(std::max(0.0, *row.depthP84M - *row.depthM));
      deepest = std::max(deepest, *row.depthP84M);
      method = QString::fromStdString(row.depthMethod);
    }
    // Every station on the surface, named with its f0.
    auto* name = new QCPItemText(chart);
    name->position->setTypeX(QCPItemPosition::ptPlotCoords);
    name->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    name->position->setCoords(s.distanceM, 0.0);
    name->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const bool hasF0 = row.done() && row.f0Hz && std::isfinite(*row.f0Hz);
    name->setText(QString::fromStdString(s.station) + "\n" +
                  (hasF0 ? QString("f0 %1 Hz").arg(QString::fromStdString(spectra::ReportNumber(*row.f0Hz))) : "no f0"));
  }
  QCPGraph* graph = chart->addGraph();
  graph->setName(method.isEmpty() ? "depth" : "depth (" + method + ")");
  graph->setLineStyle(QCPGraph::lsLine);
  graph->setPen(QPen(QColor(120, 70, 20), 2));
  graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QColor(120, 70, 20), QColor(230, 180, 110), 9));
  graph->setData(x, depth, true);
  auto* band = new QCPErrorBars(chart->xAxis, chart->yAxis);
  band->setDataPlottable(graph);
  band->setData(below, above);
  band->setPen(QPen(QColor(120, 70, 20), 1.5));
  chart->xAxis->setLabel("Distance along the line, m");
  chart->yAxis->setLabel(method.isEmpty() ? "Depth, m (no depth method chosen)" : "Depth, m (16-84 % band; " + method + ")");
  chart->yAxis->setRangeReversed(true);
  const double margin = std::max(far * 0.06, 1.0);
  chart->xAxis->setRange(-margin, far + margin);
  // Room above the surface for the stations' names.
  const double bottom = deepest > 0.0 ? deepest * 1.15 : 1.0;
  chart->yAxis->setRange(-0.18 * bottom, bottom);
}

}  // namespace corvath::charts
