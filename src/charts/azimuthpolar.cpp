#include "charts/azimuthpolar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <qcustomplot.h>

#include "spectra/fieldstandard.h"

namespace corvath::charts {
namespace {

// Cells along each side of the colour disc.
constexpr int kCells = 301;
// The plot reaches a little beyond the disc for the direction labels.
constexpr double kReach = 1.18;

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The mean H/V of hv at a direction (degrees, any) and a fractional grid position,
// linear between neighbouring azimuths (cyclic over 180 degrees) and grid points.
double valueAt(const spectra::AzimuthalHv& hv, double azimuth, double position) {
  const auto& curves = hv.azimuths;
  const std::size_t count = curves.size();
  const std::size_t points = curves.front().result.mean.size();
  const auto along = [&](const std::vector<double>& mean) {
    const double p = std::clamp(position, 0.0, static_cast<double>(points - 1));
    const auto below = static_cast<std::size_t>(std::floor(p));
    const std::size_t above = std::min(below + 1, points - 1);
    const double t = p - static_cast<double>(below);
    return mean[below] * (1.0 - t) + mean[above] * t;
  };
  if (count == 1) return along(curves.front().result.mean);
  double a = std::fmod(azimuth, 180.0);
  if (a < 0) a += 180.0;
  // The curve at or before a, and the next one (the first again, 180 degrees on).
  std::size_t k = count - 1;
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (a < curves[i + 1].azimuthDegrees) {
      k = i;
      break;
    }
  const std::size_t next = (k + 1) % count;
  const double from = curves[k].azimuthDegrees;
  double to = curves[next].azimuthDegrees;
  if (next == 0) to += 180.0;
  if (a < from) a += 180.0;
  const double t = to > from ? (a - from) / (to - from) : 0.0;
  return along(curves[k].result.mean) * (1.0 - t) + along(curves[next].result.mean) * t;
}

QCPItemText* label(QCustomPlot* chart, double x, double y, const QString& text, Qt::Alignment alignment) {
  auto* item = new QCPItemText(chart);
  item->position->setCoords(x, y);
  item->setPositionAlignment(alignment);
  item->setText(text);
  item->setColor(QColor(40, 40, 40));
  item->setSelectable(false);
  return item;
}

}  // namespace

namespace {

// The frequencies of the centre and the rim a drawing keeps on its chart.
const char* const kPolarLowHz = "corvathPolarLowHz";
const char* const kPolarHighHz = "corvathPolarHighHz";

std::optional<PolarPoint> pointAt(double lowHz, double highHz, double x, double y) {
  const double radius = std::hypot(x, y);
  if (!(radius <= 1.0) || !(lowHz > 0.0 && highHz > lowHz)) return std::nullopt;
  double azimuth = std::fmod(degrees(std::atan2(y, x)), 180.0);
  if (azimuth < 0) azimuth += 180.0;
  const double low = std::log10(lowHz), high = std::log10(highHz);
  return PolarPoint{azimuth, std::pow(10.0, low + radius * (high - low))};
}

}  // namespace

std::optional<PolarPoint> AzimuthPolarAt(const spectra::AzimuthalHv& hv, double x, double y) {
  if (hv.azimuths.empty() || hv.azimuths.front().result.frequenciesHz.size() < 2) return std::nullopt;
  const auto& grid = hv.azimuths.front().result.frequenciesHz;
  return pointAt(grid.front(), grid.back(), x, y);
}

std::optional<PolarPoint> AzimuthPolarAt(QCustomPlot* chart, double x, double y) {
  return pointAt(chart->property(kPolarLowHz).toDouble(), chart->property(kPolarHighHz).toDouble(), x, y);
}

void DrawAzimuthPolar(QCustomPlot* chart, const spectra::AzimuthalHv& hv, double colorLow, double colorHigh) {
  chart->clearPlottables();
  chart->clearItems();
  chart->setProperty(kPolarLowHz, 0.0);
  chart->setProperty(kPolarHighHz, 0.0);
  if (hv.azimuths.empty() || hv.azimuths.front().result.frequenciesHz.size() < 2) return chart->replot();
  const auto& grid = hv.azimuths.front().result.frequenciesHz;
  const double points = static_cast<double>(grid.size() - 1);
  chart->setProperty(kPolarLowHz, grid.front());
  chart->setProperty(kPolarHighHz, grid.back());

  auto* map = new QCPColorMap(chart->xAxis, chart->yAxis);
  map->setName("H/V of each direction");
  QCPColorGradient gradient(QCPColorGradient::gpJet);
  gradient.setNanHandling(QCPColorGradient::nhTransparent);
  map->setGradient(gradient);
  map->setInterpolate(false);
  map->data()->setSize(kCells, kCells);
  map->data()->setRange(QCPRange(-1.0, 1.0), QCPRange(-1.0, 1.0));
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j) {
      double x = 0.0, y = 0.0;
      map->data()->cellToCoord(i, j, &x, &y);
      const double radius = std::hypot(x, y);
      const double v = radius <= 1.0 ? valueAt(hv, degrees(std::atan2(y, x)), radius * points)
                                     : std::numeric_limits<double>::quiet_NaN();
      map->data()->setCell(i, j, std::isfinite(v) || std::isnan(v) ? v : 0.0);
    }
  QCPColorScale* scale = nullptr;
  if (chart->plotLayout()->columnCount() > 1) scale = qobject_cast<QCPColorScale*>(chart->plotLayout()->element(0, 1));
  if (!scale) {
    scale = new QCPColorScale(chart);
    chart->plotLayout()->addElement(0, 1, scale);
    scale->setType(QCPAxis::atRight);
    scale->axis()->setLabel("H/V");
  }
  map->setColorScale(scale);
  scale->setGradient(gradient);
  map->setDataRange(colorHigh > colorLow ? QCPRange(colorLow, colorHigh) : QCPRange(colorLow, colorLow + 1.0));

