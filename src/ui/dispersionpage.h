#pragma once
// "Dispersion": the model's Rayleigh and Love modes (phase velocity against frequency)
// with an observed dispersion curve and its sigma, the best model's curve and the
// ensemble's band after a global search; the fundamental Rayleigh mode's ellipticity
// below; the misfit parts of a joint run beside the buttons that open the curve and
// open or save the inversion settings file.
#include <optional>

#include <QWidget>

#include "app/inversionrun.h"
#include "app/modecurves.h"
#include "inversion/dispersioncurve.h"

class QCustomPlot;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace corvath::ui {

class DispersionPage : public QWidget {
  Q_OBJECT
public:
  explicit DispersionPage(QWidget* parent = nullptr);

  //! Draws the modes (named "best model" after a global search), the observed curve and
  //! the bands; the charts' ranges follow what is drawn.
  void draw(const app::ModeCurves& curves, const std::optional<inversion::DispersionCurve>& observed,
            const std::vector<app::ModeBand>& bands, bool bestModel);
  //! States the misfit parts of a joint run, or what the page shows.
  void showSummary(const QString& text);

  QCustomPlot* phaseChart = nullptr;        //!< phase velocity (m/s) against frequency (Hz)
  QCustomPlot* ellipticityChart = nullptr;  //!< |H/V| of the fundamental Rayleigh mode
  QPushButton* openDispersion = nullptr;
  QPushButton* openSettings = nullptr;
  QPushButton* saveSettings = nullptr;
  QPushButton* computeModes = nullptr;
  QSpinBox* modes = nullptr;  //!< modes of each wave drawn
  QCheckBox* fitDispersion = nullptr;  //!< a global search fits the observed curve with the H/V
  QLabel* summary = nullptr;
};

}  // namespace corvath::ui
