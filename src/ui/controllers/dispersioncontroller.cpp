#include "ui/controllers/dispersioncontroller.h"

#include "app/dispersionfile.h"
#include "inversion/theoreticalcurve.h"
#include "ui/controllers/backgroundwork.h"

namespace corvath::ui {
namespace {

// Enough points for smooth curves, few enough for a quick answer.
constexpr int kModeFrequencies = 120;
constexpr int kBandFrequencies = 30;
// The band is drawn from this many of the ensemble's models at most.
constexpr std::size_t kBandModels = 60;

}  // namespace

DispersionController::DispersionController(app::Workspace& workspace, QObject* parent)
    : QObject(parent), workspace_(workspace), work_(new BackgroundWork(this)) {}

bool DispersionController::running() const { return work_->running(); }

void DispersionController::stopAndWait() {
  pending_.reset();
  work_->cancelAndWait();
}

app::Outcome DispersionController::openDispersion(const std::string& path) {
  app::Result<inversion::DispersionCurve> read = app::ReadDispersionFile(path);
  if (!read.done()) return read.outcome;
  observed_ = std::move(*read);
  observedPath_ = path;
  bands_.clear();
  return app::Outcome::Done("dispersion curve: " + std::to_string(observed_->points.size()) + " points");
}

app::Outcome DispersionController::openSettings(const std::string& path) {
  app::Result<app::InversionSettingsFile> read = app::ReadInversionSettingsFile(path);
  if (!read.done()) return read.outcome;
  if (!read->dispersion.empty()) {
    // The curve it names must read too, or nothing of the file is taken.
    const std::string curvePath = app::DispersionPathOf(*read, path);
    app::Result<inversion::DispersionCurve> curve = app::ReadDispersionFile(curvePath);
    if (!curve.done()) return curve.outcome;
    observed_ = std::move(*curve);
    observedPath_ = curvePath;
    bands_.clear();
  }
  settingsFile_ = std::move(*read);
  return app::Outcome::Done();
}

app::Outcome DispersionController::saveSettings(const std::string& path, app::ForwardModelKind forward,
                                                double fitMinHz, double fitMaxHz, int chains) const {
  app::InversionSettingsFile file = settingsFile_.value_or(app::InversionSettingsFile{});
  file.forward = forward;
  file.fitMinHz = fitMinHz;
  file.fitMaxHz = fitMaxHz;
  file.chains = chains;
  file.layers = app::LayersOfModel(workspace_.model, workspace_.modelTables);
  file.dispersion = observedPath_;  // absolute: it is found from wherever the file is read
  return app::SaveInversionSettingsFile(path, file);
}

void DispersionController::completeRequest(app::InversionRequest& request, bool fitDispersion) const {
  const bool joint = fitDispersion && observed_;
  if (!request.settings.GlobalSearch || (!settingsFile_ && !joint)) return;
  app::PosteriorRequest posterior;
  posterior.sampler.workers = request.workers;
  if (settingsFile_) {
    posterior.sampler.poissonRanges = app::PoissonRanges(settingsFile_->layers);
    posterior.dispersionWeight = settingsFile_->dispersionWeight;
    request.seed = settingsFile_->seed;
    request.ensembleTolerance = settingsFile_->ensembleTolerance;
  }
  if (joint) posterior.dispersion = observed_;
  request.posterior = std::move(posterior);
}

void DispersionController::compute(int modes, const std::optional<app::EnsembleSummary>& ensemble) {
  pending_ = Pending{modes, ensemble};
  if (!work_->running()) startPending();
}

void DispersionController::startPending() {
  if (!pending_) return;
  const Pending request = std::move(*pending_);
  pending_.reset();
  std::vector<double> ratioFrequencies;
  if (workspace_.spectraResult) ratioFrequencies = inversion::RatioFrequencies(workspace_.spectraResult->ratio);
  const auto [low, high] = app::DispersionFrequencyRange(observed_, ratioFrequencies);
  // The copies the worker reads: the window may change the workspace meanwhile.
  struct Job {
    inversion::amodel model;
    std::optional<inversion::DispersionCurve> observed;
    std::optional<app::EnsembleSummary> ensemble;
    std::vector<double> frequencies, bandFrequencies;
    app::ModeCurveSettings settings;
    app::ModeCurves curves;
    std::vector<app::ModeBand> bands;
  };
  auto job = std::make_shared<Job>();
  job->model = workspace_.model;
  job->observed = observed_;
  job->ensemble = request.ensemble;
  job->frequencies = app::LogSpacedFrequencies(low, high, kModeFrequencies);
  job->bandFrequencies = app::LogSpacedFrequencies(low, high, kBandFrequencies);
  job->settings = {request.modes, request.modes, 0};
  work_->start(
      "Computing the modes",
      [job](const numerics::ProgressHook& hook) {
        app::Result<app::ModeCurves> curves = app::ModeCurvesOf(job->model, job->frequencies, job->settings);
        if (!curves.done()) return curves.outcome;
        job->curves = std::move(*curves);
        if (!job->ensemble || !job->observed || job->ensemble->models.empty()) return app::Outcome::Done();
        if (hook && !hook(0.5)) return app::Outcome::Unchanged("stopped");
        app::Result<std::vector<app::ModeBand>> bands = app::EnsembleModeBands(
            job->ensemble->models, job->model, *job->observed, job->bandFrequencies, kBandModels,
            [&hook] { return !hook || hook(0.5); });
        if (bands.done())
          job->bands = std::move(*bands);
        else if (bands.outcome.failed())
          return app::Outcome::Done("no ensemble band: " + bands.outcome.message);
        return app::Outcome::Done();
      },
      [this, job](const app::Outcome& outcome) {
        if (outcome.done()) {
          curves_ = std::move(job->curves);
          bands_ = std::move(job->bands);
        } else if (!outcome.unchanged()) {
          curves_ = {};  // no curves of an earlier model stay as if they were this one's
          bands_.clear();
        }
        if (pending_) return startPending();  // a newer request supersedes this answer
        emit computed(outcome);
      });
}

}  // namespace corvath::ui
