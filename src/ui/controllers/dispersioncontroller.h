#pragma once
// The "Dispersion" tab's state: the observed dispersion curve and where it came from,
// the inversion settings file last opened (what the window has no field for: seed,
// ensemble tolerance, dispersion weight, Poisson ranges), and the computation of the
// model's modes and of an ensemble's band on a worker thread of its own.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "app/inversionrun.h"
#include "app/inversionsettingsfile.h"
#include "app/modecurves.h"
#include "app/outcome.h"
#include "app/workspace.h"
#include "inversion/dispersioncurve.h"

namespace corvath::ui {

class BackgroundWork;

class DispersionController : public QObject {
  Q_OBJECT
public:
  DispersionController(app::Workspace& workspace, QObject* parent = nullptr);

  //! Reads the dispersion curve at path; on success it replaces the one held (and its
  //! band), else the one held stays and the failure names the file.
  app::Outcome openDispersion(const std::string& path);
  const std::optional<inversion::DispersionCurve>& observed() const { return observed_; }
  const std::string& observedPath() const { return observedPath_; }

  //! Reads an inversion settings file and keeps it; its dispersion curve (when it names
  //! one) is read too. The window's fields are the caller's to set from settingsFile().
  app::Outcome openSettings(const std::string& path);
  const std::optional<app::InversionSettingsFile>& settingsFile() const { return settingsFile_; }

  //! The settings file of the window as it stands: the kept file (or the defaults) with
  //! the given forward model, fit band, chains, the model's layers and the dispersion
  //! curve held; written atomically to path.
  app::Outcome saveSettings(const std::string& path, app::ForwardModelKind forward, double fitMinHz,
                            double fitMaxHz, int chains) const;

  //! Fills the joint part of a global search's request: with a settings file or a
  //! dispersion curve to fit, the sampler with the file's Poisson ranges, seed, tolerance
  //! and weight, and the dispersion curve when fitDispersion. The phase velocities are
  //! the run's to provide.
  void completeRequest(app::InversionRequest& request, bool fitDispersion) const;

  //! Computes the modes of the workspace's model (rayleigh and love modes each) over the
  //! observed curve's frequency range, and the band of the ensemble when one is given;
  //! answers through computed(). A request while one runs replaces the waiting one.
  void compute(int modes, const std::optional<app::EnsembleSummary>& ensemble);
  bool running() const;
  //! The worker (its progress and cancel are shown by the window).
  BackgroundWork& work() { return *work_; }
  //! Stops a computation going and waits for it (closing the window).
  void stopAndWait();

  const app::ModeCurves& curves() const { return curves_; }
  const std::vector<app::ModeBand>& bands() const { return bands_; }
  //! Drops the band (a new run or model makes it stale).
  void clearBand() { bands_.clear(); }

signals:
  //! The modes (and the band) are computed, or why not.
  void computed(const corvath::app::Outcome& outcome);

private:
  struct Pending {
    int modes;
    std::optional<app::EnsembleSummary> ensemble;
  };
  void startPending();

  app::Workspace& workspace_;
  BackgroundWork* work_;
  std::optional<inversion::DispersionCurve> observed_;
  std::string observedPath_;
  std::optional<app::InversionSettingsFile> settingsFile_;
  std::optional<Pending> pending_;
  app::ModeCurves curves_;
  std::vector<app::ModeBand> bands_;
};

}  // namespace corvath::ui
