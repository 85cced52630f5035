// The time axis of the time series: a SEG-2 delay shifts its labels, a record that
// gives its start can show UTC, and a hand window drawn on a shifted axis lands on
// the samples under the pointer; the record's own seconds never change.
#include <QtTest>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <qcustomplot.h>
#include "ui/mainwindow.h"

using corvath::ui::MainWindow;

namespace {

const QString kData = CORVATH_SHARED_DATA;

// Opens files through the open dialog ("All files", detected by content); the
// "Channels" dialog is accepted as it stands (traces 1, 2, 3).
void Open(MainWindow& window, const QString& path) {
  window.setDialogRunner([&window, path](QDialog& dialog) {
    if (&dialog == &window.recordFileDialog()) {
      window.recordFileDialog().selectNameFilter("All files (*)");
      window.recordFileDialog().selectFile(path);
    }
    return int(QDialog::Accepted);
  });
  window.loadRecordFile();
}

// The coordinate of the tick labelled `label`, or NaN.
double TickAt(QCustomPlot* chart, const QString& label) {
  chart->replot();
  const QVector<double> ticks = chart->xAxis->tickVector();
  const QVector<QString> labels = chart->xAxis->tickVectorLabels();
  for (int i = 0; i < ticks.size() && i < labels.size(); ++i)
    if (labels[i] == label) return ticks[i];
  return std::nan("");
}

QString Labels(QCustomPlot* chart) { return QStringList(chart->xAxis->tickVectorLabels().toList()).join(" | "); }

}  // namespace

class TimeAxisTest : public QObject {
  Q_OBJECT
private slots:
  void theDelayShiftsTheLabelsAndAHandWindowLandsOnTheSamplesUnderIt() {
    MainWindow window;
    window.setMessageSink([](const QString& text, const QString&) { QFAIL(qPrintable("unexpected box: " + text)); });
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Open(window, kData + "/seg2/wghs_6.sg2");  // 1500 samples at 1 ms, DELAY -0.5
    QCOMPARE(window.workspace().record.timeOrigin(), -0.5);
    auto* chart = window.findChild<QCustomPlot*>("Chart1");
    QCOMPARE(chart->xAxis->label(), QString("t,sec"));
    QVERIFY(!window.findChild<QAction*>("utcTimeAxis")->isEnabled());  // SEG-2 gives no start
    // The axis reads from -0.5 s: its "0" stands on the record's 0.5 s.
    const double zero = TickAt(chart, "0");
    QVERIFY2(std::abs(zero - 0.5) < 1e-9, qPrintable(Labels(chart)));
    const double end = TickAt(chart, "0.75");
    QVERIFY2(std::abs(end - 1.25) < 1e-9, qPrintable(Labels(chart)));

    // A window drawn from the "0" tick to the "0.75" tick holds the record's 0.5 to 1.25 s.
    window.findChild<QAction*>("SpeedButton2")->trigger();
    const int y = chart->axisRect()->center().y();
    const QPoint from(qRound(chart->xAxis->coordToPixel(zero)), y), to(qRound(chart->xAxis->coordToPixel(end)), y);
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(chart, (from + to) / 2);
    QTest::mouseMove(chart, to);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, to);
    const auto& windows = window.workspace().windows.windows;
    QCOMPARE(windows.size(), std::size_t{1});
    const double pixel = chart->xAxis->range().size() / chart->axisRect()->width();
    QVERIFY2(std::abs(windows[0].start - 0.5) <= pixel && std::abs(windows[0].end - 1.25) <= pixel,
             qPrintable(QString("%1 to %2").arg(windows[0].start).arg(windows[0].end)));

