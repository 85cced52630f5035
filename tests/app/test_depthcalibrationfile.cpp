// The depth calibration file: rows "f0_hz depth_m" read, with comments, a heading and
// any of the usual separators; every refusal names the file and, for a row, its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/depthcalibrationfile.h"

using namespace corvath;

TEST(DepthCalibrationFile, ReadsRowsCommentsAndAHeading) {
  const auto read = app::ParseDepthCalibration("# boreholes\r\nf0_hz depth_m\r\n0.8 120\n\n2.5,30\n1.2;75.5\n", "c.txt");
  ASSERT_TRUE(read.done()) << read.message();
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ((*read)[1], std::make_pair(2.5, 30.0));
  EXPECT_EQ((*read)[2], std::make_pair(1.2, 75.5));
}

TEST(DepthCalibrationFile, RefusalsNameTheLine) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"0.8 120\n2.5 30\n", "c.txt: a depth calibration needs at least three"},
      {"0.8 120\n2.5 30\n1.0 0\n", "c.txt line 3: the depth must be positive"},
      {"0.8 120\n-2.5 30\n1.0 5\n", "c.txt line 2: f0 must be positive"},
      {"0.8 120\n2.5 30 7\n1.0 5\n", "c.txt line 2: a row holds two numbers"},
      {"0.8 120\n2.5 thirty\n1.0 5\n", "c.txt line 2: \"2.5 thirty\" is not two numbers"},
      {"0.8 120\nf0 depth\n1.0 5\n", "c.txt line 2:"},
      {"", "needs at least three"},
  };
  for (const auto& c : cases) {
    const auto read = app::ParseDepthCalibration(c.text, "c.txt");
    ASSERT_FALSE(read.done()) << c.text;
    EXPECT_EQ(read.message().rfind(c.says, 0) == 0 || read.message().find(c.says) != std::string::npos, true)
        << read.message();
  }
}

TEST(DepthCalibrationFile, FitsTheFileAndRefusesOneThatCannotBeFitted) {
  const auto folder = std::filesystem::temp_directory_path() / "corvath-depthcalibration";
  std::filesystem::create_directories(folder);
  const auto good = folder / "good.txt", flat = folder / "flat.txt";
  std::ofstream(good) << "1 100\n2 50\n4 25\n";
  std::ofstream(flat) << "1 100\n1 50\n1 25\n";
  const auto fit = app::ReadDepthCalibration(good.string());
  ASSERT_TRUE(fit.done()) << fit.message();
  EXPECT_NEAR(fit->a, 100, 1e-9);
  EXPECT_NEAR(fit->b, 1, 1e-12);
  const auto refused = app::ReadDepthCalibration(flat.string());
  ASSERT_FALSE(refused.done());
  EXPECT_NE(refused.message().find(flat.string() + ": a depth calibration needs at least two different f0"),
            std::string::npos)
      << refused.message();
  EXPECT_FALSE(app::ReadDepthCalibration((folder / "missing.txt").string()).done());
  std::filesystem::remove_all(folder);
}
