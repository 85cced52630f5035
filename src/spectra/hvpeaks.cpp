#include "spectra/hvpeaks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "spectra/fieldstandard.h"
#include "spectra/fieldstandardreport.h"

namespace corvath::spectra {

namespace {

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
  double m = values[mid];
  if (values.size() % 2 == 0) m = 0.5 * (m + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid)));
  return m;
}

// The bins 3 to 20 away from k on both sides, as far as the spectrum goes.
constexpr std::size_t kNearBins = 3, kFarBins = 20;

struct ComponentLine {
  std::size_t bin;
  double prominence;
  int widthBins;
};

std::vector<ComponentLine> componentLines(std::span<const double> m, std::size_t first, std::size_t last) {
  std::vector<ComponentLine> lines;
  std::vector<double> around;
  for (std::size_t k = std::max<std::size_t>(first, 1); k <= last && k + 1 < m.size(); ++k) {
    if (!(m[k] > m[k - 1] && m[k] >= m[k + 1] && m[k] > 0.0)) continue;
    around.clear();
    for (std::size_t d = kNearBins; d <= kFarBins; ++d) {
      if (k >= d) around.push_back(m[k - d]);
      if (k + d < m.size()) around.push_back(m[k + d]);
    }
    if (around.size() < kFarBins) continue;
    const double level = median(around);
    if (!(level > 0.0) || m[k] < kLineMinProminence * level) continue;
    int width = 1;
    for (std::size_t j = k; j > 0 && m[j - 1] >= 0.5 * m[k]; --j) ++width;
    for (std::size_t j = k; j + 1 < m.size() && m[j + 1] >= 0.5 * m[k]; ++j) ++width;
    if (width > kLineMaxWidthBins) continue;
    lines.push_back({k, m[k] / level, width});
  }
  return lines;
}

// The line of lines nearest bin, within one bin; none when there is none.
const ComponentLine* near(const std::vector<ComponentLine>& lines, std::size_t bin) {
  for (const ComponentLine& line : lines)
    if (line.bin + 1 >= bin && line.bin <= bin + 1) return &line;
  return nullptr;
}

}  // namespace

std::vector<SpectralLine> FindWindowLines(std::span<const double> x, std::span<const double> y,
                                          std::span<const double> z, double binHz, double lowHz, double highHz) {
  std::vector<SpectralLine> found;
  const std::size_t bins = std::min({x.size(), y.size(), z.size()});
  if (bins < 2 * kFarBins || !(binHz > 0.0) || !(highHz >= lowHz)) return found;
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(lowHz / binHz)));
  const auto last = static_cast<std::size_t>(std::min(static_cast<double>(bins - 1), std::ceil(highHz / binHz)));
  if (first > last) return found;
  const std::vector<ComponentLine> onZ = componentLines(z, first, last);
  if (onZ.empty()) return found;
  const std::vector<ComponentLine> onX = componentLines(x, first, last), onY = componentLines(y, first, last);
  for (const ComponentLine& line : onZ) {
    const ComponentLine* lx = near(onX, line.bin);
    const ComponentLine* ly = near(onY, line.bin);
    if (!lx || !ly) continue;
    found.push_back({static_cast<double>(line.bin) * binHz, static_cast<double>(line.widthBins) * binHz, binHz,
                     {lx->prominence, ly->prominence, line.prominence}});
  }
  return found;
}

std::vector<IndustrialLine> FindIndustrialLines(const std::vector<std::vector<SpectralLine>>& windows) {
  struct Found {
    SpectralLine line;
    std::size_t window;
  };
  std::vector<Found> all;
  for (std::size_t w = 0; w < windows.size(); ++w)
    for (const SpectralLine& line : windows[w]) all.push_back({line, w});
  std::sort(all.begin(), all.end(), [](const Found& a, const Found& b) { return a.line.frequencyHz < b.line.frequencyHz; });

  std::vector<IndustrialLine> lines;
  const std::size_t needed =
      std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(kLineMinWindowShare * static_cast<double>(windows.size()))));
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = start + 1;
    while (end < all.size() && all[end].line.frequencyHz - all[end - 1].line.frequencyHz <=
                                   kLineFrequencyToleranceBins * std::max(all[end].line.binHz, all[end - 1].line.binHz))
      ++end;
    std::vector<bool> holds(windows.size(), false);
    std::vector<double> f, width, px, py, pz;
    double bin = 0.0;
    for (std::size_t i = start; i < end; ++i) {
      holds[all[i].window] = true;
      f.push_back(all[i].line.frequencyHz);
      width.push_back(all[i].line.widthHz);
      px.push_back(all[i].line.prominence[0]);
      py.push_back(all[i].line.prominence[1]);
      pz.push_back(all[i].line.prominence[2]);
      bin = std::max(bin, all[i].line.binHz);
    }
    const auto count = static_cast<std::size_t>(std::count(holds.begin(), holds.end(), true));
    if (count >= needed) {
      IndustrialLine line;
      line.frequencyHz = median(f);
      line.spreadHz = StandardDeviationOf(f);
      line.widthHz = median(width);
      line.binHz = bin;
      line.windows = count;
      line.ofWindows = windows.size();
      line.prominence = {median(px), median(py), median(pz)};
      lines.push_back(line);
    }
    start = end;
  }
  return lines;
}

FrequencyBand LineBand(const IndustrialLine& line, double bandwidth) {
  const double factor = std::pow(10.0, std::numbers::pi / bandwidth);
  return {line.frequencyHz / factor, line.frequencyHz * factor};
}

