#include "app/depthcalibrationfile.h"

#include <cmath>
#include <string_view>

#include "app/inputfile.h"
#include "numerics/numbertext.h"

namespace corvath::app {

namespace {

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  auto parting = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r'; };
  while (at < line.size()) {
    while (at < line.size() && parting(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !parting(line[at])) ++at;
    if (at > start) fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

bool isWord(std::string_view field) {
  return !field.empty() && ((field[0] >= 'a' && field[0] <= 'z') || (field[0] >= 'A' && field[0] <= 'Z'));
}

std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "..." : "") + "\"";
}

}  // namespace

Result<std::vector<std::pair<double, double>>> ParseDepthCalibration(const std::string& text, const std::string& path) {
  std::vector<std::pair<double, double>> pairs;
  std::size_t lineNumber = 0, start = 0;
  bool firstRow = true;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    ++lineNumber;
    start = end + 1;
    const std::vector<std::string_view> fields = fieldsOf(line);
    if (fields.empty() || fields[0][0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    const bool heading = firstRow && fields.size() == 2 && isWord(fields[0]) && isWord(fields[1]);
    firstRow = false;
    if (!heading) {
      const std::string where = path + " line " + std::to_string(lineNumber) + ": ";
      if (fields.size() != 2)
        return Outcome::Failed(where + "a row holds two numbers, f0 in Hz and depth in m; " + quoted(line) +
                               " holds " + std::to_string(fields.size()));
      double f = 0.0, h = 0.0;
      if (!numerics::ParseDecimal(fields[0], f) || !numerics::ParseDecimal(fields[1], h))
        return Outcome::Failed(where + quoted(line) + " is not two numbers");
      if (!(f > 0.0) || !std::isfinite(f)) return Outcome::Failed(where + "f0 must be positive: " + quoted(fields[0]));
      if (!(h > 0.0) || !std::isfinite(h)) return Outcome::Failed(where + "the depth must be positive: " + quoted(fields[1]));
      pairs.emplace_back(f, h);
    }
    if (end == text.size()) break;
  }
  if (pairs.size() < 3)
    return Outcome::Failed(path + ": a depth calibration needs at least three (f0, depth) pairs; it has " +
                           std::to_string(pairs.size()));
  return pairs;
}

Result<spectra::DepthFit> ReadDepthCalibration(const std::string& path) {
  const Result<std::string> text = ReadSmallTextFile(path);
  if (!text.done()) return text.outcome;
  const Result<std::vector<std::pair<double, double>>> pairs = ParseDepthCalibration(*text, path);
  if (!pairs.done()) return pairs.outcome;
  numerics::Result<spectra::DepthFit> fit = spectra::FitDepthLaw(*pairs);
  if (!fit.done()) return Outcome::Failed(path + ": " + fit.message());
  return *fit;
}

}  // namespace corvath::app
