// The surface-wave curves the window draws: a model's modes and ellipticity against the
// reference table, an ensemble's band, the frequency range the tab shows; the H/Zc of the
// chosen forward model; the window settings that choose it; the ensemble's figures named.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/ensemblefigures.h"
#include "app/modecurves.h"
#include "app/session.h"
#include "inversion/ensemble.h"
#include "inversion/model.h"

namespace {

using namespace corvath;

// A model file of the reference data: the layer count, then "thickness vp vs density"
// (m, m/s, kg/m3) per layer, in the model's units (m, km/s, g/cm3).
inversion::amodel ReferenceModel(const std::string& name) {
  std::ifstream in(std::string(CORVATH_SHARED_DATA) + "/surfacewaves/" + name + ".model");
  int layers = 0;
  in >> layers;
  inversion::amodel model;
  inversion::ResetModel(model, inversion::ModelTables{}, layers);
  for (int l = 0; l < layers; ++l) {
    double h, vp, vs, rho;
    in >> h >> vp >> vs >> rho;
    model.values[0][l] = h;
    model.values[1][l] = vp / 1000;
    model.values[2][l] = vs / 1000;
    model.values[3][l] = rho / 1000;
  }
  return model;
}

struct Row {
  std::string wave;
  int mode;
  double f, c, ellipticity;
};

std::vector<Row> ReferenceModes(const std::string& name) {
  std::ifstream in(std::string(CORVATH_SHARED_DATA) + "/surfacewaves/" + name + ".modes.tsv");
  std::string line;
  std::getline(in, line);
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Row row;
    std::string e;
    fields >> row.wave >> row.mode >> row.f >> row.c >> e >> e;
    row.ellipticity = e == "nan" ? NAN : std::stod(e);
    rows.push_back(row);
  }
  return rows;
}

const app::ModeLine* LineOf(const app::ModeCurves& curves, inversion::SurfaceWave wave, int mode) {
  for (const app::ModeLine& line : curves.lines)
    if (line.wave == wave && line.mode == mode) return &line;
  return nullptr;
}

// Every mode of the reference table at its own frequencies, in the lines the window draws.
TEST(ModeCurves, FollowTheReferenceModesAndEllipticity) {
  for (const char* name : {"two_layer", "velocity_inversion"}) {
    SCOPED_TRACE(name);
    const std::vector<Row> rows = ReferenceModes(name);
    std::vector<double> frequencies;
    for (const Row& row : rows)
      if (frequencies.empty() || row.f > frequencies.back()) frequencies.push_back(row.f);
    const app::Result<app::ModeCurves> curves = app::ModeCurvesOf(ReferenceModel(name), frequencies, {5, 5, 0});
    ASSERT_TRUE(curves.done()) << curves.message();
    std::size_t checked = 0, ellipticities = 0;
    for (const Row& row : rows) {
      const auto wave = row.wave == "love" ? inversion::SurfaceWave::Love : inversion::SurfaceWave::Rayleigh;
      const app::ModeLine* line = LineOf(*curves, wave, row.mode);
      ASSERT_NE(line, nullptr) << row.wave << ' ' << row.mode;
      const auto at = std::find(line->frequencyHz.begin(), line->frequencyHz.end(), row.f);
      ASSERT_NE(at, line->frequencyHz.end()) << row.wave << ' ' << row.mode << " at " << row.f;
      EXPECT_NEAR(line->phaseMS[at - line->frequencyHz.begin()], row.c, 1e-5 * row.c);
      ++checked;
      const double e = std::fabs(row.ellipticity);  // drawn without its sign (the sense of motion)
      if (wave == inversion::SurfaceWave::Rayleigh && row.mode == 0 && std::isfinite(e) && e > 0.05 &&
          e < 20) {  // away from its singular points
        const auto where = std::find(curves->ellipticityHz.begin(), curves->ellipticityHz.end(), row.f);
        ASSERT_NE(where, curves->ellipticityHz.end());
        EXPECT_NEAR(curves->ellipticity[where - curves->ellipticityHz.begin()], e, 1e-3 * e);
        ++ellipticities;
      }
    }
    EXPECT_EQ(checked, rows.size());
    EXPECT_GT(ellipticities, 50u);
    for (double e : curves->ellipticity) EXPECT_TRUE(std::isfinite(e) && e > 0);
  }
}

TEST(ModeCurves, ARefusedModelIsNamedAndNothingIsDrawn) {
  inversion::amodel model = ReferenceModel("two_layer");
  model.values[2][1] = 3.0;  // Vs above Vp in the half-space
  const app::Result<app::ModeCurves> curves = app::ModeCurvesOf(model, {1.0, 2.0}, {2, 2, 1});
  ASSERT_TRUE(curves.failed());
  EXPECT_NE(curves.message().find("Layer 2"), std::string::npos) << curves.message();
  EXPECT_TRUE(app::ModeCurvesOf(model, {}, {2, 2, 1}).outcome.unchanged());
}

