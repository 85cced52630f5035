#pragma once
// Changes by hand to the field-standard result, each an undoable step: f0 picked on
// the mean curve, and a window rejected or restored. Both compute the statistics
// again over the same window curves; nothing is transformed anew.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/history.h"
#include "app/outcome.h"
#include "app/workspace.h"

namespace corvath::app {

//! The changes by hand to a field-standard result as a session keeps them: windows
//! are named by their start, so they apply to the same computation repeated.
struct HandEdits {
  std::optional<double> pickedF0Hz;
  std::vector<double> rejected;  //!< starts (s) of the windows rejected by hand
  std::vector<double> kept;      //!< starts (s) of the windows kept by hand
  bool empty() const { return !pickedF0Hz && rejected.empty() && kept.empty(); }
  bool operator==(const HandEdits&) const = default;
};

//! The changes by hand of a result.
HandEdits HandEditsOf(const spectra::FieldStandardResult& result);

//! Puts the changes into the workspace's field-standard result and computes its
//! statistics again, with no step of the history. A window is the one starting within
//! a microsecond of the start kept. Failed, with the result unchanged, when a window
//! is not found or no window would be left; Unchanged without a result or changes.
Outcome ApplyHandEdits(Workspace& workspace, const HandEdits& edits);

//! The peak of the mean curve nearest frequencyHz (MeanCurvePeakNear) becomes the
//! result's f0, "picked by hand", recorded as the step "Pick f0". Unchanged without a
//! result or when that peak is already the picked f0.
Outcome PickF0ByHand(Workspace& workspace, double frequencyHz, WorkspaceHistory& history);

//! The window (its position in the result) is rejected by hand when it is in the
//! statistics, and restored (kept by hand) when it is not: one step, "Reject window N"
//! or "Restore window N". Failed, with nothing changed, when no window would be left;
//! Unchanged without a result or for a position outside it.
Outcome ToggleWindowByHand(Workspace& workspace, std::size_t window, WorkspaceHistory& history);

}  // namespace corvath::app
