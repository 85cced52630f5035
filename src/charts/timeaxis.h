#pragma once
// The time axis of the time-series charts. Their coordinates are always the record's
// own seconds (time 0 at the first sample); only the labels follow what the record
// says of its time: seconds from its time origin (a SEG-2 delay shifts them), or UTC
// date and time for a record that gives its start.
#include <cstdint>
#include <optional>

#include <QString>

class QCPAxis;

namespace corvath::charts {

//! Where the record's time 0 lies for the labels.
struct TimeLabels {
  double originSeconds = 0.0;                 //!< the label of time 0 in seconds
  std::optional<std::int64_t> utcStartMicroseconds;  //!< UTC of time 0 (µs since 1970) when known
  bool utc = false;                           //!< labels in UTC (only with a start)

  //! True when the labels are UTC date and time.
  bool showsUtc() const { return utc && utcStartMicroseconds.has_value(); }
};

//! The caption of a time axis labelled so: "t,sec" or "t, UTC".
QString TimeAxisCaption(const TimeLabels& labels);
//! Puts ticks and labels on axis for record seconds shown as labels says, and its caption.
void SetTimeLabels(QCPAxis* axis, const TimeLabels& labels);
//! A record time (s) as the axis reads it: "12.5 s" (four significant digits, from the
//! origin) or "2017-05-02 12:00:03.250 UTC"; "-" for a time that is not finite.
QString TimeText(const TimeLabels& labels, double recordSeconds);

}  // namespace corvath::charts
