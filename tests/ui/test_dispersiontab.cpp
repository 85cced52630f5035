// The forward-model choice, the "Dispersion" tab and the inversion settings file in the
// window: H/Zc from the chosen model, sessions that keep the choice, the modes drawn, a
// dispersion curve refused after a good one, and the settings file read and written.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include "app/inversionsettingsfile.h"
#include "ui/controllers/dispersioncontroller.h"
#include "ui/dispersionpage.h"
#include "ui/inversionpanel.h"
#include "ui/mainwindow.h"
#include "ui/sessions.h"

using corvath::ui::MainWindow;

namespace {

void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// The diffuse-field H/V of the two-layer reference model (surface waves only) with
// +-10 % bounds, as an observed curve file.
void WriteObservedCurve(const QString& path) {
  QFile in(QString(CORVATH_SHARED_DATA) + "/surfacewaves/two_layer.dfa-surface.csv");
  QVERIFY(in.open(QIODevice::ReadOnly));
  QByteArray text = "f,Hz   H/Z  lower  upper\r\n";
  in.readLine();
  while (!in.atEnd()) {
    const QList<QByteArray> fields = in.readLine().trimmed().split(',');
    const double f = fields[0].toDouble(), hv = fields[1].toDouble();
    if (f < 0.5) continue;
    text += QByteArray::number(f, 'e', 15) + ' ' + QByteArray::number(hv, 'e', 15) + ' ' +
            QByteArray::number(hv / 1.1, 'e', 15) + ' ' + QByteArray::number(hv * 1.1, 'e', 15) + " \r\n";
  }
  Write(path, text);
}

constexpr const char* kDispersion =
    "wave\tmode\tfrequency_hz\tphase_m_s\tsigma_m_s\n"
    "rayleigh\t0\t2.5\t760\t23\nrayleigh\t0\t5\t330\t10\nrayleigh\t0\t10\t240\t7\nlove\t0\t5\t290\t9\n";

constexpr const char* kSettings = R"({"corvath_inversion_settings": 1,
  "forward": "diffuse-field",
  "layers": [
    {"thickness_m": [10, 40], "vs_m_s": [150, 350], "vp_m_s": 600, "density_kg_m3": 1850},
    {"vs_m_s": [600, 1200], "vp_m_s": 2100, "density_kg_m3": 2250}],
  "fit_band_hz": [0.8, 15], "chains": 3, "seed": 5, "dispersion": "site.disp"})";

class DispersionTabTest : public QObject {
  Q_OBJECT
private slots:
  void hzcComesFromTheChosenForwardModelAndSessionsKeepIt() {
    QTemporaryDir dir;
    WriteObservedCurve(dir.filePath("observed.hv"));
    Write(dir.filePath("site.disp"), kDispersion);
    Write(dir.filePath("settings.json"), kSettings);
    MainWindow window;
    QVERIFY(window.openInversionSettingsFrom(dir.filePath("settings.json")).done());
    QVERIFY(window.openObservedCurveFrom(dir.filePath("observed.hv")).done());
    auto* panel = window.findChild<corvath::ui::InversionPanel*>();
    QCOMPARE(panel->forwardModel->currentIndex(), 1);  // the file's forward model
    QCOMPARE(panel->chains->value(), 3);
    QCOMPARE(panel->minFrequency->text(), QString("0.8"));
    QCOMPARE(window.workspace().model.layerCount(), 2);

    panel->forwardModel->setCurrentIndex(0);
    window.calculateTheoreticalCurve();
    QTRY_VERIFY(!window.workspace().theoreticalCurve.empty());
    const auto transfer = window.workspace().theoreticalCurve;
    panel->forwardModel->setCurrentIndex(1);
    panel->surfaceWavesOnly->setChecked(true);
    panel->rayleighModes->setValue(6);
    window.calculateTheoreticalCurve();  // on the worker
    QTRY_VERIFY(window.workspace().theoreticalCurve != transfer);
    const auto diffuse = window.workspace().theoreticalCurve;
    QCOMPARE(diffuse.size(), transfer.size());
    for (const auto& point : diffuse) QVERIFY(std::isfinite(point.im) && point.im > 0);

    // The diffuse field spends no search on "Ref frq" and "K degree", which it ignores.
    QVERIFY(!panel->dispersionExponent->isEnabled() && panel->optimizeDispersion->isChecked());
    const auto request = panel->inversionRequest();
    QVERIFY(request.done());
    QVERIFY(!request->settings.OptimizeDispersionExponent && !request->settings.OptimizeReferenceFrequency);
    QCOMPARE(request->forward.diffuseField.rayleighModes, 6);

    // A session keeps the choice and draws the same curve again.
    QVERIFY(window.sessions().saveSessionTo(dir.filePath("work.json")).done());
    MainWindow again;
    auto* otherPanel = again.findChild<corvath::ui::InversionPanel*>();
    QSignalSpy opened(&again.sessions(), &corvath::ui::SessionController::opened);
    again.sessions().openSessionFrom(dir.filePath("work.json"));
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(otherPanel->forwardModel->currentIndex(), 1);
    QVERIFY(otherPanel->surfaceWavesOnly->isChecked());
    QCOMPARE(otherPanel->rayleighModes->value(), 6);
    QTRY_COMPARE(again.workspace().theoreticalCurve, diffuse);
  }