  // Rings at the 1-2-5 frequencies inside the grid, labelled on the upward spoke.
  const double low = std::log10(grid.front()), high = std::log10(grid.back());
  const QPen guide(QColor(255, 255, 255, 170), 1, Qt::DashLine);
  for (int decade = static_cast<int>(std::floor(low)); decade <= static_cast<int>(std::ceil(high)); ++decade)
    for (double mantissa : {1.0, 2.0, 5.0}) {
      const double f = mantissa * std::pow(10.0, decade);
      const double r = (std::log10(f) - low) / (high - low);
      if (!(r > 0.02 && r <= 1.0 + 1e-9)) continue;
      auto* ring = new QCPItemEllipse(chart);
      ring->topLeft->setCoords(-r, r);
      ring->bottomRight->setCoords(r, -r);
      ring->setPen(guide);
      ring->setSelectable(false);
      QCPItemText* text = label(chart, 0.0, r, QString("%1 Hz").arg(f), Qt::AlignHCenter | Qt::AlignBottom);
      text->setColor(Qt::white);
      QFont small = text->font();
      small.setPointSizeF(small.pointSizeF() * 0.8);
      text->setFont(small);
    }
  auto* rim = new QCPItemEllipse(chart);
  rim->topLeft->setCoords(-1.0, 1.0);
  rim->bottomRight->setCoords(1.0, -1.0);
  rim->setPen(QPen(QColor(60, 60, 60), 1));
  rim->setSelectable(false);
  // Spokes every 30 degrees, labelled with the direction outside the rim.
  for (int d = 0; d < 360; d += 30) {
    const double t = d * std::numbers::pi / 180.0;
    auto* spoke = new QCPItemLine(chart);
    spoke->start->setCoords(0.0, 0.0);
    spoke->end->setCoords(std::cos(t), std::sin(t));
    spoke->setPen(guide);
    spoke->setSelectable(false);
    label(chart, 1.09 * std::cos(t), 1.09 * std::sin(t), QString("%1°").arg(d), Qt::AlignCenter);
  }

  for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
    axis->setVisible(false);
    axis->setRange(-kReach, kReach);
  }
  // One scale on both axes, whatever the chart's shape.
  if (!chart->property("corvathPolarScale").toBool()) {
    chart->setProperty("corvathPolarScale", true);
    QObject::connect(chart, &QCustomPlot::afterLayout, chart, [chart] {
      if (!chart->property("corvathPolarScale").toBool()) return;
      const QRect rect = chart->axisRect()->rect();
      if (rect.width() <= 0 || rect.height() <= 0) return;
      const double aspect = static_cast<double>(rect.width()) / rect.height();
      chart->xAxis->setRange(-kReach * std::max(aspect, 1.0), kReach * std::max(aspect, 1.0));
      chart->yAxis->setRange(-kReach * std::max(1.0 / aspect, 1.0), kReach * std::max(1.0 / aspect, 1.0));
    });
  }
  chart->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace corvath::charts
