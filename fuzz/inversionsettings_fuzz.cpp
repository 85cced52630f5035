// Inversion settings files: whatever is accepted reads back to itself, and its layers make
// a start model of finite values within their ranges; a refusal always says why.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/inversionsettingsfile.h"

namespace {

using namespace corvath;

void Check(const std::string& text) {
  const app::Result<app::InversionSettingsFile> read = app::ParseInversionSettingsText(text, "i.json");
  if (!read.done()) {
    if (read.message().empty()) __builtin_trap();
    return;
  }
  const std::string written = app::InversionSettingsText(*read);
  const app::Result<app::InversionSettingsFile> again = app::ParseInversionSettingsText(written, "i.json");
  if (!again.done() || !(*again == *read) || app::InversionSettingsText(*again) != written) __builtin_trap();
  if (read->layers.empty()) return;
  const inversion::ModelTables tables;
  const inversion::amodel model = app::StartModelOfLayers(read->layers, tables);
  if (model.layerCount() != static_cast<int>(read->layers.size())) __builtin_trap();
  for (int p = 0; p < inversion::kParameterCount; ++p)
    for (int layer = 0; layer < model.layerCount(); ++layer) {
      const double v = model.values[p][static_cast<std::size_t>(layer)];
      if (!std::isfinite(v)) __builtin_trap();
      const numerics::Complex limits = model.layerLimits[p][static_cast<std::size_t>(layer)];
      if (model.invertFlags[p][static_cast<std::size_t>(layer)] && !(limits.re <= v && v <= limits.im)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
