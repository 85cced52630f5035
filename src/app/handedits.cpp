#include "app/handedits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "spectra/fieldstandardreport.h"
#include "spectra/fieldstandardsummary.h"

namespace corvath::app {
namespace {

// Runs change on a copy of the result; installs it and records the step when the
// statistics could be computed again.
template <class Change>
Outcome ChangeByHand(Workspace& workspace, WorkspaceHistory& history, std::string step, Change&& change) {
  spectra::FieldStandardResult changed = *workspace.fieldStandardResult;
  change(changed);
  if (const numerics::Outcome refreshed = spectra::RefreshFieldStandard(changed); !refreshed.done())
    return Outcome::Failed(step + ": " + refreshed.message);
  Snapshot before = Snapshot::Hand(workspace);
  workspace.fieldStandardResult = std::move(changed);
  history.record(step, std::move(before));
  return Outcome::Done();
}

}  // namespace

HandEdits HandEditsOf(const spectra::FieldStandardResult& result) {
  HandEdits edits;
  edits.pickedF0Hz = result.pickedF0Hz;
  for (const spectra::FieldStandardWindow& w : result.windows) {
    if (w.hand == spectra::HandChoice::Rejected) edits.rejected.push_back(w.startSeconds);
    if (w.hand == spectra::HandChoice::Kept) edits.kept.push_back(w.startSeconds);
  }
  return edits;
}

Outcome ApplyHandEdits(Workspace& workspace, const HandEdits& edits) {
  if (!workspace.fieldStandardResult || edits.empty()) return Outcome::Unchanged();
  spectra::FieldStandardResult changed = *workspace.fieldStandardResult;
  changed.pickedF0Hz = edits.pickedF0Hz;
  for (spectra::FieldStandardWindow& w : changed.windows) w.hand = spectra::HandChoice::None;
  auto mark = [&](const std::vector<double>& starts, spectra::HandChoice choice) -> Outcome {
    for (double start : starts) {
      auto found = std::find_if(changed.windows.begin(), changed.windows.end(), [start](const auto& w) {
        return std::abs(w.startSeconds - start) <= 1e-6;
      });
      if (found == changed.windows.end())
        return Outcome::Failed("no window starts at " + spectra::ReportNumber(start) + " s");
      found->hand = choice;
    }
    return Outcome::Done();
  };
  if (Outcome o = mark(edits.rejected, spectra::HandChoice::Rejected); !o.done()) return o;
  if (Outcome o = mark(edits.kept, spectra::HandChoice::Kept); !o.done()) return o;
  if (const numerics::Outcome refreshed = spectra::RefreshFieldStandard(changed); !refreshed.done())
    return Outcome::Failed(refreshed.message);
  workspace.fieldStandardResult = std::move(changed);
  return Outcome::Done();
}

Outcome PickF0ByHand(Workspace& workspace, double frequencyHz, WorkspaceHistory& history) {
  if (!workspace.fieldStandardResult) return Outcome::Unchanged("calculate the field-standard H/V first");
  const double peak = spectra::MeanCurvePeakNear(*workspace.fieldStandardResult, frequencyHz);
  if (!(peak > 0.0)) return Outcome::Unchanged();
  if (workspace.fieldStandardResult->pickedF0Hz == peak) return Outcome::Unchanged("f0 is already picked there");
  const Outcome outcome =
      ChangeByHand(workspace, history, "Pick f0", [peak](spectra::FieldStandardResult& r) { r.pickedF0Hz = peak; });
  if (!outcome.done()) return outcome;
  return Outcome::Done("f0 = " + spectra::DisplayNumber(workspace.fieldStandardResult->curvePeakHz) +
                       " Hz, picked by hand (H/V " +
                       spectra::DisplayNumber(workspace.fieldStandardResult->curvePeakAmplitude) + ")");
}

Outcome ToggleWindowByHand(Workspace& workspace, std::size_t window, WorkspaceHistory& history) {
  if (!workspace.fieldStandardResult || window >= workspace.fieldStandardResult->windows.size())
    return Outcome::Unchanged();
  const bool reject = !workspace.fieldStandardResult->windows[window].rejected;
  const std::string step = std::string(reject ? "Reject" : "Restore") + " window " + std::to_string(window + 1);
  // A window rejected by hand goes back to what the anti-trigger and the rejection
  // say when they keep it; otherwise it is kept by hand.
  spectra::HandChoice choice = reject ? spectra::HandChoice::Rejected : spectra::HandChoice::Kept;
  if (!reject && workspace.fieldStandardResult->windows[window].hand == spectra::HandChoice::Rejected) {
    spectra::FieldStandardResult trial = *workspace.fieldStandardResult;
    trial.windows[window].hand = spectra::HandChoice::None;
    if (spectra::RefreshFieldStandard(trial).done() && !trial.windows[window].rejected)
      choice = spectra::HandChoice::None;
  }
  const Outcome outcome = ChangeByHand(workspace, history, step, [&](spectra::FieldStandardResult& r) {
    r.windows[window].hand = choice;
  });
  if (!outcome.done()) return outcome;
  const spectra::FieldStandardResult& r = *workspace.fieldStandardResult;
  return Outcome::Done("Window " + std::to_string(window + 1) + (reject ? " rejected" : " restored") +
                       " by hand: " + std::to_string(r.usedWindows()) + " of " + std::to_string(r.windows.size()) +
                       " windows kept, f0 " + spectra::DisplayNumber(r.f0.median()) + " Hz");
}

}  // namespace corvath::app
