#pragma once
// The published laws that turn a site's resonance frequency f0 into the thickness of
// its soft cover, h = a f0^(-b) (h in metres, f0 in hertz), each fitted to boreholes of
// one region. They disagree by a factor of almost three at 1 Hz: a depth is only as
// good as its law, which is why every depth names the law it came from.
#include <array>
#include <optional>
#include <string_view>

namespace corvath::spectra {

struct DepthLaw {
  const char* word;      //!< its name in settings files and on the command line
  const char* citation;  //!< authors, year, region
  double a;              //!< metres at 1 Hz
  double b;              //!< the exponent
};

inline constexpr std::array<DepthLaw, 5> kDepthLaws = {{
    {"ibs-von-seht-1999", "Ibs-von Seht & Wohlenberg (1999), Lower Rhine Embayment, Germany", 96.0, 1.388},
    {"delgado-2000", "Delgado et al. (2000), Segura River valley, Spain", 55.11, 1.256},
    {"parolai-2002", "Parolai et al. (2002), Cologne area, Germany", 108.0, 1.551},
    {"hinzen-2004", "Hinzen et al. (2004), Lower Rhine Embayment, Germany", 137.0, 1.19},
    {"birgoren-2009", "Birgoren et al. (2009), Istanbul, Turkey", 150.99, 1.153},
}};

//! The law whose word is `word`, none for any other text.
std::optional<DepthLaw> DepthLawOfWord(std::string_view word);

}  // namespace corvath::spectra
