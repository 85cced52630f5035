#include "ui/timeaxis.h"

#include <QAction>
#include <qcustomplot.h>

namespace corvath::ui {

TimeAxisController::TimeAxisController(QList<QCustomPlot*> charts, const app::Workspace& workspace, QObject* parent)
    : QObject(parent), charts_(std::move(charts)), workspace_(workspace) {
  utc_ = new QAction("UTC time axis", this);
  utc_->setObjectName("utcTimeAxis");
  utc_->setCheckable(true);
  utc_->setEnabled(false);
  utc_->setStatusTip("The time axis of the time series in UTC date and time (records that give their start time)");
  connect(utc_, &QAction::triggered, this, [this](bool on) {
    chosenUtc_ = on;
    apply();
    for (QCustomPlot* chart : charts_) chart->replot();
  });
  apply();
}

void TimeAxisController::chooseUtc(bool on) {
  chosenUtc_ = on;
  apply();
  for (QCustomPlot* chart : charts_) chart->replot();
}

void TimeAxisController::recordChanged() { apply(); }

void TimeAxisController::apply() {
  const import::ThreeComponentRecord& record = workspace_.record;
  labels_.originSeconds = record.timeOrigin();
  labels_.utcStartMicroseconds = record.utcStartMicroseconds();
  labels_.utc = chosenUtc_;
  const bool hasStart = labels_.utcStartMicroseconds.has_value();
  utc_->setEnabled(hasStart);
  utc_->setChecked(hasStart && chosenUtc_);
  for (QCustomPlot* chart : charts_) charts::SetTimeLabels(chart->xAxis, labels_);
}

}  // namespace corvath::ui
