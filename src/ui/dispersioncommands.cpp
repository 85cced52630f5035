// The main window's "Dispersion" tab: its dialogs, its commands and what redraws it.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "app/inversionsettingsfile.h"
#include "numerics/numbertext.h"
#include "spectra/fieldstandardsummary.h"
#include "ui/controllers/backgroundwork.h"
#include "ui/controllers/dispersioncontroller.h"
#include "ui/controllers/inversioncontroller.h"
#include "ui/backgroundstatus.h"
#include "ui/dispersionpage.h"
#include "ui/filedialogs.h"
#include "ui/inversionpanel.h"
#include "ui/mainwindow.h"
#include "ui/modelfiles.h"
#include "ui/modeltableview.h"
#include "ui/pages.h"
#include "ui/windowsettings.h"

namespace corvath::ui {
namespace {

QString Shortest(double value) { return QString::fromStdString(numerics::NumberToShortestText(value)); }
QString Shown(double value) { return QString::fromStdString(spectra::DisplayNumber(value)); }

std::optional<std::string> ChosenFile(const QFileDialog& dialog) {
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return LocalPath(QFileInfo(chosen.front()).absoluteFilePath());
}

}  // namespace

void MainWindow::bindDispersion() {
  dispersionDialog_ = new QFileDialog(this, "Open dispersion curve");
  dispersionDialog_->setObjectName("openDispersionDialog");
  dispersionDialog_->setAcceptMode(QFileDialog::AcceptOpen);
  dispersionDialog_->setFileMode(QFileDialog::ExistingFile);
  dispersionDialog_->setNameFilters({"Dispersion curves (*.txt *.tsv *.dat *.csv)", "All files (*)"});
  openInversionSettingsDialog_ = MakeJsonFileDialog(this, false, "inversion settings", "Inversion settings");
  openInversionSettingsDialog_->setObjectName("openInversionSettingsDialog");
  saveInversionSettingsDialog_ = MakeJsonFileDialog(this, true, "inversion settings", "Inversion settings");
  saveInversionSettingsDialog_->setObjectName("saveInversionSettingsDialog");
  for (QFileDialog* dialog : {dispersionDialog_, openInversionSettingsDialog_, saveInversionSettingsDialog_})
    remembered_->rememberFolder(*dialog);

  connect(dispersionPage_->openDispersion, &QPushButton::clicked, this, &MainWindow::openDispersion);
  connect(dispersionPage_->openSettings, &QPushButton::clicked, this, &MainWindow::openInversionSettings);
  connect(dispersionPage_->saveSettings, &QPushButton::clicked, this, &MainWindow::saveInversionSettings);
  connect(dispersionPage_->computeModes, &QPushButton::clicked, this, &MainWindow::refreshDispersion);
  connect(dispersion_, &DispersionController::computed, this, &MainWindow::dispersionComputed);
  // The tab shows the model as it is whenever it is looked at.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    if (tabs_->currentWidget() == dispersionPage_) refreshDispersion();
  });
  // The band and the best model's name belong to the run that made them.
  connect(inversion_, &InversionController::ensembleCleared, this, [this] {
    lastEnsemble_.reset();
    dispersion_->clearBand();
  });
  connect(inversion_, &InversionController::ensembleShown, this,
          [this](const app::EnsembleSummary& ensemble, const QStringList&) { lastEnsemble_ = ensemble; });
  connect(inversion_, &InversionController::finished, this, [this] {
    if (tabs_->currentWidget() == dispersionPage_) refreshDispersion();
  });
  connect(modelFiles_, &ModelFileCommands::modelOpened, this, [this] {
    lastEnsemble_.reset();
    dispersion_->clearBand();
  });
  connect(modelView_, &ModelTableController::cellValueAccepted, this, [this] { lastEnsemble_.reset(); });
  backgroundStatus_->watch(dispersion_->work());
}

void MainWindow::refreshDispersion() {
  if (inversion_->running()) return;  // the run's model is not the table's yet
  dispersionPage_->showSummary("Computing the modes\u2026");
  dispersion_->compute(dispersionPage_->modes->value(), lastEnsemble_);
}

