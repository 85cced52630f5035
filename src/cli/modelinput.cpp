#include "cli/modelinput.h"

#include "app/modelfile.h"
#include "app/observedcurve.h"
#include "cli/frequencylist.h"

namespace corvath::cli {

bool ModelInput::take(OptionScanner& arg) {
  const std::string& name = arg.name();
  if (name == "--model")
    model = arg.file();
  else if (name == "--freqs")
    frequencies = ParseFrequencyList("--freqs", arg.value());
  else if (name == "--curve")
    curve = arg.file();
  else
    return false;
  return true;
}

void ModelInput::check() const {
  if (model.empty()) throw UsageError("--model MODEL.txt is required");
  if (frequencies.has_value() == !curve.empty())
    throw UsageError("give the frequencies either with --freqs or with --curve");
}

app::Outcome ModelInput::load(app::Workspace& workspace, inversion::ModelTextSettings& settings,
                              std::vector<double>& frequenciesHz) const {
  const app::Result<inversion::ModelTextSettings> loaded = app::OpenModelText(workspace, model);
  if (!loaded.done()) return loaded.outcome;
  settings = *loaded;
  if (frequencies) {
    frequenciesHz = *frequencies;
    return app::Outcome::Done();
  }
  if (const app::Outcome observed = app::LoadObservedCurve(workspace, curve); !observed.done()) return observed;
  frequenciesHz = app::ObservedFrequencies(workspace);
  return app::Outcome::Done();
}

}  // namespace corvath::cli