    // The pointer's read-out follows the axis.
    auto* readout = window.findChild<QLabel*>("cursorReadout");
    QTest::mouseMove(chart, QPoint(qRound(chart->xAxis->coordToPixel(0.5)), y));
    QVERIFY2(readout->text().startsWith("t = ") && std::abs(readout->text().section(' ', 2, 2).toDouble()) <= 2 * pixel,
             qPrintable(readout->text()));
  }

  void aRecordWithItsStartOffersUtcAndTheNextRecordWithoutOneFallsBackToSeconds() {
    QTemporaryDir dir;
    const QString store = dir.filePath("settings.ini");
    {
      MainWindow window;
      window.setMessageSink([](const QString& text, const QString&) { QFAIL(qPrintable("unexpected box: " + text)); });
      window.useSettings(std::make_unique<QSettings>(store, QSettings::IniFormat));
      window.resize(1000, 700);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      auto* utc = window.findChild<QAction*>("utcTimeAxis");
      auto* chart = window.findChild<QCustomPlot*>("Chart2");
      QVERIFY(!utc->isEnabled());

      Open(window, kData + "/mseed/UT.STN11.A2_C50.miniseed");  // 2017-05-04 05:30:00 UTC, 30 min
      QVERIFY(utc->isEnabled());
      QVERIFY(!utc->isChecked());
      QCOMPARE(chart->xAxis->label(), QString("t,sec"));
      QVERIFY2(std::abs(TickAt(chart, "500") - 500) < 1e-9, qPrintable(Labels(chart)));  // no origin: seconds as before

      utc->trigger();
      QCOMPARE(chart->xAxis->label(), QString("t, UTC"));
      // Every tick reads the UTC time of its record second.
      chart->replot();
      const QVector<double> ticks = chart->xAxis->tickVector();
      const QVector<QString> labels = chart->xAxis->tickVectorLabels();
      QVERIFY2(ticks.size() >= 3 && labels.size() == ticks.size(), qPrintable(Labels(chart)));
      const QDateTime start(QDate(2017, 5, 4), QTime(5, 30), QTimeZone::utc());
      for (int i = 0; i < ticks.size(); ++i)
        QCOMPARE(labels[i], start.addMSecs(qRound64(ticks[i] * 1000)).toString("hh:mm:ss\nyyyy-MM-dd"));
      auto* readout = window.findChild<QLabel*>("cursorReadout");
      QTest::mouseMove(chart, QPoint(qRound(chart->xAxis->coordToPixel(600)), chart->axisRect()->center().y()));
      QVERIFY2(readout->text().startsWith("t = 2017-05-04 05:40:0") || readout->text().startsWith("t = 2017-05-04 05:39:5"),
               qPrintable(readout->text()));
      QVERIFY2(readout->text().contains(" UTC   A = "), qPrintable(readout->text()));
      // Everything computed stays in the record's seconds.
      QCOMPARE(window.workspace().record.sample(corvath::import::Component::Z, 60000).time, 600.0);

      // A record without a start: seconds, from its own origin; nothing of the last one stays.
      Open(window, kData + "/seg2/wghs_6.sg2");
      QVERIFY(!utc->isEnabled());
      QVERIFY(!utc->isChecked());
      QCOMPARE(chart->xAxis->label(), QString("t,sec"));
      QVERIFY2(std::abs(TickAt(chart, "0") - 0.5) < 1e-9, qPrintable(Labels(chart)));

      // The choice stays for the next record that gives its start.
      Open(window, kData + "/mseed/UT.STN11.A2_C50.miniseed");
      QVERIFY(utc->isChecked());
      QCOMPARE(chart->xAxis->label(), QString("t, UTC"));
      window.close();  // the settings are written when the window closes
    }
    // And for the next run, through the window's settings.
    MainWindow next;
    next.useSettings(std::make_unique<QSettings>(store, QSettings::IniFormat));
    next.setMessageSink([](const QString& text, const QString&) { QFAIL(qPrintable("unexpected box: " + text)); });
    Open(next, kData + "/mseed/UT.STN11.A2_C50.miniseed");
    QVERIFY(next.findChild<QAction*>("utcTimeAxis")->isChecked());
    QCOMPARE(next.findChild<QCustomPlot*>("Chart1")->xAxis->label(), QString("t, UTC"));
  }
};

QTEST_MAIN(TimeAxisTest)
#include "test_timeaxis.moc"
