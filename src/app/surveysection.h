#pragma once
// A pseudo-2D section along a line of stations: each station projected onto the line
// that fits the stations best (or onto a line given by two points), with its distance
// along the line, its f0 and its depth with the 16-84 % band of the survey's method.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/outcome.h"
#include "app/stationsummary.h"

namespace corvath::app {

//! A line from (longitude, latitude) 1 to 2, in degrees.
struct SectionLine {
  double longitude1 = 0.0, latitude1 = 0.0, longitude2 = 0.0, latitude2 = 0.0;
};

//! A station with coordinates as the section takes it.
struct SectionInput {
  double longitude = 0.0;
  double latitude = 0.0;
  StationSummary summary;
};

//! A station on the section.
struct SectionStation {
  std::string station;
  double distanceM = 0.0;  //!< along the line from its start (the first point, or the fit's lowest station)
  double offsetM = 0.0;    //!< off the line, to its left positive
  StationSummary summary;  //!< f0, depth and its band, the method
};

//! The stations projected onto the line (a local plane about their mean position,
//! metres east and north), in increasing distance; Failed when fewer than two stations
//! have coordinates, when they all stand at one point (no line fits them) or when the
//! given line has length zero.
Result<std::vector<SectionStation>> ProjectSection(const std::vector<SectionInput>& stations,
                                                   const std::optional<SectionLine>& line);

//! section.csv: "station,distance_m,offset_m,f0_hz,depth_m,depth_p16_m,depth_p84_m,depth_method",
//! empty cells for what a station does not have.
std::string SectionCsv(const std::vector<SectionStation>& section);

//! Draws the section to path + ".png" and path + ".svg": empty on success, else why.
using SectionFigureWriter = std::function<std::string(const std::vector<SectionStation>& section, const std::string& path)>;

//! What the merge draws a section with: the line (none: the best fit) and the figure.
struct SurveySectionOptions {
  std::optional<SectionLine> line;
  SectionFigureWriter figure;  //!< unset: section.csv only
};

}  // namespace corvath::app
