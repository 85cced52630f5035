#include "ui/controllers/handeditcontroller.h"

#include "app/handedits.h"

namespace corvath::ui {

HandEditController::HandEditController(app::Workspace& workspace, app::WorkspaceHistory& history, QObject* parent)
    : QObject(parent), workspace_(workspace), history_(history) {}

void HandEditController::pickF0(double frequencyHz) {
  if (!enabled_) return;
  emit changed("Pick f0", app::PickF0ByHand(workspace_, frequencyHz, history_));
}

void HandEditController::toggleWindow(std::size_t window) {
  if (!enabled_) return;
  emit changed("Reject or restore window", app::ToggleWindowByHand(workspace_, window, history_));
}

}  // namespace corvath::ui