void MainWindow::dispersionComputed(const app::Outcome& outcome) {
  const bool best = lastEnsemble_.has_value();
  dispersionPage_->draw(dispersion_->curves(), dispersion_->observed(), dispersion_->bands(), best);
  QStringList lines;
  if (const auto& observed = dispersion_->observed())
    lines << QString("observed: %1 (%2 points)")
                 .arg(QFileInfo(QString::fromStdString(dispersion_->observedPath())).fileName())
                 .arg(observed->points.size());
  if (best) {
    lines << "modes of the best model of the last global search; band: 5-95 % of its ensemble";
    if (lastEnsemble_->joint)
      lines << QString("misfit H/V %1, dispersion %2, total %3 (best model)")
                   .arg(Shown(lastEnsemble_->bestParts.hv), Shown(lastEnsemble_->bestParts.dispersion),
                        Shown(lastEnsemble_->bestParts.total));
  } else {
    lines << "modes of the model in the table";
  }
  if (!outcome.done()) lines << QString::fromStdString(outcome.message);
  dispersionPage_->showSummary(lines.join('\n'));
  if (outcome.failed()) report("Compute modes", outcome);
}

app::Outcome MainWindow::openDispersionFrom(const QString& path) {
  const app::Outcome outcome = dispersion_->openDispersion(LocalPath(QFileInfo(path).absoluteFilePath()));
  if (outcome.failed()) {
    showFailure(outcome);  // the curve held before stays
    return outcome;
  }
  report(QString(), outcome);
  refreshDispersion();
  return outcome;
}

app::Outcome MainWindow::openInversionSettingsFrom(const QString& path) {
  const std::string file = LocalPath(QFileInfo(path).absoluteFilePath());
  const app::Outcome outcome = dispersion_->openSettings(file);
  if (outcome.failed()) {
    showFailure(outcome);  // nothing of the file is taken
    return outcome;
  }
  const app::InversionSettingsFile& settings = *dispersion_->settingsFile();
  panel_->forwardModel->setCurrentIndex(settings.forward == app::ForwardModelKind::DiffuseField ? 1 : 0);
  panel_->minFrequency->setText(Shortest(settings.fitMinHz));
  panel_->maxFrequency->setText(Shortest(settings.fitMaxHz));
  panel_->chains->setValue(settings.chains);
  panel_->globalSearch->setChecked(true);  // the file holds a global search's settings
  if (!settings.layers.empty()) {
    workspace_.model = app::StartModelOfLayers(settings.layers, workspace_.modelTables);
    {
      const QSignalBlocker quiet(panel_->layersNumber);  // the model has its layer count already
      panel_->layersNumber->setValue(workspace_.model.layerCount());
    }
    showModel();
    inversionPage_->clearEnsemble();
    lastEnsemble_.reset();
    dispersion_->clearBand();
  }
  report(QString(), app::Outcome::Done("Inversion settings " + QFileInfo(path).fileName().toStdString() + " opened"));
  if (tabs_->currentWidget() == dispersionPage_) refreshDispersion();
  return outcome;
}

app::Outcome MainWindow::saveInversionSettingsTo(const QString& path) {
  const app::Result<app::InversionRequest> request = panel_->inversionRequest();
  if (!request.done()) {
    const app::Outcome refused = app::Outcome::Failed("The inversion settings are not saved: " + request.message());
    report("Save inversion settings", refused);
    return refused;
  }
  const app::ForwardModelKind forward = request->forward.kind == inversion::ForwardModelKind::DiffuseField
                                            ? app::ForwardModelKind::DiffuseField
                                            : app::ForwardModelKind::TransferFunction;
  const app::Outcome outcome =
      dispersion_->saveSettings(LocalPath(QFileInfo(path).absoluteFilePath()), forward, request->settings.MinFrequency,
                                request->settings.MaxFrequency, request->chains);
  report("Save inversion settings", outcome.done() ? app::Outcome::Done("Inversion settings saved to " +
                                                                        QFileInfo(path).fileName().toStdString())
                                                   : outcome);
  return outcome;
}

void MainWindow::openDispersion() {
  if (runDialog_(*dispersionDialog_) != QDialog::Accepted) return;
  if (const std::optional<std::string> path = ChosenFile(*dispersionDialog_))
    openDispersionFrom(QString::fromStdString(*path));
}

void MainWindow::openInversionSettings() {
  if (inversion_->running()) return;
  if (runDialog_(*openInversionSettingsDialog_) != QDialog::Accepted) return;
  if (const std::optional<std::string> path = ChosenFile(*openInversionSettingsDialog_))
    openInversionSettingsFrom(QString::fromStdString(*path));
}

void MainWindow::saveInversionSettings() {
  if (runDialog_(*saveInversionSettingsDialog_) != QDialog::Accepted) return;
  const std::optional<std::string> path = ChosenFile(*saveInversionSettingsDialog_);
  if (!path || !ConfirmWrittenName(*saveInversionSettingsDialog_, *path, askQuestion_)) return;
  saveInversionSettingsTo(QString::fromStdString(*path));
}

}  // namespace corvath::ui
