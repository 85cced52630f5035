#pragma once
// Changes by hand to the field-standard result in the window: a click on the mean
// curve picks f0, a click on a window's curve or its column of the "Windows" map
// rejects or restores it. Each is a step of the window's history; the statistics are
// computed again at once (the window curves are kept, so no thread is needed).
#include <QObject>
#include <QString>
#include <cstddef>

#include "app/history.h"
#include "app/outcome.h"
#include "app/workspace.h"

namespace corvath::ui {

class HandEditController : public QObject {
  Q_OBJECT
public:
  HandEditController(app::Workspace& workspace, app::WorkspaceHistory& history, QObject* parent);

  //! Off while a command holds the workspace: clicks are then ignored.
  void setEnabled(bool on) { enabled_ = on; }

public slots:
  void pickF0(double frequencyHz);
  void toggleWindow(std::size_t window);

signals:
  //! A change was tried; on Done the result is to be drawn again.
  void changed(const QString& command, const app::Outcome& outcome);

private:
  app::Workspace& workspace_;
  app::WorkspaceHistory& history_;
  bool enabled_ = true;
};

}  // namespace corvath::ui
