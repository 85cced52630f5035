#pragma once
// What the commands that compute curves of a model take first: the model text file and
// the frequencies, given with --freqs or as those of an observed table (--curve).
#include <optional>
#include <string>
#include <vector>

#include "app/outcome.h"
#include "app/workspace.h"
#include "cli/options.h"
#include "inversion/modeltext.h"

namespace corvath::cli {

struct ModelInput {
  std::string model;
  std::optional<std::vector<double>> frequencies;  //!< --freqs
  std::string curve;                               //!< --curve

  //! Reads --model, --freqs or --curve when arg is one of them; false for another argument.
  bool take(OptionScanner& arg);
  //! UsageError unless the model and exactly one of --freqs and --curve were given.
  void check() const;
  //! Opens the model into workspace and gives the frequencies (the observed table's are
  //! loaded into workspace as well). Failed with the reason when a file cannot be used.
  app::Outcome load(app::Workspace& workspace, inversion::ModelTextSettings& settings,
                    std::vector<double>& frequenciesHz) const;
};

//! The usage lines of --freqs and --curve, as the commands print them.
inline constexpr const char* kModelInputUsage =
    "  --freqs F1,F2,...   the frequencies in Hz, separated by commas (a point as decimal separator)\n"
    "  --curve FILE        a results table (\"f,Hz   X  Y  Z  H/Z\", a bounds table or a .hv file): its\n"
    "                      frequencies\n";

}  // namespace corvath::cli