namespace {

bool excludedAt(double f, const std::vector<FrequencyBand>& excluded) {
  return std::any_of(excluded.begin(), excluded.end(),
                     [&](const FrequencyBand& band) { return f >= band.lowHz && f <= band.highHz; });
}

}  // namespace

std::vector<HvPeak> FindHvPeaks(const FieldStandardResult& r, double minProminence,
                                const std::vector<FrequencyBand>& excluded) {
  const std::vector<double>& f = r.frequenciesHz;
  const std::vector<double>& a = r.mean;
  std::vector<HvPeak> peaks;
  if (f.size() < 3 || a.size() != f.size()) return peaks;
  // The grid points of the search band, less the excluded bands, as runs of neighbours.
  std::vector<bool> in(f.size());
  for (std::size_t i = 0; i < f.size(); ++i)
    in[i] = f[i] >= r.search.lowHz && f[i] <= r.search.highHz && !excludedAt(f[i], excluded);

  std::vector<std::size_t> at;
  for (std::size_t i = 1; i + 1 < f.size(); ++i) {
    if (!in[i] || !in[i - 1] || !in[i + 1] || !(a[i] > a[i - 1] && a[i] >= a[i + 1])) continue;
    // The lowest point on each side before the curve rises above the peak or leaves the band.
    double leftLow = a[i], rightLow = a[i];
    for (std::size_t j = i; j > 0 && in[j - 1] && a[j - 1] <= a[i]; --j) leftLow = std::min(leftLow, a[j - 1]);
    for (std::size_t j = i; j + 1 < f.size() && in[j + 1] && a[j + 1] <= a[i]; ++j) rightLow = std::min(rightLow, a[j + 1]);
    const double prominence = a[i] / std::max(leftLow, rightLow);
    if (!(prominence >= minProminence) || !std::isfinite(prominence)) continue;
    HvPeak peak;
    peak.frequencyHz = f[i];
    peak.amplitude = a[i];
    peak.prominence = prominence;
    peaks.push_back(peak);
    at.push_back(i);
  }

  // Each peak's stretch: to the lowest point between it and its neighbour, or to the band's edge.
  auto lowestBetween = [&](std::size_t from, std::size_t to) {
    std::size_t best = from;
    for (std::size_t j = from; j <= to; ++j)
      if (a[j] < a[best]) best = j;
    return best;
  };
  double lengthSum = 0.0;
  std::size_t used = 0;
  for (const FieldStandardWindow& w : r.windows)
    if (!w.rejected) lengthSum += w.lengthSeconds, ++used;
  for (std::size_t p = 0; p < peaks.size(); ++p) {
    HvPeak& peak = peaks[p];
    peak.lowHz = p == 0 ? r.search.lowHz : f[lowestBetween(at[p - 1], at[p])];
    peak.highHz = p + 1 == peaks.size() ? r.search.highHz : f[lowestBetween(at[p], at[p + 1])];
    std::vector<double> f0s, a0s;
    for (const FieldStandardWindow& w : r.windows) {
      if (w.rejected) continue;
      std::size_t best = f.size();
      for (std::size_t g = 0; g < f.size(); ++g)
        if (f[g] >= peak.lowHz && f[g] <= peak.highHz && !excludedAt(f[g], excluded) &&
            (best == f.size() || w.ratio[g] > w.ratio[best]))
          best = g;
      if (best == f.size()) continue;
      f0s.push_back(f[best]);
      a0s.push_back(w.ratio[best]);
    }
    peak.f0 = LognormalOf(f0s);
    peak.a0 = LognormalOf(a0s);
    peak.sigmaF0Hz = StandardDeviationOf(f0s);
    SesameInput input;
    input.frequenciesHz = f;
    input.mean = a;
    input.sigmaLn = r.sigmaLn;
    input.f0Hz = peak.frequencyHz;
    input.a0 = peak.amplitude;
    input.sigmaF0Hz = peak.sigmaF0Hz;
    input.windowLengthSeconds = used ? lengthSum / static_cast<double>(used) : 0.0;
    input.windowCount = used;
    input.searchMinHz = peak.lowHz;
    input.searchMaxHz = peak.highHz;
    peak.sesame = EvaluateSesame(input);
  }
  return peaks;
}

void MarkIndustrialPeaks(std::vector<HvPeak>& peaks, const std::vector<IndustrialLine>& lines, double bandwidth) {
  const double within = 1.0 / bandwidth;
  for (HvPeak& peak : peaks)
    for (const IndustrialLine& line : lines)
      if (std::abs(std::log10(peak.frequencyHz / line.frequencyHz)) <= within) {
        peak.industrial = true;
        peak.lineHz = line.frequencyHz;
      }
}

std::size_t ChooseF0Peak(const std::vector<HvPeak>& peaks, std::vector<std::string>& warnings) {
  for (std::size_t p = 0; p < peaks.size(); ++p) {
    if (!peaks[p].clear()) continue;
    if (!peaks[p].industrial) return p;
    warnings.push_back("the clear peak at " + ReportNumber(peaks[p].frequencyHz) + " Hz lies on an industrial line at " +
                       ReportNumber(peaks[p].lineHz) + " Hz and is not taken as f0");
  }
  return kNoPeak;
}

std::size_t HighestPeak(const std::vector<HvPeak>& peaks) {
  std::size_t best = kNoPeak;
  for (std::size_t p = 0; p < peaks.size(); ++p)
    if (best == kNoPeak || peaks[p].amplitude > peaks[best].amplitude) best = p;
  return best;
}

}  // namespace corvath::spectra
