#pragma once
// Every prominent peak of the mean H/V curve with its own window statistics and
// SESAME criteria, and the narrow spectral lines that machines (pumps, generators,
// turbines) put on all three components, which pass for H/V peaks when the vertical's
// line does not cancel the horizontals'.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "spectra/fieldstandardsettings.h"
#include "spectra/sesame.h"
#include "spectra/windowrejection.h"

namespace corvath::spectra {

struct FieldStandardResult;

//! A narrow line of one window's raw amplitude spectra, found on X, Y and Z alike.
struct SpectralLine {
  double frequencyHz = 0.0;
  double widthHz = 0.0;                    //!< bins at half the line's height or more, on the vertical, times the bin width
  double binHz = 0.0;                      //!< the window's frequency step
  std::array<double, 3> prominence{};      //!< X, Y, Z: the line over the median of its neighbourhood
};

//! What decides a line: it stands this many times above the median of its
//! neighbourhood, at most this many bins wide at half its height, in at least this
//! share of the windows within this many bins from window to window.
inline constexpr double kLineMinProminence = 4.0;
inline constexpr int kLineMaxWidthBins = 3;
inline constexpr double kLineMinWindowShare = 0.5;
inline constexpr double kLineFrequencyToleranceBins = 1.5;

//! The lines of one window between lowHz and highHz: local maxima of each component's
//! amplitude spectrum (moduli at multiples of binHz) at least kLineMinProminence
//! times the median of the bins 3 to 20 away on both sides and at most
//! kLineMaxWidthBins wide, found on all three within one bin.
std::vector<SpectralLine> FindWindowLines(std::span<const double> x, std::span<const double> y,
                                          std::span<const double> z, double binHz, double lowHz, double highHz);

//! A line found in most windows at one frequency: an industrial line.
struct IndustrialLine {
  double frequencyHz = 0.0;        //!< median over the windows
  double spreadHz = 0.0;           //!< standard deviation of its frequency over the windows
  double widthHz = 0.0;            //!< median width
  double binHz = 0.0;              //!< the windows' frequency step (the largest)
  std::size_t windows = 0;         //!< windows that hold it
  std::size_t ofWindows = 0;       //!< windows looked at
  std::array<double, 3> prominence{};  //!< X, Y, Z: median prominence over the windows
};

//! The lines that recur in at least kLineMinWindowShare of the windows (each list one
//! window's lines) within kLineFrequencyToleranceBins, in increasing frequency.
std::vector<IndustrialLine> FindIndustrialLines(const std::vector<std::vector<SpectralLine>>& windows);

//! The band a line colours on the smoothed curves: its frequency times 10^(+-pi/b),
//! the first zeros of the Konno-Ohmachi window of bandwidth b.
FrequencyBand LineBand(const IndustrialLine& line, double bandwidth);

//! One peak of the mean curve.
struct HvPeak {
  double frequencyHz = 0.0;
  double amplitude = 0.0;
  //! Height over the higher of the two lowest points between it and a higher point of
  //! the curve (or the band's edge) on either side.
  double prominence = 0.0;
  double lowHz = 0.0;       //!< the stretch of the curve that belongs to it: from the lowest point
  double highHz = 0.0;      //!< between it and the next listed peak on either side, or the band's edge
  Lognormal f0;             //!< of the kept windows' largest H/V within lowHz ... highHz
  Lognormal a0;
  double sigmaF0Hz = 0.0;
  SesameVerdict sesame;
  bool industrial = false;  //!< an industrial line lies on it
  double lineHz = 0.0;      //!< that line
  bool clear() const { return sesame.clear(); }
};

//! The local maxima of the result's mean curve inside its search band, less the
//! excluded bands, whose prominence reaches minProminence, in increasing frequency,
//! each with the statistics of the kept windows and its criteria.
std::vector<HvPeak> FindHvPeaks(const FieldStandardResult& result, double minProminence,
                                const std::vector<FrequencyBand>& excluded);

//! Marks the peaks an industrial line lies on: within a factor 10^(1/b) of the line.
void MarkIndustrialPeaks(std::vector<HvPeak>& peaks, const std::vector<IndustrialLine>& lines, double bandwidth);

//! The peak taken as f0: the lowest clear peak that no line lies on, as the guidelines
//! define it; without one, none (the curve's highest point stays f0). `warnings` gains
//! a sentence for each clear peak passed over because a line lies on it.
std::size_t ChooseF0Peak(const std::vector<HvPeak>& peaks, std::vector<std::string>& warnings);

//! No peak (the index ChooseF0Peak answers when none is taken).
inline constexpr std::size_t kNoPeak = static_cast<std::size_t>(-1);

//! The index of the highest listed peak, kNoPeak for none.
std::size_t HighestPeak(const std::vector<HvPeak>& peaks);

}  // namespace corvath::spectra