TEST(ModeCurves, TheBandOfLikeModelsIsTheirCurveAndSpreadsOverDifferentOnes) {
  const inversion::amodel model = ReferenceModel("two_layer");
  inversion::DispersionCurve observed;
  observed.points = {{inversion::SurfaceWave::Rayleigh, 0, 3.0, 500.0, 15.0},
                     {inversion::SurfaceWave::Love, 1, 15.0, 500.0, 15.0}};
  const std::vector<double> f = app::LogSpacedFrequencies(2.0, 20.0, 12);
  const app::Result<app::ModeCurves> own = app::ModeCurvesOf(model, f, {2, 2, 1});
  ASSERT_TRUE(own.done());

  inversion::AcceptedModel same{model.values, 0, 0, 1.0};
  const auto bands = app::EnsembleModeBands({same, same, same}, model, observed, f, 60, {});
  ASSERT_TRUE(bands.done()) << bands.message();
  ASSERT_EQ(bands->size(), 2u);  // the two modes the observed curve names
  for (const app::ModeBand& band : *bands) {
    const app::ModeLine* line = LineOf(*own, band.wave, band.mode);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(band.frequencyHz, line->frequencyHz);  // Love 1 only above its cut-off
    for (std::size_t k = 0; k < band.frequencyHz.size(); ++k) {
      EXPECT_DOUBLE_EQ(band.lowerMS[k], line->phaseMS[k]);
      EXPECT_DOUBLE_EQ(band.upperMS[k], line->phaseMS[k]);
    }
  }

  inversion::AcceptedModel stiffer = same;
  stiffer.values[2][0] *= 1.2;
  const auto spread = app::EnsembleModeBands({same, stiffer}, model, observed, f, 60, {});
  ASSERT_TRUE(spread.done());
  const app::ModeBand& fundamental = spread->front();
  for (std::size_t k = 0; k < fundamental.frequencyHz.size(); ++k) EXPECT_LT(fundamental.lowerMS[k], fundamental.upperMS[k]);

  EXPECT_TRUE(app::EnsembleModeBands({same}, model, observed, f, 60, [] { return false; }).outcome.unchanged());
  inversion::AcceptedModel broken = same;
  broken.values[3][0] = -1.0;  // no density
  EXPECT_TRUE(app::EnsembleModeBands({broken}, model, observed, f, 60, {}).failed());
}

TEST(ModeCurves, TheTabShowsTheDispersionAndTheHvRangesTogether) {
  inversion::DispersionCurve observed;
  observed.points = {{inversion::SurfaceWave::Rayleigh, 0, 3.0, 500.0, 15.0},
                     {inversion::SurfaceWave::Rayleigh, 0, 30.0, 300.0, 15.0}};
  const struct {
    std::optional<inversion::DispersionCurve> observed;
    std::vector<double> ratio;
    double low, high;
  } cases[] = {
      {observed, {}, 3.0, 30.0},
      {observed, {0.5, 10.0}, 0.5, 30.0},
      {std::nullopt, {0.2, 0.0, NAN, 12.0}, 0.2, 12.0},
      {std::nullopt, {}, 0.5, 50.0},
      {std::nullopt, {4.0}, 0.5, 50.0},  // one frequency is no range
  };
  for (const auto& c : cases) {
    const auto [low, high] = app::DispersionFrequencyRange(c.observed, c.ratio);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
  const std::vector<double> f = app::LogSpacedFrequencies(0.5, 50.0, 5);
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f.front(), 0.5);
  EXPECT_EQ(f.back(), 50.0);
  EXPECT_NEAR(f[2], 5.0, 1e-12);
  EXPECT_TRUE(app::LogSpacedFrequencies(0.0, 50.0, 5).empty());
}

// The theoretical curve of each forward model: the diffuse field's peaks where the
// reference's does, and differs from the transfer functions' ratio.
TEST(TheoreticalCurveOf, EachForwardModelGivesItsOwnCurve) {
  const inversion::amodel model = ReferenceModel("two_layer");
  std::ifstream in(std::string(CORVATH_SHARED_DATA) + "/surfacewaves/two_layer.dfa-surface.csv");
  std::string line;
  std::getline(in, line);
  spectra::RatioCurve observed;
  std::vector<double> reference;
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    observed.points.push_back({std::stod(line.substr(0, comma)), 1.0, 1.0, 1.0});
    reference.push_back(std::stod(line.substr(comma + 1)));
  }
  app::ForwardModelSettings diffuse;
  diffuse.forward.kind = inversion::ForwardModelKind::DiffuseField;
  diffuse.forward.diffuseField.bodyWaves = false;
  numerics::arofcomplexM curve, transfer;
  ASSERT_TRUE(app::TheoreticalCurveOf(model, observed, diffuse, 0, curve).done());
  ASSERT_EQ(curve.size(), reference.size());
  std::size_t peak = 0, referencePeak = 0;
  for (std::size_t k = 0; k < curve.size(); ++k) {
    if (curve[k].im > curve[peak].im) peak = k;
    if (reference[k] > reference[referencePeak]) referencePeak = k;
  }
  EXPECT_EQ(peak, referencePeak);
  EXPECT_NEAR(curve[peak].im, reference[referencePeak], 1e-2 * reference[referencePeak]);
  ASSERT_TRUE(app::TheoreticalCurveOf(model, observed, app::ForwardModelSettings{}, 0, transfer).done());
  ASSERT_EQ(transfer.size(), curve.size());
  EXPECT_NE(transfer[peak].im, curve[peak].im);

  // A refused model leaves the curve as it was, and says why.
  inversion::amodel refused = model;
  refused.values[3][0] = 0.0;
  const numerics::arofcomplexM before = curve;
  EXPECT_TRUE(app::TheoreticalCurveOf(refused, observed, diffuse, 0, curve).failed());
  EXPECT_EQ(curve, before);
  EXPECT_TRUE(app::TheoreticalCurveOf(model, spectra::RatioCurve{}, diffuse, 0, curve).unchanged());
}

