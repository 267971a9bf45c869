// The commands on the NTv2 grids of proj-data, where users met grids whose edges are not whole
// degrees, windows that reach past a grid, and edges printed in a precision not their own.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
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

// A window that reaches past the grid is clipped to it and the clipping said; only a window that
// shares no node with the grid is refused, naming the grid's edges.
TEST(ProjDataGrids, WindowsPastTheGridAreClippedAndSaid) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  struct Case {
    const char* grid;
    const char* window;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"BETA2007.gsb", "46,50,6,10", 0,
       "47 N..50 N, 6 E..10 E, 25 x 31 nodes; --window clipped to the grid: south 46 N to 47 N"},
      // The New Zealand grid ends at 180 degrees: a window across it is clipped there.
      {"nzgd2kgrid0005.gsb", "45S,40S,175E,175W", 0,
       "45 S..40 S, 175 E..180 E, 51 x 51 nodes; --window clipped to the grid: east 175 W to 180 "
       "E"},
      {"BETA2007.gsb", "40,62,0,20", 0,
       "clipped to the grid: south 40 N to 47 N, north 62 N to 55.3 N, west 0 to 5.5 E, east 20 E "
       "to 15.66666666666667 E"},
      {"BETA2007.gsb", "60,62,6,10", 2,
       "kestov: --window: 60 N..62 N, 6 E..10 E shares no node with the grid, which covers 47 "
       "N..55.3 N, 5.5 E..15.66666666666667 E\n"},
      {"ntf_r93.gsb", "40,40.5,2,3", 2, "shares no node with the grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + c.window);
    test::TempDir dir;
    const test::ProcessResult run = test::RunKestovArguments(
        dir.path(), {"info", (folder / c.grid).string(), "--window", c.window});
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    EXPECT_NE(run.standardError.find(c.said), std::string::npos) << run.standardError;
  }
}

// The exports PROJ reads take the nodes that cover the window; the classic outputs keep the
// window moved out to whole degrees, one beyond for binary and ASCII transfer.
TEST(ProjDataGrids, ExportsTakeTheNodesCoveringTheWindowTheClassicOutputsWholeDegrees) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  const std::string nz = (folder / "nzgd2kgrid0005.gsb").string();
  const std::string ntf = (folder / "ntf_r93.gsb").string();
  struct Case {
    std::string grid;
    const char* to;
    const char* window;
    const char* output;
    const char* said;  // the window of the summary line
  };
  const Case cases[] = {
      {nz, "ntv2", "45S,40S,170E,175E", "o.gsb", "window 45 S..40 S, 170 E..175 E, 51 x 51 nodes"},
      {nz, "geotiff", "45S,40S,170E,175E", "o.tif",
       "window 45 S..40 S, 170 E..175 E, 51 x 51 nodes"},
      // Limits between nodes go out to the nearest ones.
      {nz, "ntv2", "44.95S,40.05S,170.05E,174.95E", "o.gsb",
       "window 45 S..40 S, 170 E..175 E, 51 x 51 nodes"},
      {ntf, "geotiff", "46.1,46.3,2.1,2.3", "o.tif", "window 46.1 N..46.3 N, 2.1 E..2.3 E, 3 x 3"},
      {nz, "ascii", "45S,40S,170E,175E", "o", "window 46 S..39 S, 169 E..176 E, 71 x 71 nodes"},
      {nz, "graphics", "45S,40S,170E,175E", "o", "window 45 S..40 S, 170 E..175 E, 51 x 51 nodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " " + c.window);
    test::TempDir dir;
    const test::ProcessResult run = test::RunKestovArguments(
        dir.path(), {"convert", c.grid, "--to", c.to, "--window", c.window, "-o", c.output});
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.standardError.find(c.said), std::string::npos) << run.standardError;
    if (std::string(c.output) == "o") continue;
    // The file itself holds those nodes and no others: its whole grid is that window.
    const std::string said = run.standardError;
    const std::string edges = said.substr(said.find("window ") + 7);
    const test::ProcessResult whole =
        test::RunKestovArguments(dir.path(), {"convert", c.output, "--to", "graphics", "-o", "w"});
    EXPECT_NE(whole.standardError.find(edges.substr(0, edges.find(" nodes"))), std::string::npos)
        << whole.standardError;
  }
}

