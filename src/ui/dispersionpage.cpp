#include "ui/dispersionpage.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "charts/charts.h"
#include "ui/chartmenu.h"

using namespace corvath::charts;

namespace corvath::ui {
namespace {

const QColor kRayleigh(30, 80, 200);
const QColor kLove(200, 60, 40);
const QColor kObserved(0, 0, 0);
const QColor kBand(230, 120, 40, 80);

QColor ModeColour(inversion::SurfaceWave wave, int mode) {
  const QColor base = wave == inversion::SurfaceWave::Rayleigh ? kRayleigh : kLove;
  return mode == 0 ? base : base.lighter(100 + std::min(mode, 6) * 18);
}

QVector<double> Finite(const std::vector<double>& values) { return QVector<double>(values.begin(), values.end()); }

void FrequencyAxis(QCustomPlot* chart) {
  chart->xAxis->setLabel("f,Hz");
  chart->xAxis->setScaleType(QCPAxis::stLogarithmic);
  UseLogarithmicLabels(chart->xAxis);
}

}  // namespace

DispersionPage::DispersionPage(QWidget* parent) : QWidget(parent) {
  setObjectName("dispersionPage");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 0);
  column->setSpacing(4);
  auto* bar = new QHBoxLayout;
  openDispersion = new QPushButton(QString::fromUtf8("Open dispersion curve\u2026"), this);
  openDispersion->setObjectName("openDispersionButton");
  openDispersion->setToolTip("A table with frequency_hz and phase_m_s columns (wave, mode and sigma_m_s optional)");
  openSettings = new QPushButton(QString::fromUtf8("Open inversion settings\u2026"), this);
  openSettings->setObjectName("openInversionSettingsButton");
  openSettings->setToolTip("The forward model, the layers' search bounds, the fit band and the dispersion curve");
  saveSettings = new QPushButton(QString::fromUtf8("Save inversion settings\u2026"), this);
  saveSettings->setObjectName("saveInversionSettingsButton");
  computeModes = new QPushButton("Compute modes", this);
  computeModes->setObjectName("computeModesButton");
  computeModes->setToolTip("The Rayleigh and Love modes of the model in the table");
  modes = new QSpinBox(this);
  modes->setObjectName("dispersionModes");
  modes->setRange(1, 20);
  modes->setValue(5);
  auto* modesLabel = new QLabel("Modes", this);
  modesLabel->setBuddy(modes);
  fitDispersion = new QCheckBox("Fit with H/V", this);
  fitDispersion->setObjectName("fitDispersion");
  fitDispersion->setChecked(true);
  fitDispersion->setToolTip("A global search fits the observed dispersion curve and the H/V curve together");
  bar->addWidget(openDispersion);
  bar->addWidget(fitDispersion);
  bar->addWidget(openSettings);
  bar->addWidget(saveSettings);
  bar->addSpacing(12);
  bar->addWidget(modesLabel);
  bar->addWidget(modes);
  bar->addWidget(computeModes);
  bar->addStretch(1);
  column->addLayout(bar);
  summary = new QLabel(this);
  summary->setObjectName("dispersionSummary");
  summary->setWordWrap(true);
  column->addWidget(summary);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("dispersionSplitter");
  splitter->setChildrenCollapsible(false);
  phaseChart = MakeChart("dispersionChart", QString(), splitter);
  FrequencyAxis(phaseChart);
  phaseChart->yAxis->setLabel("phase velocity, m/s");
  phaseChart->legend->setVisible(true);
  phaseChart->legend->setFont(font());
  phaseChart->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
  new ChartImageMenu(phaseChart);
  ellipticityChart = MakeChart("ellipticityChart", QString(), splitter);
  FrequencyAxis(ellipticityChart);
  ellipticityChart->yAxis->setLabel("ellipticity |H/V|, Rayleigh mode 0");
  ellipticityChart->yAxis->setScaleType(QCPAxis::stLogarithmic);
  UseLogarithmicLabels(ellipticityChart->yAxis);
  new ChartImageMenu(ellipticityChart);
  splitter->addWidget(phaseChart);
  splitter->addWidget(ellipticityChart);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  column->addWidget(splitter, 1);
}

void DispersionPage::showSummary(const QString& text) { summary->setText(text); }