  void theTabDrawsTheModesAndKeepsAGoodCurveAfterABadOne() {
    QTemporaryDir dir;
    Write(dir.filePath("site.disp"), kDispersion);
    Write(dir.filePath("bad.disp"), "frequency_hz\tphase_m_s\n2\t300\n3\tfast\n");
    MainWindow window;
    QStringList told;
    window.setMessageSink([&told](const QString& text, const QString&) { told << text; });
    QVERIFY(window.openDispersionFrom(dir.filePath("site.disp")).done());
    corvath::ui::DispersionController& dispersion = window.dispersion();
    QTRY_VERIFY(!dispersion.running() && !dispersion.curves().lines.empty());
    QVERIFY(!dispersion.curves().ellipticity.empty());
    QCustomPlot* chart = window.dispersionPage().phaseChart;
    QVERIFY(chart->graphCount() > 2);  // modes and the observed points
    QCOMPARE(dispersion.observed()->points.size(), std::size_t(4));

    const corvath::app::Outcome refused = window.openDispersionFrom(dir.filePath("bad.disp"));
    QVERIFY(refused.failed());
    QVERIFY2(refused.message.find("line 3") != std::string::npos, refused.message.c_str());
    QCOMPARE(told.size(), 1);
    QCOMPARE(dispersion.observed()->points.size(), std::size_t(4));  // the good one stays
    QVERIFY(window.dispersionPage().summary->text().contains("site.disp"));
  }

  void theSettingsFileReadsBackAndAJointRunSaysWhatItLacks() {
    QTemporaryDir dir;
    Write(dir.filePath("site.disp"), kDispersion);
    Write(dir.filePath("settings.json"), kSettings);
    WriteObservedCurve(dir.filePath("observed.hv"));
    MainWindow window;
    QVERIFY(window.openInversionSettingsFrom(dir.filePath("settings.json")).done());
    QVERIFY(window.saveInversionSettingsTo(dir.filePath("saved.json")).done());
    const auto first = corvath::app::ReadInversionSettingsFile(dir.filePath("settings.json").toStdString());
    const auto saved = corvath::app::ReadInversionSettingsFile(dir.filePath("saved.json").toStdString());
    QVERIFY(saved.done());
    QCOMPARE(saved->layers, first->layers);
    QCOMPARE(saved->forward, first->forward);
    QCOMPARE(saved->chains, 3);
    QCOMPARE(saved->seed, first->seed);
    QCOMPARE(saved->fitMinHz, 0.8);
    QCOMPARE(QString::fromStdString(corvath::app::DispersionPathOf(*saved, dir.filePath("saved.json").toStdString())),
             QFileInfo(dir.filePath("site.disp")).absoluteFilePath());

    // A file refused leaves the window's settings as they were.
    Write(dir.filePath("wrong.json"), R"({"corvath_inversion_settings": 1, "chains": 2, "colour": 1})");
    window.setMessageSink([](const QString&, const QString&) {});
    const corvath::app::Outcome refused = window.openInversionSettingsFrom(dir.filePath("wrong.json"));
    QVERIFY(refused.failed());
    QVERIFY2(refused.message.find("colour") != std::string::npos, refused.message.c_str());
    QCOMPARE(window.findChild<corvath::ui::InversionPanel*>()->chains->value(), 3);

    // The joint run is asked for with the curve; its phase velocities are the run's.
    QVERIFY(window.openObservedCurveFrom(dir.filePath("observed.hv")).done());
    corvath::app::InversionRequest request;
    request.settings.GlobalSearch = true;
    window.dispersion().completeRequest(request, true);
    QVERIFY(request.posterior && request.posterior->dispersion);
    QCOMPARE(request.posterior->dispersion->points.size(), std::size_t(4));
    QVERIFY(!request.posterior->phaseVelocities);
    QCOMPARE(request.seed, std::optional<std::uint64_t>(5));
    corvath::app::InversionRequest alone;
    alone.settings.GlobalSearch = true;
    window.dispersion().completeRequest(alone, false);
    QVERIFY(alone.posterior && !alone.posterior->dispersion);  // the file's sampler, H/V alone
  }
};

}  // namespace

QTEST_MAIN(DispersionTabTest)
#include "test_dispersiontab.moc"