// The degrees between "; " and ", spacing" of info's line that begins with `label`.
std::string PrintedDegrees(const std::string& info, const std::string& label) {
  const std::size_t line = info.find(label);
  const std::size_t from = info.find("; ", line) + 2;
  const std::string range = info.substr(from, info.find(", spacing", from) - from);
  const std::size_t dots = range.find("..");
  return range.substr(0, dots) + "," + range.substr(dots + 2);
}

// info prints a grid file's edges in degrees beside its own unit, each in the shortest form
// that names the same node: typed back as a window, they give the whole grid, nothing clipped.
// Numbers that cannot be degrees are said to look like seconds of arc.
TEST(ProjDataGrids, PrintedEdgesTypedBackAreTheWholeGrid) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  test::TempDir dir;
  const test::ProcessResult tif = test::RunKestovArguments(
      dir.path(), {"convert", (folder / "BETA2007.gsb").string(), "--to", "geotiff", "-o", "b"});
  ASSERT_EQ(tif.exitStatus, 0) << tif.standardError;
  struct Case {
    std::string grid;
    const char* nodes;
  };
  const Case cases[] = {
      {(folder / "BETA2007.gsb").string(), "62 x 84 nodes"},
      {(dir / "b.tif").string(), "62 x 84 nodes"},
      {(folder / "CHENYX06.gsb").string(), "661 x 313 nodes"},
      {(folder / "nzgd2kgrid0005.gsb").string(), "141 x 141 nodes"},
      {(folder / "ntf_r93.gsb").string(), "156 x 111 nodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    const test::ProcessResult info = test::RunKestovArguments(dir.path(), {"info", c.grid});
    ASSERT_EQ(info.exitStatus, 0) << info.standardError;
    EXPECT_EQ(info.standardOutput.find("00000000"), std::string::npos) << info.standardOutput;
    const std::string window = PrintedDegrees(info.standardOutput, "Latitudes:") + "," +
                               PrintedDegrees(info.standardOutput, "Longitudes:");
    SCOPED_TRACE(window);
    const test::ProcessResult back =
        test::RunKestovArguments(dir.path(), {"info", c.grid, "--window", window});
    ASSERT_EQ(back.exitStatus, 0) << back.standardError;
    EXPECT_NE(back.standardError.find(c.nodes), std::string::npos) << back.standardError;
    EXPECT_EQ(back.standardError.find("clipped"), std::string::npos) << back.standardError;
  }
  const test::ProcessResult seconds = test::RunKestovArguments(
      dir.path(),
      {"info", (folder / "BETA2007.gsb").string(), "--window", "169200,199080,19800,56400"});
  EXPECT_EQ(seconds.exitStatus, 2);
  EXPECT_EQ(seconds.standardError,
            "kestov: --window: the south limit '169200' is beyond 360 degrees; it looks like "
            "seconds of arc (47 degrees)\n");
}

