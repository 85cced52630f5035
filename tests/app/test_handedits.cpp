// Changes by hand to the field-standard result: f0 picked on the mean curve, windows
// rejected and restored, each an undoable step that computes the statistics again;
// the pick in the ".hv" file and both in a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/fieldstandardhv.h"
#include "app/handedits.h"
#include "app/history.h"
#include "app/session.h"
#include "spectra/fieldstandardreport.h"
#include "spectra/hvfile.h"
#include "spectra/ratiotable.h"
#include "support/records.h"
#include "support/spectrasettings.h"

namespace {

using namespace corvath;
using app::Outcome;
using app::Workspace;
using app::WorkspaceHistory;
using spectra::FieldStandardResult;
using spectra::HandChoice;
using spectra::WindowFate;

// X rings at 2 Hz and Y at 8 Hz: the combined horizontal has a peak at each.
Workspace TwoPeaks(bool staLta = false) {
  Workspace workspace;
  app::LoadRecord(workspace, corvath::testing::NoiseWithResonances(600, 2.0, 8.0, {95.0, 410.0}));
  spectra::FieldStandardSettings settings = corvath::testing::CoarseFieldStandardSettings(30);
  if (staLta) settings.staLta = spectra::StaLtaSettings{};
  EXPECT_TRUE(app::CalculateFieldStandardHv(workspace, settings).done());
  return workspace;
}

std::size_t GridIndex(const FieldStandardResult& r, double f) {
  return static_cast<std::size_t>(
      std::find(r.frequenciesHz.begin(), r.frequenciesHz.end(), f) - r.frequenciesHz.begin());
}

std::string HvText(const FieldStandardResult& r) {
  std::ostringstream out;
  spectra::WriteHvFile(out, r);
  return out.str();
}

TEST(HandEdits, PeakNearAClickClimbsToTheLocalMaximum) {
  FieldStandardResult r;
  r.frequenciesHz = {1, 2, 3, 4, 5, 6, 7, 8};
  r.mean = {1, 3, 2, 1, 2, 5, 4, 1};
  struct Case {
    double click, peak;
  } cases[] = {{1.0, 2.0}, {2.2, 2.0}, {3.0, 2.0}, {4.6, 6.0}, {6.0, 6.0}, {7.9, 6.0}, {0.1, 2.0}, {100.0, 6.0}};
  for (const Case& c : cases) EXPECT_EQ(spectra::MeanCurvePeakNear(r, c.click), c.peak) << c.click;
  EXPECT_EQ(spectra::MeanCurvePeakNear(FieldStandardResult{}, 3.0), 0.0);
}

TEST(HandEdits, APickIsTheOtherPeakSaidByHandUndoneAndWrittenToTheHvFile) {
  Workspace workspace = TwoPeaks();
  WorkspaceHistory history;
  const FieldStandardResult automatic = *workspace.fieldStandardResult;
  ASSERT_FALSE(automatic.pickedF0Hz);
  const double other = automatic.curvePeakHz < 4.0 ? 8.0 : 2.0;

  const Outcome picked = app::PickF0ByHand(workspace, other * 0.9, history);
  ASSERT_TRUE(picked.done()) << picked.message;
  EXPECT_NE(picked.message.find("picked by hand"), std::string::npos) << picked.message;
  const FieldStandardResult& r = *workspace.fieldStandardResult;
  ASSERT_TRUE(r.pickedF0Hz);
  EXPECT_EQ(r.curvePeakHz, *r.pickedF0Hz);
  EXPECT_LT(std::abs(std::log(r.curvePeakHz / other)), 0.15) << r.curvePeakHz;
  const std::size_t g = GridIndex(r, r.curvePeakHz);
  ASSERT_LT(g, r.mean.size());
  EXPECT_EQ(r.curvePeakAmplitude, r.mean[g]);
  EXPECT_GE(r.mean[g], r.mean[g - 1]);
  EXPECT_GE(r.mean[g], r.mean[g + 1]);
  // The windows and their statistics stay; the criteria are judged at the pick.
  EXPECT_EQ(r.mean, automatic.mean);
  EXPECT_EQ(r.f0.median(), automatic.f0.median());
  EXPECT_EQ(r.sesame.checks.size(), automatic.sesame.checks.size());

  bool said = false;
  for (const spectra::ReportLine& line : spectra::FieldStandardReport(r))
    said = said || (line.key == "curve_f0_pick" && line.value == "picked by hand");
  EXPECT_TRUE(said);

  // One more line in the ".hv" file, every other line as without the pick, and the
  // curve reads back as before.
  const std::string with = HvText(r), without = HvText(automatic);
  std::istringstream a(with), b(without);
  std::vector<std::string> linesWith, linesWithout;
  for (std::string line; std::getline(a, line);)
    if (line.rfind("# f0 picked by hand\t", 0) != 0) linesWith.push_back(line);
  for (std::string line; std::getline(b, line);) linesWithout.push_back(line);
  EXPECT_EQ(std::count(with.begin(), with.end(), '\n'), std::count(without.begin(), without.end(), '\n') + 1);
  EXPECT_NE(with.find("# f0 picked by hand\t" + spectra::ShortestNumber(r.curvePeakHz) + "\n"), std::string::npos);
  ASSERT_EQ(linesWith.size(), linesWithout.size());
  for (std::size_t i = 0; i < linesWith.size(); ++i) {
    if (linesWith[i].rfind("# f0 from average", 0) == 0 || linesWith[i].rfind("# Peak amplitude", 0) == 0) continue;
    EXPECT_EQ(linesWith[i], linesWithout[i]);
  }
  std::istringstream hv(with);
  const spectra::RatioTableReading read = spectra::ReadRatioTable(hv);
  ASSERT_TRUE(read.result) << read.reason;
  EXPECT_EQ(read.result->ratio.points.size(), r.frequenciesHz.size());

  EXPECT_TRUE(app::PickF0ByHand(workspace, r.curvePeakHz, history).unchanged());  // already there
  const auto undone = history.undo(workspace);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->name, "Pick f0");
  EXPECT_EQ(undone->parts, (app::HistoryParts{.hand = true}));
  EXPECT_FALSE(workspace.fieldStandardResult->pickedF0Hz);
  EXPECT_EQ(workspace.fieldStandardResult->curvePeakHz, automatic.curvePeakHz);
  ASSERT_TRUE(history.redo(workspace));
  EXPECT_EQ(workspace.fieldStandardResult->curvePeakHz, *r.pickedF0Hz);
}

