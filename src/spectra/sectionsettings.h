#pragma once
// A survey's section asked for by its settings: along the line that fits the stations
// best, or along a line given by its two ends.
#include <optional>

namespace corvath::spectra {

struct SectionSettings {
  //! The line's ends in degrees; all four none: the best-fit line.
  std::optional<double> fromLongitude, fromLatitude, toLongitude, toLatitude;
  bool operator==(const SectionSettings&) const = default;

  //! True when the line is given (its four ends).
  bool hasLine() const { return fromLongitude && fromLatitude && toLongitude && toLatitude; }
};

}  // namespace corvath::spectra