// A grid and its TERVAL pair (the same lattice through 32-bit edges) are the same lattice and
// their nodes the same nodes: nothing differs, nothing lies outside.
TEST(ProjDataGrids, DiffOfAGridAndItsPairFindsTheSameLattice) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  struct Case {
    const char* grid;
    std::vector<std::string> window;  // of the pair exported
    bool sameLattice;
  };
  const Case cases[] = {
      {"BETA2007.gsb", {}, true},
      {"CHENYX06.gsb", {}, true},
      {"CHENYX06.gsb", {"--window", "46,47,7,9"}, false},
      {"nzgd2kgrid0005.gsb", {"--window", "45S,40S,170E,175E"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    test::TempDir dir;
    const std::string grid = (folder / c.grid).string();
    std::vector<std::string> convert = {"convert", grid, "--to", "binary", "-o", "kb"};
    convert.insert(convert.end(), c.window.begin(), c.window.end());
    ASSERT_EQ(test::RunKestovArguments(dir.path(), convert).exitStatus, 0);
    // A window of the grid leaves the grid's other nodes outside it: only the pair is A then.
    std::vector<std::pair<std::string, std::string>> pairs = {{"kb.las", grid}};
    if (c.sameLattice) pairs.emplace_back(grid, "kb.las");
    for (const auto& [a, b] : pairs) {
      SCOPED_TRACE(a + " against " + b);
      const test::ProcessResult diff = test::RunKestovArguments(dir.path(), {"diff", a, b});
      EXPECT_EQ(diff.exitStatus, 0) << diff.standardOutput;
      EXPECT_NE(diff.standardOutput.find(", 0 outside B\n"), std::string::npos)
          << diff.standardOutput;
      if (c.sameLattice) {
        EXPECT_NE(diff.standardOutput.find("Lattices:   the same; compared node by node"),
                  std::string::npos)
            << diff.standardOutput;
      }
    }
  }
}

// diff --window compares its limits with a grid file's nodes in 64 bits and prints the nodes'
// edges in their own shortest form.
TEST(ProjDataGrids, DiffWindowsTakeTheNodesAtTheirLimits) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  const std::string ntf = (folder / "ntf_r93.gsb").string();
  test::TempDir dir;
  ASSERT_EQ(test::RunKestovArguments(dir.path(), {"convert", ntf, "--to", "binary", "-o", "pair"})
                .exitStatus,
            0);
  struct Case {
    std::string a;
    const char* window;
    const char* said;
  };
  const Case cases[] = {
      {ntf, "46.1,46.3,2.1,2.3", "Window:     46.1 N..46.3 N, 2.1 E..2.3 E"},
      {ntf, "46.1,46.3,2.1,2.3", "Nodes:      9 compared"},
      {ntf, "46.2,46.2,2.2,2.2", "Nodes:      1 compared"},
      {ntf, "46,47,4.6,5", "Window:     46 N..47 N, 4.6 E..5 E"},
      {"pair.las", "46.1,46.3,2.1,2.3", "Nodes:      9 compared"},
      {"pair.las", "46.2,46.2,2.2,2.2", "Nodes:      1 compared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " " + c.window);
    const test::ProcessResult diff =
        test::RunKestovArguments(dir.path(), {"diff", c.a, ntf, "--window", c.window});
    EXPECT_EQ(diff.exitStatus, 0) << diff.standardError;
    EXPECT_NE(diff.standardOutput.find(c.said), std::string::npos) << diff.standardOutput;
  }
}

// Messages: the rounding note only where a 32-bit output is written, at two significant digits
// with its size in millimetres; every message of the command line begins "kestov:".
TEST(ProjDataGrids, MessagesSayWhatIsRefusedAndTheRoundingOnlyWhereItMatters) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  const std::string ch = (folder / "CHENYX06.gsb").string();
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* said;     // in stderr
    const char* notSaid;  // nowhere in stderr
  };
  const Case cases[] = {
      {{"convert", ch, "--to", "report", "-o", "r"},
       0,
       "; edges and spacings rounded to 32-bit reals move nodes by up to 6.4e-07 degrees (72 mm)\n",
       "6.442268656314809e-07"},
      {{"plot", ch, "-o", "p.png", "--width", "320"}, 0, "(PNG picture", "rounded to 32-bit"},
      {{"convert", ch, "--to", "geotiff", "-o", "t"}, 0, "(GeoTIFF)", "rounded to 32-bit"},
      {{"info", "missing.gsb"}, 2, "kestov: PAIR: no pair named 'missing.gsb'", "KESTOV"},
      {{"info", "bad.gsb"}, 1, "kestov: read failed on file 'bad.gsb'", "KESTOV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    test::TempDir dir;
    test::WriteFileBytes(dir / "bad.gsb", "NUM_OREC but nothing more");
    const test::ProcessResult run = test::RunKestovArguments(dir.path(), c.arguments);
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    EXPECT_NE(run.standardError.find(c.said), std::string::npos) << run.standardError;
    EXPECT_EQ(run.standardError.find(c.notSaid), std::string::npos) << run.standardError;
  }
}

