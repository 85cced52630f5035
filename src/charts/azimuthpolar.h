#pragma once
// The azimuthal H/V in a polar layout: the direction is the angle (X to the right,
// towards Y counter-clockwise; a direction and its opposite give the same curve, so
// the picture is symmetric through the centre), the frequency the distance from the
// centre on a logarithmic scale, and H/V the colour.
#include <optional>

class QCustomPlot;

namespace corvath::spectra {
struct AzimuthalHv;
}

namespace corvath::charts {

//! Where a point of the polar plot lies: the direction in degrees (0 to below 180)
//! and the frequency in Hz.
struct PolarPoint {
  double azimuthDegrees = 0.0;
  double frequencyHz = 0.0;
};

//! Draws hv on chart, replacing an earlier drawing: the colour disc (colours from
//! colorLow to colorHigh, the scale on the right), rings at 1-2-5 frequencies labelled
//! in Hz and spokes every 30 degrees labelled with the direction; the chart's own axes
//! are hidden and keep one scale on both. Nothing for a result without a grid.
void DrawAzimuthPolar(QCustomPlot* chart, const spectra::AzimuthalHv& hv, double colorLow, double colorHigh);

//! The direction and frequency at plot coordinates (x, y) of a chart drawn by
//! DrawAzimuthPolar for hv; none outside the disc.
std::optional<PolarPoint> AzimuthPolarAt(const spectra::AzimuthalHv& hv, double x, double y);

//! The same on a chart DrawAzimuthPolar drew (it keeps the frequency range); none
//! before a drawing and outside the disc.
std::optional<PolarPoint> AzimuthPolarAt(QCustomPlot* chart, double x, double y);

}  // namespace corvath::charts
