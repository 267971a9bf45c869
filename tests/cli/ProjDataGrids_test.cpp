// The commands on the NTv2 grids of proj-data, where users met grids whose edges are not whole
// degrees, windows that reach past a grid, and edges printed in a precision not their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.hpp"

namespace kestov {
namespace {

// The report of a grid off whole degrees states its outer nodes, with the sign of the
// longitudes, never the whole degrees around them.
TEST(ProjDataGrids, ReportStatesTheNodesOfAGridOffWholeDegrees) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  struct Case {
    const char* grid;
    const char* latitudes;
    const char* longitudes;
  };
  const Case cases[] = {
      {"CHENYX06.gsb", " Latitude:   minimum = 45.466667   maximum = 48.066666",
       " Longitude:  minimum =  -11.05   maximum =   -5.55"},
      // A whole-degree south edge keeps its classic field beside the others.
      {"BETA2007.gsb", " Latitude:   minimum =     47.   maximum =    55.3  increment =   .10000",
       " Longitude:  minimum = -15.666667   maximum =    -5.5  increment = .16666667"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    test::TempDir dir;
    const test::ProcessResult run = test::RunKestovArguments(
        dir.path(), {"convert", (folder / c.grid).string(), "--to", "report", "-o", "r"});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const std::string report = test::ReadFileBytes(dir / "r.inf");
    EXPECT_NE(report.find(c.latitudes), std::string::npos) << report;
    EXPECT_NE(report.find(c.longitudes), std::string::npos) << report;
    EXPECT_NE(report.find(" Longitudes are positive west, latitudes positive north.\r\n"),
              std::string::npos)
        << report;
  }
}

}  // namespace
}  // namespace kestov