TEST(HandEdits, RejectingAndRestoringWindowsRecomputesTheStatisticsAsOneStepEach) {
  Workspace workspace = TwoPeaks(/*staLta=*/true);
  WorkspaceHistory history;
  const FieldStandardResult before = *workspace.fieldStandardResult;
  const auto staLta = std::find_if(before.windows.begin(), before.windows.end(),
                                   [](const auto& w) { return w.fate == WindowFate::StaLta; });
  ASSERT_NE(staLta, before.windows.end()) << "the bursts should trip the anti-trigger";
  const std::size_t dropped = static_cast<std::size_t>(staLta - before.windows.begin());
  const auto keptAt = std::find_if(before.windows.begin(), before.windows.end(), [](const auto& w) { return !w.rejected; });
  const std::size_t kept = static_cast<std::size_t>(keptAt - before.windows.begin());

  // A kept window rejected by hand: out of the statistics, with its fate.
  ASSERT_TRUE(app::ToggleWindowByHand(workspace, kept, history).done());
  const FieldStandardResult& r = *workspace.fieldStandardResult;
  EXPECT_EQ(r.windows[kept].fate, WindowFate::Hand);
  EXPECT_TRUE(r.windows[kept].rejected);
  EXPECT_STREQ(spectra::WindowFateWord(r.windows[kept].fate), "by-hand");
  EXPECT_EQ(r.usedWindows(), before.usedWindows() - 1);
  EXPECT_NE(r.mean, before.mean);
  EXPECT_EQ(history.undoName(), "Reject window " + std::to_string(kept + 1));

  // A window the anti-trigger dropped, kept by hand.
  ASSERT_TRUE(app::ToggleWindowByHand(workspace, dropped, history).done());
  EXPECT_EQ(workspace.fieldStandardResult->windows[dropped].hand, HandChoice::Kept);
  EXPECT_EQ(workspace.fieldStandardResult->windows[dropped].fate, WindowFate::Kept);
  EXPECT_EQ(workspace.fieldStandardResult->usedWindows(), before.usedWindows());

  // Restoring the hand-rejected window gives it back to the automatic choice.
  ASSERT_TRUE(app::ToggleWindowByHand(workspace, kept, history).done());
  EXPECT_EQ(workspace.fieldStandardResult->windows[kept].hand, HandChoice::None);
  EXPECT_EQ(workspace.fieldStandardResult->windows[kept].fate, WindowFate::Kept);

  // Undoing every step gives back the statistics bit for bit.
  while (history.canUndo()) history.undo(workspace);
  EXPECT_EQ(workspace.fieldStandardResult->mean, before.mean);
  EXPECT_EQ(workspace.fieldStandardResult->f0.meanLn, before.f0.meanLn);
  EXPECT_EQ(workspace.fieldStandardResult->usedWindows(), before.usedWindows());

  // No window may be left out of them all. A rejection recomputes the outlier rejection,
  // which may take back a window rejected before: reject the first kept window until
  // the program refuses.
  Outcome last = Outcome::Done();
  std::size_t steps = 0;
  for (std::size_t tries = 0; last.done() && tries < 2 * before.windows.size(); ++tries) {
    std::size_t w = 0;
    while (workspace.fieldStandardResult->windows[w].rejected) ++w;
    last = app::ToggleWindowByHand(workspace, w, history);
    if (last.done()) ++steps;
  }
  EXPECT_TRUE(last.failed());
  EXPECT_NE(last.message.find("no window would be left"), std::string::npos) << last.message;
  EXPECT_EQ(workspace.fieldStandardResult->usedWindows(), 1u);
  EXPECT_EQ(history.undoCount(), steps);
  EXPECT_TRUE(app::ToggleWindowByHand(workspace, before.windows.size(), history).unchanged());
}

