// Where output grids say their nodes are: read back by GDAL, and through a round trip of a grid
// whose spacing has no short decimal form.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

struct Geotransform {
  double originX = 0, pixelX = 0, originY = 0, pixelY = 0;
  int columns = 0, rows = 0;
};

// The origin, pixel size and size that gdalinfo reports for a file.
Geotransform GdalGeotransform(const std::filesystem::path& folder, const std::string& file) {
  const ProcessResult info = RunCommand(folder, "gdalinfo " + file);
  EXPECT_EQ(info.exitStatus, 0) << info.standardError;
  Geotransform g;
  std::istringstream lines(info.standardOutput);
  std::string line;
  while (std::getline(lines, line)) {
    std::sscanf(line.c_str(), "Size is %d, %d", &g.columns, &g.rows);
    std::sscanf(line.c_str(), "Origin = (%lf,%lf)", &g.originX, &g.originY);
    std::sscanf(line.c_str(), "Pixel Size = (%lf,%lf)", &g.pixelX, &g.pixelY);
  }
  return g;
}

// Graphics windows of a grid whose nodes lie 0.1 degree off whole degrees and of one south of
// the equator and east of Greenwich: GDAL places the nodes taken where the input has them, with
// the input's spacing.
TEST(Georeferencing, GdalFindsTheNodesTakenWhereTheInputHasThem) {
  KESTOV_REQUIRE_TOOL("gdalinfo");
  struct Case {
    const char* sample;
    const char* answers;
    double west, north;  // position of the north-west node taken
    int columns, rows;
  };
  const Case cases[] = {
      // Window 32..34 N, 97..95 W of a grid from 100.1 W, 30.1 N: columns 13-21, rows 9-17.
      {"--columns 41 --rows 21 --west -100.1 --south 30.1",
       "\n\n\n\n\nG\ns\nout\n32\n34\n95\n97\n\n", -97.1, 34.1, 9, 9},
      // Window 40..36 S, 6..12 E of a grid from 0 E, 50 S.
      {"--columns 61 --rows 61 --west 0 --south -50 --dx 0.25 --dy 0.25",
       "\n\n\n\n\nG\ns\nout\n-40\n-36\n-12\n-6\n\n", 6.0, -36.0, 25, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    TempDir run;
    MakeSample(run.path(), c.sample);
    ASSERT_EQ(RunKestovProcess(run.path(), c.answers).exitStatus, 0);
    const Geotransform g = GdalGeotransform(run.path(), "out.lag");
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_NEAR(g.pixelX, 0.25, 1e-9);
    EXPECT_NEAR(g.pixelY, -0.25, 1e-9);
    // GDAL's origin is the outer corner of the north-west cell.
    EXPECT_NEAR(g.originX + g.pixelX / 2, c.west, 1e-5);
    EXPECT_NEAR(g.originY + g.pixelY / 2, c.north, 1e-5);
  }
}

// A 30-second grid (spacing 1/120 degree) through binary -> ASCII transfer -> binary gives back
// its header reals and its rows bit for bit.
TEST(Georeferencing, ThirtySecondGridSurvivesTheAsciiTransferForm) {
  TempDir run;
  MakeSample(
      run.path(),
      "--columns 30 --rows 12 --west -80 --south 40 --dx 0.008333333333 --dy 0.008333333333");
  ASSERT_EQ(RunKestovProcess(run.path(), "\n\n\n\n\nA\nthirty\n\n\n\n\n\n").exitStatus, 0);
  const std::string transfer = ReadFileBytes(run / "thirty.laa");
  EXPECT_NE(transfer.find("  .008333334"), std::string::npos) << transfer.substr(0, 160);
  ASSERT_EQ(RunKestovProcess(run.path(), "\n\nA\nthirty\n\nB\nback\n\n\n\n\n\n").exitStatus, 0);
  for (const char* pair : {"las", "los"}) {
    SCOPED_TRACE(pair);
    const std::string original = ReadFileBytes(run / (std::string("kerno.") + pair));
    const std::string back = ReadFileBytes(run / (std::string("back.") + pair));
    ASSERT_EQ(back.size(), original.size());
    EXPECT_EQ(back.substr(64, 32), original.substr(64, 32));
    const std::size_t recordLength = 4 * (30 + 1);
    EXPECT_TRUE(back.substr(recordLength) == original.substr(recordLength));
  }
}

}  // namespace
}  // namespace kestov::test