void DispersionPage::draw(const app::ModeCurves& curves, const std::optional<inversion::DispersionCurve>& observed,
                          const std::vector<app::ModeBand>& bands, bool bestModel) {
  phaseChart->clearPlottables();
  ellipticityChart->clearPlottables();
  double low = INFINITY, high = 0.0, slowest = INFINITY, fastest = 0.0;
  auto extend = [&](double f, double c) {
    if (!std::isfinite(f) || !std::isfinite(c) || f <= 0.0) return;
    low = std::min(low, f);
    high = std::max(high, f);
    slowest = std::min(slowest, c);
    fastest = std::max(fastest, c);
  };
  // The bands first, under the curves.
  for (const app::ModeBand& band : bands) {
    QCPGraph* lower = phaseChart->addGraph();
    QCPGraph* upper = phaseChart->addGraph();
    lower->setData(Finite(band.frequencyHz), Finite(band.lowerMS), true);
    upper->setData(Finite(band.frequencyHz), Finite(band.upperMS), true);
    lower->setPen(QPen(kBand.darker(140), 1));
    upper->setPen(QPen(kBand.darker(140), 1));
    upper->setBrush(kBand);
    upper->setChannelFillGraph(lower);
    upper->setName(QString("ensemble 5-95 % %1 %2")
                       .arg(inversion::SurfaceWaveName(band.wave))
                       .arg(band.mode));
    lower->removeFromLegend();
    for (std::size_t k = 0; k < band.frequencyHz.size(); ++k) {
      extend(band.frequencyHz[k], band.lowerMS[k]);
      extend(band.frequencyHz[k], band.upperMS[k]);
    }
  }
  const QString whose = bestModel ? "best model " : "";
  for (const app::ModeLine& line : curves.lines) {
    QCPGraph* graph = phaseChart->addGraph();
    graph->setData(Finite(line.frequencyHz), Finite(line.phaseMS), true);
    QPen pen(ModeColour(line.wave, line.mode), line.mode == 0 ? 2 : 1);
    if (line.wave == inversion::SurfaceWave::Love) pen.setStyle(Qt::DashLine);
    graph->setPen(pen);
    graph->setName(whose + QString("%1 %2").arg(inversion::SurfaceWaveName(line.wave)).arg(line.mode));
    if (line.mode > 1) graph->removeFromLegend();  // the legend names the first two of each wave
    for (std::size_t k = 0; k < line.frequencyHz.size(); ++k) extend(line.frequencyHz[k], line.phaseMS[k]);
  }
  if (observed && !observed->points.empty()) {
    QCPGraph* graph = phaseChart->addGraph();
    QVector<double> f, c, sigma;
    for (const inversion::DispersionPoint& point : observed->points) {
      f.append(point.frequencyHz);
      c.append(point.phaseMS);
      sigma.append(point.sigmaMS);
      extend(point.frequencyHz, point.phaseMS - point.sigmaMS);
      extend(point.frequencyHz, point.phaseMS + point.sigmaMS);
    }
    graph->setData(f, c, true);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kObserved, Qt::white, 6));
    graph->setName(QString::fromUtf8("observed \u00b1 \u03c3"));
    auto* bars = new QCPErrorBars(phaseChart->xAxis, phaseChart->yAxis);
    bars->setDataPlottable(graph);
    bars->setData(sigma);
    bars->setPen(QPen(kObserved, 1));
    bars->removeFromLegend();
  }
  if (high > low) {
    phaseChart->xAxis->setRange(low / 1.1, high * 1.1);
    const double pad = 0.05 * (fastest - slowest) + 1.0;
    phaseChart->yAxis->setRange(std::max(0.0, slowest - pad), fastest + pad);
  }
  QCPGraph* ellipticity = ellipticityChart->addGraph();
  ellipticity->setData(Finite(curves.ellipticityHz), Finite(curves.ellipticity), true);
  ellipticity->setPen(QPen(kRayleigh, 2));
  ellipticity->setName(whose + "ellipticity");
  if (!curves.ellipticity.empty()) {
    const auto [lo, hi] = std::minmax_element(curves.ellipticity.begin(), curves.ellipticity.end());
    ellipticityChart->yAxis->setRange(std::max(*lo / 1.5, 1e-3), std::min(*hi * 1.5, 1e4));
    ellipticityChart->xAxis->setRange(phaseChart->xAxis->range());
  }
  phaseChart->replot();
  ellipticityChart->replot();
}

}  // namespace corvath::ui