// Windows and points in degrees, minutes and seconds name the same nodes and places as their
// decimals; equal limits take the single row or column they name, and say so, where one will
// do, and are refused saying that two nodes are needed each way where they will not.
TEST(ProjDataGrids, SexagesimalLimitsAndEqualLimits) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  const std::string ch = (folder / "CHENYX06.gsb").string();
  const std::string beta = (folder / "BETA2007.gsb").string();
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {{"info", ch, "--window", "45d28'30\"N,46N,7E,8E"}, 0, "45.475 N..46 N, 7 E..8 E, 121 x 64"},
      {{"info", ch, "--window", "45°28'30\"N,46N,7E,8E"}, 0, "45.475 N..46 N, 7 E..8 E, 121 x 64"},
      {{"info", ch, "--window", "45:28:30N,46N,7E,8E"}, 0, "45.475 N..46 N, 7 E..8 E, 121 x 64"},
      {{"info", beta, "--window", "47,47,8,8"},
       0,
       "47 N..47 N, 8 E..8 E, 1 x 1 nodes; a single row of nodes, at 47 N; a single column of "
       "nodes, at 8 E"},
      {{"plot", beta, "--window", "47,48,8,8", "-o", "p.png"}, 0, "1 x 11 nodes; a single column"},
      {{"convert", beta, "--to", "graphics", "--window", "47,47,8,9", "-o", "g"},
       2,
       "the latitudes of 47 N..47 N, 8 E..9 E are equal: a window needs two nodes each way"},
      {{"convert", beta, "--to", "ntv2", "--window", "47,47,8,9", "-o", "n"},
       2,
       "gives 7 x 1 nodes (columns x rows); NTv2 grids need at least 2 x 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    test::TempDir dir;
    const test::ProcessResult run = test::RunKestovArguments(dir.path(), c.arguments);
    EXPECT_EQ(run.exitStatus, c.status) << run.standardError;
    EXPECT_NE(run.standardError.find(c.said), std::string::npos) << run.standardError;
  }
  test::TempDir dir;
  const test::ProcessResult decimal =
      test::RunKestovArguments(dir.path(), {"at", ch, "46.5", "7.5"});
  ASSERT_EQ(decimal.exitStatus, 0) << decimal.standardError;
  for (const std::vector<std::string>& point : {std::vector<std::string>{"46d30'N", "7:30E"},
                                                {"46°30'00\"N", "7d30'0\""},
                                                {"46:30", "7d30.0'E"}}) {
    SCOPED_TRACE(point[0] + " " + point[1]);
    const test::ProcessResult at =
        test::RunKestovArguments(dir.path(), {"at", ch, point[0], point[1]});
    EXPECT_EQ(at.exitStatus, 0) << at.standardError;
    EXPECT_EQ(at.standardOutput, decimal.standardOutput);
  }
}

// What an NTv2 file's overview says of its CRSs: SYSTEM_F and SYSTEM_T (their 8 bytes) and
// MAJOR_F, MINOR_F, MAJOR_T, MINOR_T (little-endian, as KESTOV writes a little-endian input).
struct Ntv2Crss {
  std::string systems;  // SYSTEM_F's 8 bytes, then SYSTEM_T's
  std::array<double, 4> axes{};
};
Ntv2Crss OverviewCrss(const std::string& bytes) {
  Ntv2Crss o;
  if (bytes.size() < 11 * 16) return o;
  o.systems = bytes.substr(5 * 16 + 8, 8) + bytes.substr(6 * 16 + 8, 8);
  for (std::size_t k = 0; k < 4; ++k) std::memcpy(&o.axes[k], bytes.data() + (7 + k) * 16 + 8, 8);
  return o;
}

