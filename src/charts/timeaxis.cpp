#include "charts/timeaxis.h"

#include <cmath>

#include <QDateTime>
#include <QTimeZone>
#include <qcustomplot.h>

#include "charts/charts.h"

namespace corvath::charts {
namespace {

// UTC date and time of record seconds + offset (seconds since 1970), ticked on
// round times and handed back as record seconds, so nothing drawn moves; fractions
// of a second once the view is shorter than a minute.
class UtcTicker : public QCPAxisTickerDateTime {
public:
  explicit UtcTicker(double offset) : offset_(offset) { setTimeZone(QTimeZone::utc()); }

  void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision, QVector<double>& ticks,
                QVector<double>* subTicks, QVector<QString>* tickLabels) override {
    const double span = range.size();
    setDateTimeFormat(span < 5 ? "hh:mm:ss.zzz\nyyyy-MM-dd" : span < 60 ? "hh:mm:ss.z\nyyyy-MM-dd"
                                                                         : "hh:mm:ss\nyyyy-MM-dd");
    QCPAxisTickerDateTime::generate(QCPRange(range.lower + offset_, range.upper + offset_), locale, formatChar,
                                    precision, ticks, subTicks, tickLabels);
    for (double& t : ticks) t -= offset_;
    if (subTicks)
      for (double& t : *subTicks) t -= offset_;
  }

private:
  double offset_;
};

double StartSeconds(std::int64_t microseconds) { return static_cast<double>(microseconds) / 1e6; }

}  // namespace

QString TimeAxisCaption(const TimeLabels& labels) {
  return labels.showsUtc() ? QStringLiteral("t, UTC") : QStringLiteral("t,sec");
}

void SetTimeLabels(QCPAxis* axis, const TimeLabels& labels) {
  if (labels.showsUtc())
    axis->setTicker(QSharedPointer<QCPAxisTicker>(new UtcTicker(StartSeconds(*labels.utcStartMicroseconds))));
  else
    UseShiftedLinearLabels(axis, labels.originSeconds);
  axis->setLabel(TimeAxisCaption(labels));
}

QString TimeText(const TimeLabels& labels, double recordSeconds) {
  if (!std::isfinite(recordSeconds)) return QStringLiteral("-");
  if (labels.showsUtc()) {
    // Whole milliseconds from the start, added to the start kept to the microsecond.
    const qint64 ms = *labels.utcStartMicroseconds / 1000 + std::llround(recordSeconds * 1000);
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString("yyyy-MM-dd hh:mm:ss.zzz") + " UTC";
  }
  return QString::number(recordSeconds + labels.originSeconds, 'g', 4) + " s";
}

}  // namespace corvath::charts