TEST(HandEdits, ASessionKeepsThePickAndTheWindowsAndMakesThemAgain) {
  Workspace workspace = TwoPeaks(/*staLta=*/true);
  WorkspaceHistory history;
  ASSERT_TRUE(app::PickF0ByHand(workspace, 8.0, history).done());
  ASSERT_TRUE(app::ToggleWindowByHand(workspace, 0, history).done());
  const FieldStandardResult edited = *workspace.fieldStandardResult;

  app::Session session;
  session.computed.fieldStandard = edited.settings;
  session.computed.byHand = app::HandEditsOf(edited);
  const app::Result<app::Session> read = app::ReadSession(app::SessionJson(session), "s.json");
  ASSERT_TRUE(read.done()) << read.outcome.message;
  EXPECT_EQ(read->computed.byHand, session.computed.byHand);

  // The same computation repeated takes the changes again.
  Workspace again = TwoPeaks(/*staLta=*/true);
  ASSERT_TRUE(app::ApplyHandEdits(again, read->computed.byHand).done());
  EXPECT_EQ(again.fieldStandardResult->curvePeakHz, edited.curvePeakHz);
  EXPECT_EQ(again.fieldStandardResult->mean, edited.mean);
  EXPECT_EQ(again.fieldStandardResult->windows[0].fate, WindowFate::Hand);

  // Sessions without the key open as before; a bad value is refused by its key.
  app::Session plain;
  plain.computed.fieldStandard = edited.settings;
  const app::Result<app::Session> old = app::ReadSession(app::SessionJson(plain), "s.json");
  ASSERT_TRUE(old.done());
  EXPECT_TRUE(old->computed.byHand.empty());
  std::string bad = app::SessionJson(session);
  const std::size_t at = bad.find("\"pickedF0Hz\"");
  ASSERT_NE(at, std::string::npos);
  bad.replace(bad.find(':', at) + 1, bad.find_first_of(",\n}", bad.find(':', at)) - bad.find(':', at) - 1, " -1");
  const app::Result<app::Session> refused = app::ReadSession(bad, "s.json");
  ASSERT_FALSE(refused.done());
  EXPECT_NE(refused.outcome.message.find("computed.fieldStandardByHand.pickedF0Hz"), std::string::npos)
      << refused.outcome.message;
  // Changes that fit no window of the result are refused and change nothing.
  app::HandEdits stray;
  stray.rejected = {12345.0};
  EXPECT_TRUE(app::ApplyHandEdits(again, stray).failed());
  EXPECT_EQ(again.fieldStandardResult->mean, edited.mean);
}

}  // namespace