// Without --source-crs, a GeoTIFF export states a user-defined CRS on the ellipsoid the grid
// states (MAJOR_F, MINOR_F), named after it, as GDAL reads it; a target ellipsoid other than
// GRS 80 becomes its target_crs_wkt.
TEST(ProjDataGrids, AGeoTiffExportStatesTheEllipsoidsOfTheGrid) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  KESTOV_REQUIRE_TOOL("gdalsrsinfo");
  KESTOV_REQUIRE_TOOL("gdalinfo");
  struct Case {
    const char* grid;
    const char* ellipsoid;  // as PROJ names it
    const char* ellps;      // as a PROJ string names it
    const char* target;     // a part of the target_crs_wkt item; empty: none (GRS 80)
  };
  const Case cases[] = {
      {"ntf_r93.gsb", "Clarke 1880 (IGN)", "+ellps=clrk80ign", ""},
      {"BETA2007.gsb", "Bessel 1841", "+ellps=bessel", ""},
      {"nzgd2kgrid0005.gsb", "International 1924", "+ellps=intl", ""},
      {"CHENYX06.gsb", "Bessel 1841", "+ellps=bessel",
       "target_crs_wkt=GEOGCRS[\"unknown geographic CRS on Bessel 1841\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    test::TempDir dir;
    const test::ProcessResult made = test::RunKestovArguments(
        dir.path(), {"convert", (folder / c.grid).string(), "--to", "geotiff", "-o", "g.tif"});
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    const test::ProcessResult proj = test::RunCommand(dir.path(), "gdalsrsinfo -o proj4 g.tif");
    EXPECT_NE(proj.standardOutput.find(c.ellps), std::string::npos) << proj.standardOutput;
    const test::ProcessResult info = test::RunCommand(dir.path(), "gdalinfo -json g.tif");
    const std::string named =
        std::string("GEOGCRS[\\\"unknown geographic CRS on ") + c.ellipsoid + "\\\"";
    EXPECT_NE(info.standardOutput.find(named), std::string::npos) << info.standardOutput;
    EXPECT_NE(info.standardOutput.find(std::string("ELLIPSOID[\\\"") + c.ellipsoid),
              std::string::npos);
    const test::ProcessResult items = test::RunCommand(dir.path(), "gdalinfo g.tif");
    EXPECT_EQ(items.standardOutput.find("target_crs") != std::string::npos, *c.target != '\0');
    if (*c.target != '\0') {
      EXPECT_NE(items.standardOutput.find(c.target), std::string::npos) << items.standardOutput;
    }
  }
}

// --source-crs and --target-crs give an NTv2 export its SYSTEM_F and SYSTEM_T (the CRSs' names
// cut to 8 bytes) and the axes of their ellipsoids; the records after the overview, and the
// whole file without them, are the input's bytes. A CRS whose ellipsoid is not the one the grid
// states (beyond a millimetre) is written with a warning.
TEST(ProjDataGrids, CrsOptionsNameTheNtv2SystemsAndEllipsoids) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  const std::string ntf = (folder / "ntf_r93.gsb").string();
  const std::string input = test::ReadFileBytes(ntf);
  // The grid's own: Clarke 1880 (IGN) to GRS 80.
  const std::array<double, 4> kept = OverviewCrss(input).axes;
  ASSERT_EQ(kept[0], 6378249.2);
  ASSERT_EQ(kept[1], 6356515.0);
  struct Case {
    std::vector<std::string> options;
    const char* systems;
    std::array<double, 4> axes;
    const char* warning;  // a part of the warning; empty: none
  };
  const Case cases[] = {
      {{}, "NTF     RGF93   ", kept, ""},
      {{"--source-crs", "EPSG:4275", "--target-crs", "EPSG:4171"},
       "NTF     RGF93 v1",
       {6378249.2, 6356515.0, 6378137.0, 6356752.314140356},
       ""},
      // The name given for the field comes before the CRS's.
      {{"--source-crs", "EPSG:4275", "--source-datum", "NTF_IGN"},
       "NTF_IGN RGF93   ",
       {6378249.2, 6356515.0, kept[2], kept[3]},
       ""},
      {{"--source-crs", "EPSG:4326"},
       "WGS 84  RGF93   ",
       {6378137.0, 6356752.314245179, kept[2], kept[3]},
       "kestov: warning: --source-crs EPSG:4326 (WGS 84) lies on an ellipsoid of 6378137 m by "
       "6356752.314245179 m (WGS 84), but "},
      // WGS 84's semi-minor axis is 0.1 mm from GRS 80's: the same ellipsoid at a millimetre.
      {{"--target-crs", "EPSG:4326"},
       "NTF     WGS 84  ",
       {6378249.2, 6356515.0, 6378137.0, 6356752.314245179},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systems);
    test::TempDir dir;
    std::vector<std::string> arguments = {"convert", ntf, "--to", "ntv2", "-o", "n.gsb"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test::ProcessResult made = test::RunKestovArguments(dir.path(), arguments);
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    const std::string bytes = test::ReadFileBytes(dir / "n.gsb");
    if (c.options.empty()) {
      EXPECT_TRUE(bytes == input);
    }
    ASSERT_EQ(bytes.size(), input.size());
    EXPECT_TRUE(bytes.substr(11 * 16) == input.substr(11 * 16));
    const Ntv2Crss o = OverviewCrss(bytes);
    EXPECT_EQ(o.systems, c.systems);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(o.axes[k], c.axes[k]) << "axis " << k;
    if (*c.warning == '\0') {
      EXPECT_EQ(made.standardError.find("warning"), std::string::npos) << made.standardError;
    } else {
      EXPECT_NE(made.standardError.find(c.warning), std::string::npos) << made.standardError;
      EXPECT_NE(made.standardError.find("states one of 6378249.2 m by 6356515 m (Clarke 1880 "
                                        "(IGN)) for its source"),
                std::string::npos)
          << made.standardError;
    }
  }
}

