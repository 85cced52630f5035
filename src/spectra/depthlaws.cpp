#include "spectra/depthlaws.h"

namespace corvath::spectra {

std::optional<DepthLaw> DepthLawOfWord(std::string_view word) {
  for (const DepthLaw& law : kDepthLaws)
    if (word == law.word) return law;
  return std::nullopt;
}

}  // namespace corvath::spectra
