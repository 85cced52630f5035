#include "app/surveysection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/csvtext.h"
#include "numerics/numbertext.h"

namespace corvath::app {

namespace {

constexpr double kEarthRadiusM = 6371000.0;

struct Plane {
  double lon0 = 0.0, lat0 = 0.0;
  double east(double lon) const { return kEarthRadiusM * std::cos(lat0 * std::numbers::pi / 180.0) * (lon - lon0) * std::numbers::pi / 180.0; }
  double north(double lat) const { return kEarthRadiusM * (lat - lat0) * std::numbers::pi / 180.0; }
};

std::string cell(const std::optional<double>& v) {
  return v && std::isfinite(*v) ? numerics::NumberToShortestText(*v) : std::string();
}

}  // namespace

Result<std::vector<SectionStation>> ProjectSection(const std::vector<SectionInput>& stations,
                                                   const std::optional<SectionLine>& line) {
  std::vector<const SectionInput*> placed;
  for (const SectionInput& s : stations)
    if (std::isfinite(s.longitude) && std::isfinite(s.latitude)) placed.push_back(&s);
  if (placed.size() < 2)
    return Outcome::Failed("a section needs two or more stations with coordinates; the survey has " +
                           std::to_string(placed.size()));
  Plane plane;
  for (const SectionInput* s : placed) {
    plane.lon0 += s->longitude / static_cast<double>(placed.size());
    plane.lat0 += s->latitude / static_cast<double>(placed.size());
  }
  double ox = 0.0, oy = 0.0, dx = 0.0, dy = 0.0;
  if (line) {
    ox = plane.east(line->longitude1), oy = plane.north(line->latitude1);
    dx = plane.east(line->longitude2) - ox, dy = plane.north(line->latitude2) - oy;
    const double length = std::hypot(dx, dy);
    if (!(length > 1e-6) || !std::isfinite(length)) return Outcome::Failed("the section line has length zero");
    dx /= length, dy /= length;
  } else {
    // The direction of most spread: the leading eigenvector of the positions' covariance.
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const SectionInput* s : placed) {
      const double x = plane.east(s->longitude), y = plane.north(s->latitude);
      sxx += x * x, syy += y * y, sxy += x * y;
    }
    if (!(sxx + syy > 1e-6)) return Outcome::Failed("the stations all stand at one point: no line fits them");
    const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    dx = std::cos(angle), dy = std::sin(angle);
  }
  std::vector<SectionStation> section;
  for (const SectionInput* s : placed) {
    const double x = plane.east(s->longitude) - ox, y = plane.north(s->latitude) - oy;
    section.push_back({s->summary.station, x * dx + y * dy, dx * y - dy * x, s->summary});
  }
  std::sort(section.begin(), section.end(),
            [](const SectionStation& a, const SectionStation& b) { return a.distanceM < b.distanceM; });
  if (!line) {
    // The fitted line starts at its first station.
    const double start = section.front().distanceM;
    for (SectionStation& s : section) s.distanceM -= start;
  }
  return section;
}

std::string SectionCsv(const std::vector<SectionStation>& section) {
  std::string text = CsvLine({"station", "distance_m", "offset_m", "f0_hz", "depth_m", "depth_p16_m", "depth_p84_m",
                              "depth_method"});
  for (const SectionStation& s : section)
    text += CsvLine({s.station, cell(s.distanceM), cell(s.offsetM), cell(s.summary.done() ? s.summary.f0Hz : std::nullopt),
                     cell(s.summary.depthM), cell(s.summary.depthP16M), cell(s.summary.depthP84M),
                     s.summary.depthMethod});
  return text;
}

}  // namespace corvath::app