// GeoTIFF to NTv2 carries the GeoTIFF's CRSs back: their names (cut to 8 bytes) into SYSTEM_F
// and SYSTEM_T, their ellipsoids' axes into MAJOR_F .. MINOR_T; info names them.
TEST(ProjDataGrids, GeoTiffToNtv2CarriesTheCrsNamesAndEllipsoids) {
  KESTOV_REQUIRE_PROJ_DATA(folder);
  struct Case {
    const char* grid;
    std::vector<std::string> options;  // of the GeoTIFF export
    const char* info;                  // info's lines of the GeoTIFF's CRSs
    const char* systems;
    std::array<double, 4> axes;
  };
  const Case cases[] = {
      {"ntf_r93.gsb",
       {"--source-crs", "EPSG:4275", "--target-crs", "EPSG:4171"},
       "Source CRS:      'NTF' (EPSG:4275)\nTarget CRS:      'RGF93 v1' (EPSG:4171)\n",
       "NTF     RGF93 v1",
       {6378249.2, 6356515.0, 6378137.0, 6356752.314140356}},
      // Both ways on Bessel 1841: the source by its EPSG ellipsoid (its semi-minor axis from its
      // inverse flattening), the target by the axes the grid states.
      {"CHENYX06.gsb",
       {},
       "Source CRS:      'unknown geographic CRS on Bessel 1841'\n"
       "Target CRS:      'unknown geographic CRS on Bessel 1841'\n",
       "UNKNOWN UNKNOWN ",
       {6377397.155, 6356078.962818189, 6377397.155, 6356078.963}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    test::TempDir dir;
    std::vector<std::string> arguments = {
        "convert", (folder / c.grid).string(), "--to", "geotiff", "-o", "g.tif"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(test::RunKestovArguments(dir.path(), arguments).exitStatus, 0);
    const test::ProcessResult info = test::RunKestovArguments(dir.path(), {"info", "g.tif"});
    EXPECT_NE(info.standardOutput.find(c.info), std::string::npos) << info.standardOutput;
    const test::ProcessResult back =
        test::RunKestovArguments(dir.path(), {"convert", "g.tif", "--to", "ntv2", "-o", "n.gsb"});
    ASSERT_EQ(back.exitStatus, 0) << back.standardError;
    const Ntv2Crss o = OverviewCrss(test::ReadFileBytes(dir / "n.gsb"));
    EXPECT_EQ(o.systems, c.systems);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(o.axes[k], c.axes[k], 1e-6) << "axis " << k;
  }
}

}  // namespace
}  // namespace kestov
