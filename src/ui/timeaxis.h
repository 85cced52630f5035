#pragma once
// The labels of the time-series charts' time axis: seconds from the record's time
// origin, or, for a record that gives its start, UTC date and time when "UTC time
// axis" (View menu) is checked. Only labels and read-outs change; the charts, the
// windows and everything computed stay in the record's seconds from its first sample.
#include <QList>
#include <QObject>
#include <QString>

#include "app/workspace.h"
#include "charts/timeaxis.h"

class QAction;
class QCustomPlot;

namespace corvath::ui {

class TimeAxisController : public QObject {
  Q_OBJECT
public:
  TimeAxisController(QList<QCustomPlot*> charts, const app::Workspace& workspace, QObject* parent);

  //! "UTC time axis": enabled while the record gives its start time.
  QAction* utcAction() const { return utc_; }
  //! The choice the user last made in the menu (kept for the next record with a start).
  bool chosenUtc() const { return chosenUtc_; }
  //! Restores a remembered choice (applied now when the record gives its start).
  void chooseUtc(bool on);

  //! The record changed: its origin and start take over (a record without a start
  //! shows seconds, whatever was chosen). The charts are labelled but not replotted.
  void recordChanged();
  //! What the axis shows now.
  const charts::TimeLabels& labels() const { return labels_; }
  //! A record time (s) as the axis reads it (for the pointer's read-out).
  QString timeText(double recordSeconds) const { return charts::TimeText(labels_, recordSeconds); }

private:
  void apply();

  QList<QCustomPlot*> charts_;
  const app::Workspace& workspace_;
  QAction* utc_;
  bool chosenUtc_ = false;
  charts::TimeLabels labels_;
};

}  // namespace corvath::ui