TEST(WindowSettings, TheForwardModelChoiceReadsBackAndIsChecked) {
  app::WindowSettings settings;
  settings.forwardModel = 1;
  settings.surfaceWavesOnly = true;
  settings.rayleighModes = 7;
  settings.loveModes = 0;
  const std::string json = app::WindowSettingsJson(settings);
  EXPECT_NE(json.find("\"forwardModel\":\"diffuse-field\""), std::string::npos) << json;
  const app::Result<app::WindowSettings> back = app::ReadWindowSettings(json, "remembered");
  ASSERT_TRUE(back.done()) << back.message();
  EXPECT_EQ(*back, settings);
  const inversion::ForwardModelChoice choice = app::ForwardModelChoiceOf(*back);
  EXPECT_EQ(choice.kind, inversion::ForwardModelKind::DiffuseField);
  EXPECT_FALSE(choice.diffuseField.bodyWaves);
  EXPECT_EQ(choice.diffuseField.rayleighModes, 7);
  EXPECT_EQ(choice.diffuseField.loveModes, 0);
  EXPECT_EQ(app::ForwardModelChoiceOf(app::WindowSettings{}).kind, inversion::ForwardModelKind::TransferFunction);

  const struct {
    const char* from;
    const char* to;
    const char* named;
  } refusals[] = {{"\"diffuse-field\"", "\"surface-waves\"", "forwardModel"},
                  {"\"rayleighModes\":7", "\"rayleighModes\":0", "rayleighModes"},
                  {"\"loveModes\":0", "\"loveModes\":2.5", "loveModes"}};
  for (const auto& r : refusals) {
    std::string changed = json;
    changed.replace(changed.find(r.from), std::string(r.from).size(), r.to);
    const app::Result<app::WindowSettings> read = app::ReadWindowSettings(changed, "remembered");
    ASSERT_TRUE(read.failed()) << r.to;
    EXPECT_NE(read.message().find(r.named), std::string::npos) << read.message();
  }
}

// Each figure says whose it is, and a best model outside the ensemble's range is told.
TEST(EnsembleFigures, NameTheBestModelAndTheEnsemble) {
  app::EnsembleSummary ensemble;
  ensemble.models.resize(3);
  ensemble.tolerance = 0.2;
  ensemble.peakFrequency = {2.2, 2.3, 2.4};
  ensemble.halfSpaceDepth = {63.5, 70.1, 94.0};
  inversion::amodel best;
  inversion::ResetModel(best, inversion::ModelTables{}, 3);
  best.values[0] = {20.0, 34.9, 0.0};  // 54.9 m to the half-space
  const numerics::arofcomplexM curve = {{2.0, 1.0}, {2.25, 5.0}, {2.5, 2.0}};
  const std::vector<std::string> lines = app::EnsembleFigureLines(ensemble, best, curve);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "f0 Hz: best model 2.25; ensemble median 2.3 (5-95 %: 2.2 to 2.4)");
  EXPECT_EQ(lines[2],
            "depth to the half-space m: best model 54.9; ensemble median 70.1 (5-95 %: 63.5 to 94); the best model "
            "lies outside the ensemble's 5-95 % range");

  ensemble.sampled = true;
  ensemble.joint = true;
  ensemble.vs30 = {200, 250, 300};
  ensemble.bestParts = {6.134535414789087e-05, 0.015929149773356074, 0.013859436153459354};
  ensemble.layerVs = {{12.49, {246.637, 250.145, 253.356}}};
  std::vector<std::string> shown;
  for (const std::string& line : app::EnsembleFigureLines(ensemble, best, curve))
    if (line.rfind("Vs", 0) == 0 || line.rfind("misfit", 0) == 0) shown.push_back(line);
  // Three significant digits for a person; the files keep every digit.
  EXPECT_EQ(shown, (std::vector<std::string>{"Vs30 m/s: ensemble median 250 (5-95 %: 200 to 300)",
                                             "Vs m/s at 12.5 m: ensemble median 250 (5-95 %: 247 to 253)",
                                             "misfit H/V (best model): 6.13e-05",
                                             "misfit dispersion (best model): 0.0159",
                                             "misfit total (best model): 0.0139"}));
}

}  // namespace
