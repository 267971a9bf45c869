// kestov diff on real files: what it says on stdout and stderr and its exit status for grids that
// agree, differ at a node, differ in sign or unit, or lie on other lattices, and its refusals.
#include "cli/DiffCommand.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "stats/GridPairFixture.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

// A: 25 x 21 nodes every quarter degree from 105 W, 30 N. Shifts are multiples of 1/64 second,
// which both forms hold exactly, and vary along both axes.
const GridHeader kHeaderA = InputHeader(25, 21, -105.0f, 0.25f, 30.0f, 0.25f);
// Column k and row i count from 1; the first value is the latitude shift, the second the longitude
// shift. The remainders keep latitude shifts within -40/64 to 56/64 and longitude shifts within
// -150/64 to 0. At k = 6, i = 4 the latitude gives 42 + 20 = 62, 62 - 40 = 22, 22/64 = 0.34375,
// the value of A that a report below quotes. Changing the formula changes those quoted numbers
// too.
std::pair<float, float> ShiftsA(std::int32_t k, std::int32_t i) {
  return {static_cast<float>((k * 7 + i * 5) % 97 - 40) / 64.0f,
          static_cast<float>(-((k * 3 + i * i * 11) % 151)) / 64.0f};
}

// Counts newline characters, so a last line without one is left out. A result of 1 therefore also
// requires the message to end its line.
std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Exit status 0 means no compared node differs by more than the tolerance, 3 that at least one
// does. A finding about sign or unit explains a difference but does not excuse it: those cases
// still expect 3.
TEST(DiffCommand, ReportsAndExitStatusesForGridsThatAgreeOrDiffer) {
  struct Case {
    const char* what;
    InputForm form;  // B's
    GridHeader header;
    NodeShifts shifts;
    std::vector<std::string> options;
    int exitStatus;
    std::vector<std::string> said;  // lines or parts of lines of stdout
  };
  const Case cases[] = {
      {"identical, B in the other form",
       InputForm::kAscii,
       kHeaderA,
       ShiftsA,
       {},
       0,
       {"Lattices:   the same; compared node by node\n", "Nodes:      525 compared, 0 outside B\n",
        "Tolerance:  0 seconds of arc; 0 nodes differ by more\n", "  largest  0 (0 m)\n",
        "  RMS      0 (0 m)\n"}},
      {"one node changed",
       InputForm::kBinary,
       kHeaderA,
       [](std::int32_t k, std::int32_t i) {
         auto s = ShiftsA(k, i);
         // Row 4, column 6 lies at 30 + 3 * 0.25 = 30.75 N and -105 + 5 * 0.25 = -103.75. Its
         // latitude shift goes from 0.34375 to 0.84375, both multiples of 1/64, so the report can
         // be matched digit for digit. The positive result shows that differences are B minus A.
         if (k == 6 && i == 4) s.first += 0.5f;
         return s;
       },
       {},
       3,
       {"Tolerance:  0 seconds of arc; 1 node differs by more\n",
        "  largest  0.5 (15.397942 m) at 30.75 N, 103.75 W (row 4, column 6 of A): A 0.34375, "
        "B 0.84375\n",
        "  beyond   1 node\n"}},
      {"one node changed, within the tolerance",
       InputForm::kBinary,
       kHeaderA,
       [](std::int32_t k, std::int32_t i) {
         auto s = ShiftsA(k, i);
         // The difference is exactly the tolerance given below, as both shifts are held without
         // rounding. Expecting status 0 fixes the comparison as strictly greater: a node at the
         // tolerance agrees. The reported -0.5 keeps its sign although the largest is chosen by
         // size.
         if (k == 6 && i == 4) s.second -= 0.5f;
         return s;
       },
       {"--tolerance", "0.5"},
       0,
       {"Tolerance:  0.5 seconds of arc; 0 nodes differ by more\n", "  largest  -0.5 ("}},
      {"longitude sign reversed",
       InputForm::kBinary,
       kHeaderA,
       [](std::int32_t k, std::int32_t i) {
         auto s = ShiftsA(k, i);
         // Negating the longitude alone leaves the latitude shifts equal, so the finding must be
         // reached for one component on its own.
         return std::pair{s.first, -s.second};
       },
       {},
       3,
       {"B's longitude shifts are A's with the opposite sign: one of them is positive east\n"}},
      {"B in minutes of arc, as text",
       InputForm::kAscii,
       kHeaderA,
       [](std::int32_t k, std::int32_t i) {
         auto s = ShiftsA(k, i);
         // A 32-bit quotient by 60 is rounded in general, so multiplying it back need not give A's
         // shift exactly. The finding has to allow for that rounding.
         return std::pair{s.first / 60, s.second / 60};
       },
       {},
       3,
       {"B's latitude shifts are A's divided by 60: B is in minutes of arc\n",
        "B's longitude shifts are A's divided by 60: B is in minutes of arc\n"}},
      {"a window leaves the changed node out",
       InputForm::kBinary,
       kHeaderA,
       [](std::int32_t k, std::int32_t i) {
         auto s = ShiftsA(k, i);
         // The changed node is the south-west corner, 30 N, 105 W, outside the window. Had it been
         // compared, its whole second of difference at tolerance 0 would give status 3. The window
         // starts one degree in on both axes, 1 / 0.25 + 1 = 5, and spans four steps, hence rows
         // and columns 5 to 9 and 25 nodes.
         if (k == 1 && i == 1) s.first += 1;
         return s;
       },
       {"--window", "31N,32N,104W,103W"},
       0,
       {"Window:     31 N..32 N, 104 W..103 W (rows 5-9, columns 5-9 of A)\n",
        "Nodes:      25 compared, 0 outside B\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case keeps an earlier case's B out of the way. A binary and an ASCII pair
    // both named b would make the bare name ambiguous, which diff refuses with status 2.
    TempDir run;
    WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, ShiftsA);
    WriteInputPair(c.form, run / "b", c.header, c.shifts);
    std::vector<std::string> arguments = {"diff", "a", "b"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessResult result = RunKestovArguments(run.path(), arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
    for (const std::string& said : c.said) {
      EXPECT_NE(result.standardOutput.find(said), std::string::npos)
          << "missing: " << said << "\nin:\n"
          << result.standardOutput;
    }
    // One summary line on stderr, naming both grids.
    EXPECT_EQ(Lines(result.standardError), 1u) << result.standardError;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // It stops after "b." because the extension depends on the form B was written in.
    EXPECT_EQ(result.standardError.rfind("a.las/.los (binary, 25 x 21) vs b.", 0), 0u)
        << result.standardError;
  }
}

// B at half A's spacing, shifted by a tenth of a degree, over part of A; its shifts a linear
// function of position, which the bilinear interpolation reproduces.
TEST(DiffCommand, BOnAnotherLatticeIsInterpolatedAndAsNodesOutsideItAreCounted) {
  TempDir run;
  // Takes a position in degrees and returns the latitude and longitude shifts there. Both grids
  // sample this one function, so any difference left comes from rounding or from wrong
  // interpolation.
  auto linear = [](double lon, double lat) {
    return std::pair{static_cast<float>(0.5 + 0.25 * (lon + 105) - 0.5 * (lat - 30)),
                     static_cast<float>(-1.0 + 0.125 * (lat - 30) + 0.75 * (lon + 105))};
  };
  WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, [&](std::int32_t k, std::int32_t i) {
    return linear(-105 + 0.25 * (k - 1), 30 + 0.25 * (i - 1));
  });
  // 103.9 W..101.525 W, 30.6 N..33.1 N: A's columns 6 to 14 and rows 4 to 13 lie inside.
  const GridHeader headerB = InputHeader(20, 21, -103.9f, 0.125f, 30.6f, 0.125f);
  // B's header holds -103.9 and 30.6 as 32-bit values, while the shifts are computed at the 64-bit
  // positions. Near 103.9 that rounding is at most about 3.8e-6 degrees, which the steepest slope,
  // 0.75, turns into less than 3e-6 seconds. This is why the run below uses a tolerance of 1e-5
  // and not 0.
  WriteInputPair(InputForm::kAscii, run / "b", headerB, [&](std::int32_t k, std::int32_t i) {
    return linear(-103.9 + 0.125 * (k - 1), 30.6 + 0.125 * (i - 1));
  });
  const ProcessResult result =
      RunKestovArguments(run.path(), {"diff", "a", "b.laa", "--json", "--tolerance", "1e-5"});
  // Stops here on failure, since parsing an empty or partial output would throw and hide the
  // messages printed with this check.
  ASSERT_EQ(result.exitStatus, 0) << result.standardError << result.standardOutput;
  const nlohmann::json j = nlohmann::json::parse(result.standardOutput);
  EXPECT_EQ(j["sameLattice"], false);
  // Columns 6 to 14 are 9 and rows 4 to 13 are 10, so 90 nodes are compared and 525 - 90 = 435 are
  // outside B. Nodes outside B are counted but do not raise the exit status, which is 0 above.
  EXPECT_EQ(j["nodes"]["compared"], 9 * 10);
  EXPECT_EQ(j["nodes"]["outsideB"], 25 * 21 - 9 * 10);
  EXPECT_EQ(j["nodes"]["beyondTolerance"], 0);
  EXPECT_LT(std::fabs(j["latitude"]["largest"]["arcSeconds"].get<double>()), 1e-5);
  EXPECT_EQ(j["b"]["columns"], 20);
  EXPECT_EQ(j["findings"].size(), 0u);
}

// A grid across 180 degrees, its longitudes running from 178 to 184: a window given across 180,
// or wholly west of it, takes A's nodes there, as the other commands take them.
TEST(DiffCommand, AWindowAcross180DegreesTakesTheNodesOfAGridThatRunsBeyondIt) {
  struct Case {
    const char* window;
    const char* said;
  };
  // On a grid starting at 178 with quarter-degree steps, 179 E is column (179 - 178) / 0.25 + 1 =
  // 5. 179 W must be read as 181, column 13, and 179.5 W as 180.5, column 11. 181 E names the same
  // meridian as 179 W and must give the same columns.
  const Case cases[] = {
      {"19S,18S,179E,179W", "(rows 5-9, columns 5-13 of A)\n"},
      {"19S,18S,179.5W,179W", "(rows 5-9, columns 11-13 of A)\n"},
      {"19S,18S,179E,181E", "(rows 5-9, columns 5-13 of A)\n"},
  };
  TempDir run;
  WriteInputPair(InputForm::kBinary, run / "a", InputHeader(25, 21, 178.0f, 0.25f, -20.0f, 0.25f),
                 ShiftsA);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // A grid compared with itself agrees whatever nodes are taken, so the range of rows and
    // columns in the output is what tells a right window from a wrong one.
    const ProcessResult result =
        RunKestovArguments(run.path(), {"diff", "a", "a", "--window", c.window});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_NE(result.standardOutput.find(c.said), std::string::npos) << result.standardOutput;
  }
}

// A pair against its own exports, in either order: the exports hold the shifts and the node
// positions exactly (GeoTIFF's longitudes positive east, negated back by its reader), so the
// grids agree at tolerance 0. B's window export covers part of A.
TEST(DiffCommand, APairAgreesWithItsOwnNtv2AndGeoTiffExports) {
  TempDir run;
  // Shifts off the multiples of 1/64 and a spacing of 1/3 degree, which no 32-bit real holds.
  const GridHeader header = InputHeader(30, 24, 5.5f, 1.0f / 3, -40.0f, 0.25f);
  WriteInputPair(InputForm::kBinary, run / "p", header, [](std::int32_t k, std::int32_t i) {
    return std::pair{0.1f * static_cast<float>(k) - 0.37f * static_cast<float>(i % 5),
                     -1.3f + 0.011f * static_cast<float>(k * i)};
  });
  for (const std::vector<std::string>& convert : std::vector<std::vector<std::string>>{
           {"convert", "p", "--to", "ntv2", "-o", "p"},
           {"convert", "p", "--to", "geotiff", "-o", "p"},
           {"convert", "p", "--to", "ntv2", "-o", "part", "--window", "-37,-35,8,12"},
           {"convert", "p", "--to", "geotiff", "-o", "part", "--window", "-37,-35,8,12"}}) {
    const ProcessResult made = RunKestovArguments(run.path(), convert);
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  }
  struct Case {
    std::string a, b;
    const char* said;
  };
  const Case cases[] = {
      {"p", "p.gsb", "B:          p.gsb (NTv2 sub-grid 'KESTOV', 30 x 24)"},
      {"p.gsb", "p", "A:          p.gsb (NTv2"},
      {"p.las", "p.tif", "B:          p.tif (GeoTIFF"},
      {"p.tif", "p.gsb", "Lattices:   the same; compared node by node"},
      {"p", "part.gsb", "outside B"},
      {"part.tif", "p.los", "Nodes:      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    const ProcessResult result = RunKestovArguments(run.path(), {"diff", c.a, c.b});
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    EXPECT_NE(result.standardOutput.find("0 nodes differ by more"), std::string::npos)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find(c.said), std::string::npos) << result.standardOutput;
  }
}

// --from text reads A or B as node values from text where it is neither a pair nor a grid file
// by its first bytes, as check and assemble do; the other input keeps its own form.
TEST(DiffCommand, NodeValuesFromTextAsEitherInput) {
  TempDir run;
  // East-positive longitudes and shifts; one line commented, the rows out of order.
  WriteFileBytes(run / "n.txt",
                 "# lat lon dlat dlon\n46.05 2.00 0.20 0.60\n46.00 2.00 0.10 0.50\n"
                 "46.00 2.05 0.11 0.51\n46.05 2.05 0.21 0.61\n");
  WriteFileBytes(run / "m.txt",
                 "46.05 2.00 0.20 0.60\n46.00 2.00 0.10 0.50\n46.00 2.05 0.11 0.51\n"
                 "46.05 2.05 0.21 0.71\n");
  const std::vector<std::string> text = {
      "--from", "text", "--columns", "lat,lon,dlat,dlon", "--longitude-positive", "east"};
  auto with = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), text.begin(), text.end());
    return arguments;
  };
  ASSERT_EQ(RunKestovArguments(run.path(), with({"convert", "n.txt", "--to", "ntv2", "-o", "n"}))
                .exitStatus,
            0);
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* said;  // on stdout, or on stderr for a refusal
  };
  const Case cases[] = {
      {with({"diff", "n.txt", "n.gsb"}), 0, "A:          n.txt (text, 2 x 2)"},
      {with({"diff", "n.gsb", "n.txt"}), 0, "Lattices:   the same; compared node by node"},
      // --subgrid names the grid file's sub-grid; the text's one grid has no name.
      {with({"diff", "n.txt", "n.gsb", "--subgrid", "KESTOV"}), 0, "0 nodes differ by more"},
      // 0.1" more in the longitude shift east-positive is 0.1" less positive west.
      {with({"diff", "n.txt", "m.txt"}), 3,
       "  largest  -0.099999964 (-2.1498184 m) at 46.05 N, 2.05 E (row 2, column 2 of A): A -0.61, "
       "B -0.71"},
      {{"diff", "n.gsb", "n.txt"}, 1, "read failed on file 'n.txt'"},
      {{"diff", "n.gsb", "n.gsb", "--columns", "lat,lon,dlat,dlon"},
       2,
       "--columns: only --from text takes it"},
      {{"diff", "n.txt", "n.gsb", "--from", "text", "--columns", "lat,lon,dlat,dlon"},
       2,
       "--longitude-positive: --from text needs"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProcessResult result = RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
    const std::string& where =
        c.exitStatus == 0 || c.exitStatus == 3 ? result.standardOutput : result.standardError;
    EXPECT_NE(where.find(c.said), std::string::npos) << where;
  }
}

TEST(DiffCommand, SubGridsAreChosenByName) {
  TempDir run;
  WriteFileBytes(run / "two.gsb", MakeNtv2(ParentAndChild(), false));
  std::vector<Ntv2SubGrid> renamed = ParentAndChild();
  renamed[0].name = "PARENT2";
  renamed[1].name = "CHILD2";
  renamed[1].parent = "PARENT2";
  WriteFileBytes(run / "other.gsb", MakeNtv2(renamed, true));
  Ntv2SubGrid child = ParentAndChild()[1];
  child.parent = "NONE";
  WriteFileBytes(run / "child.gsb", MakeNtv2({child}, false));
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* said;  // on stdout for 0 and 3, on stderr otherwise
  };
  const Case cases[] = {
      {{"--subgrid", "CHILD1", "two.gsb", "two.gsb"}, 0, "sub-grid 'CHILD1', 5 x 5"},
      // Sub-grid 0 of each file holds other values than sub-grid 1 (NodeValue by sub-grid).
      {{"--subgrid", "CHILD1", "two.gsb", "child.gsb"}, 3, "Lattices:   the same"},
      {{"--subgrid", "PARENT2", "other.gsb", "two.gsb", "--quiet"},
       2,
       "--subgrid: 'two.gsb' has no sub-grid named 'PARENT2'; its sub-grids are 'PARENT1', "
       "'CHILD1'"},
      // A set of several against one grid: which of A's sub-grids is compared must be said.
      {{"two.gsb", "child.gsb"},
       2,
       "--subgrid: 'two.gsb' holds 2 sub-grids ('PARENT1', 'CHILD1'); diff needs one of them"},
      // Two sets of several are paired by name; one grid against a set takes PROJ's choice.
      {{"two.gsb", "two.gsb"}, 0, "Sub-grids:  2 paired by name, 0 added, 0 removed\n"},
      {{"child.gsb", "other.gsb"}, 3, "Used:       'CHILD2' 25 nodes\n"},
      {{"--subgrid", "CHILD1", "a", "a"}, 2, "--subgrid: neither A nor B"},
      {{"a", "child.gsb"},
       2,
       "B: B, 50.01666666666667 N..50.0333333333333 N, 10.01666666666667 E..10.03333333333333 E, "
       "covers none of A's nodes (A: "
       "30 N..35 N, 105 W..99 W)"},
      {{"a", "a.txt"}, 1, "kestov: read failed on file 'a.txt': neither an NTv2 file"},
  };
  WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, ShiftsA);
  WriteFileBytes(run / "a.txt", "NUM_ORED is not a grid\n");
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"diff"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProcessResult result = RunKestovArguments(run.path(), arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
    const std::string& text =
        c.exitStatus == 0 || c.exitStatus == 3 ? result.standardOutput : result.standardError;
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    if (c.exitStatus == 1 || c.exitStatus == 2) {
      EXPECT_EQ(result.standardOutput, "");
    }
  }
}

// Where B lies against A: an overlap of one column or one row on A's edge is an overlap, a window
// of B's extent gives the 1-based numbers of A's first and last rows and columns inside it, and
// the lattices are the same only when every count and edge agrees.
TEST(DiffCommand, TheOverlapAndTheLatticeOfBAgainstA) {
  struct Case {
    const char* what;
    GridHeader b;
    const char* window;  // B's extent
    bool sameLattice;
    int firstRow, lastRow, firstColumn, lastColumn;  // of A, 1-based
  };
  // A spans 105 W..99 W, 30 N..35 N at a quarter degree.
  const Case cases[] = {
      {"the same lattice", kHeaderA, "30N,35N,105W,99W", true, 1, 21, 1, 25},
      {"two columns east of A", InputHeader(25, 21, -104.5f, 0.25f, 30.0f, 0.25f),
       "30N,35N,104.5W,98.5W", false, 1, 21, 3, 25},
      {"two rows north of A", InputHeader(25, 21, -105.0f, 0.25f, 30.5f, 0.25f),
       "30.5N,35.5N,105W,99W", false, 3, 21, 1, 25},
      {"B's east column is A's west column", InputHeader(25, 21, -111.0f, 0.25f, 30.0f, 0.25f),
       "30N,35N,111W,105W", false, 1, 21, 1, 1},
      {"B's north row is A's south row", InputHeader(25, 21, -105.0f, 0.25f, 25.0f, 0.25f),
       "25N,30N,105W,99W", false, 1, 1, 1, 25},
      {"B's west column is A's east column", InputHeader(25, 21, -99.0f, 0.25f, 30.0f, 0.25f),
       "30N,35N,99W,93W", false, 1, 21, 25, 25},
      // The other edges, and the other count, the same as A's (the spacing follows).
      {"only the row count differs", InputHeader(25, 41, -105.0f, 0.25f, 30.0f, 0.125f),
       "30N,35N,105W,99W", false, 1, 21, 1, 25},
      {"only the column count differs", InputHeader(49, 21, -105.0f, 0.125f, 30.0f, 0.25f),
       "30N,35N,105W,99W", false, 1, 21, 1, 25},
      {"only the west edge differs", InputHeader(25, 21, -103.5f, 0.1875f, 30.0f, 0.25f),
       "30N,35N,103.5W,99W", false, 1, 21, 7, 25},
      {"only the south edge differs", InputHeader(25, 21, -105.0f, 0.25f, 32.5f, 0.125f),
       "32.5N,35N,105W,99W", false, 11, 21, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run;
    WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, ShiftsA);
    WriteInputPair(InputForm::kBinary, run / "b", c.b, ShiftsA);
    const ProcessResult text =
        RunKestovArguments(run.path(), {"diff", "a", "b", "--tolerance", "1000", "--quiet"});
    EXPECT_EQ(text.exitStatus, 0) << text.standardError;
    EXPECT_EQ(text.standardOutput.find("Lattices:   the same") != std::string::npos, c.sameLattice)
        << text.standardOutput;
    const ProcessResult json = RunKestovArguments(
        run.path(),
        {"diff", "a", "b", "--tolerance", "1000", "--quiet", "--json", "--window", c.window});
    ASSERT_EQ(json.exitStatus, 0) << json.standardError;
    const nlohmann::json j = nlohmann::json::parse(json.standardOutput);
    EXPECT_EQ(j["sameLattice"], c.sameLattice);
    EXPECT_EQ(j["window"]["firstRow"], c.firstRow);
    EXPECT_EQ(j["window"]["lastRow"], c.lastRow);
    EXPECT_EQ(j["window"]["firstColumn"], c.firstColumn);
    EXPECT_EQ(j["window"]["lastColumn"], c.lastColumn);
  }
}

TEST(DiffCommand, JsonHoldsTheReportAsOneObject) {
  TempDir run;
  WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, ShiftsA);
  WriteInputPair(InputForm::kBinary, run / "b", kHeaderA, [](std::int32_t k, std::int32_t i) {
    auto s = ShiftsA(k, i);
    if (k == 25 && i == 21) s.second -= 0.25f;
    return s;
  });
  const ProcessResult result =
      RunKestovArguments(run.path(), {"diff", "a", "b", "--json", "--quiet"});
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.standardError, "");
  const nlohmann::json j = nlohmann::json::parse(result.standardOutput);
  EXPECT_EQ(j["sameLattice"], true);
  EXPECT_EQ(j["tolerance"], 0.0);
  EXPECT_EQ(j["nodes"]["compared"], 525);
  EXPECT_EQ(j["nodes"]["beyondTolerance"], 1);
  EXPECT_EQ(j["latitude"]["beyondTolerance"], 0);
  const nlohmann::json& largest = j["longitude"]["largest"];
  EXPECT_EQ(largest["row"], 21);
  EXPECT_EQ(largest["column"], 25);
  EXPECT_EQ(largest["latitude"], 35.0);
  EXPECT_EQ(largest["longitude"], -99.0);
  EXPECT_EQ(largest["a"], ShiftsA(25, 21).second);
  EXPECT_EQ(largest["arcSeconds"], -0.25);
  EXPECT_NEAR(largest["metres"].get<double>(), -6.339456, 1e-6);  // along the parallel at 35 N
  EXPECT_DOUBLE_EQ(j["longitude"]["mean"]["arcSeconds"].get<double>(), -0.25 / 525);
  // In metres: one node of -6.339456 m among 525, and nothing at all in latitude.
  EXPECT_NEAR(j["longitude"]["mean"]["metres"].get<double>(), -0.012075154, 1e-9);
  EXPECT_NEAR(j["longitude"]["rms"]["metres"].get<double>(), 0.276676543, 1e-8);
  EXPECT_EQ(j["latitude"]["mean"]["metres"], 0.0);
  EXPECT_EQ(j["latitude"]["rms"]["metres"], 0.0);
  EXPECT_EQ(j["latitude"]["largest"]["metres"], 0.0);
  EXPECT_EQ(j["window"]["lastColumn"], 25);
}

// The picture's own content is judged in the picture tests; here: it is written whatever the
// exit status, in the form its name asks for, and said in the summary line.
TEST(DiffCommand, APictureOfTheDifferences) {
  TempDir run;
  WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, ShiftsA);
  WriteInputPair(InputForm::kBinary, run / "b", kHeaderA, [](std::int32_t k, std::int32_t i) {
    auto s = ShiftsA(k, i);
    // The latitude difference grows by about 0.01 per column to 0.25 at column 25. Columns 11 and
    // up pass the tolerance of 0.1, which gives status 3 and so shows that a failing comparison
    // still writes its picture.
    return std::pair{s.first + 0.01f * static_cast<float>(k), s.second};
  });
  // A name without an extension is a PNG and gets ".png", as plot's -o does.
  const std::pair<const char*, const char*> names[] = {
      {"d.png", "d.png"}, {"d.SVG", "d.SVG"}, {"e", "e.png"}};
  for (const auto& [given, name] : names) {
    SCOPED_TRACE(given);
    const ProcessResult result =
        RunKestovArguments(run.path(), {"diff", "a", "b", "--plot", given, "--tolerance", "0.1"});
    EXPECT_EQ(result.exitStatus, 3) << result.standardError;
    // The newline after the name requires the picture to come last in the summary line.
    EXPECT_NE(result.standardError.find(std::string("; picture ") + name + "\n"), std::string::npos)
        << result.standardError;
    const std::string bytes = ReadFileBytes(run / name);
    // The third character is S in d.SVG and p in d.png and e.png, so it tells the SVG from the two
    // PNG files. The capital extension also checks that the form is chosen regardless of case.
    if (name[2] != 'S') {
      EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else {
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
    }
  }
}

TEST(DiffCommand, RefusalsAndReadFailures) {
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* named;  // what the one line of stderr must name
  };
  // Status 2 marks arguments that are refused, status 1 a grid that was found but could not be
  // read. The name both is ambiguous, while both.laa picks the ASCII pair. The window at 40 N is
  // in order but lies north of the grid, which ends at 35 N.
  const Case cases[] = {
      {{"diff", "missing", "a"}, 2, "A: no pair named 'missing'"},
      {{"diff", "a", "missing"}, 2, "B: no pair named 'missing'"},
      {{"diff", "a"}, 2, "B"},
      {{"diff", "a", "both"}, 2, "B: both a binary and an ASCII transfer pair"},
      {{"diff", "a", "a", "--tolerance", "-1"}, 2, "--tolerance"},
      {{"diff", "a", "a", "--tolerance", "nan"}, 2, "--tolerance"},
      {{"diff", "a", "a", "--tolerance", "wide"}, 2, "--tolerance"},
      {{"diff", "a", "a", "--window", "40N,41N,104W,103W"}, 2, "--window"},
      {{"diff", "a", "a", "--window", "32N,31N,104W,103W"}, 2, "--window"},
      {{"diff", "a", "a", "--window", "31N,32N,103W,104W"},
       2,
       "--window: the limits are not in order (south before north, west before east)"},
      {{"diff", "a", "a", "--window", "31N,32N,104W"}, 2, "--window"},
      {{"diff", "a", "short"}, 1, "short.las"},
      {{"diff", "a", "both.laa", "--plot", "a.los"},
       2,
       "--plot: 'a.los' ends in '.los'; a picture is written as FILE.png or FILE.svg"},
      {{"diff", "a", "a", "--plot", "d.gif"}, 2, "--plot: 'd.gif' ends in '.gif'"},
      {{"diff", "a", "a", "--plot", "pictures/"}, 2, "--plot: 'pictures/' names a folder"},
      // A GeoTIFF named as a picture is still an input.
      {{"diff", "a", "g.png", "--plot", "g.png"}, 2, "--plot: 'g.png' cannot take the picture"},
  };
  TempDir run;
  WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, ShiftsA);
  WriteInputPair(InputForm::kBinary, run / "both", kHeaderA, ShiftsA);
  WriteInputPair(InputForm::kAscii, run / "both", kHeaderA, ShiftsA);
  // A binary pair whose files end in its sixth row.
  WriteInputPair(InputForm::kBinary, run / "short", kHeaderA, ShiftsA);
  for (const char* name : {"short.las", "short.los"}) {
    // Six whole records and ten bytes remain: the header record, five rows and the start of the
    // sixth. With the header intact, the failure comes from reading the rows and is a read
    // failure, not a refusal.
    fs::resize_file(run / name, static_cast<std::uintmax_t>(BinaryRecordLength(25) * 6 + 10));
  }
  ASSERT_EQ(
      RunKestovArguments(run.path(), {"convert", "a", "--to", "geotiff", "-o", "g"}).exitStatus, 0);
  // The new extension passes the check on picture names, so the refusal has to come from the clash
  // with input B. The file is still taken as a GeoTIFF, which shows that its content decides and
  // not its name.
  fs::rename(run / "g.tif", run / "g.png");
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProcessResult result = RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    // Nothing may reach stdout in these cases, even when reading fails partway through the rows,
    // so a caller does not mistake a partial report for a result.
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(Lines(result.standardError), 1u) << result.standardError;
    EXPECT_NE(result.standardError.find(c.named), std::string::npos) << result.standardError;
  }
}

TEST(DiffCommand, ATolerancesUnit) {
  struct Case {
    const char* text;
    bool taken;
    double value;
    bool metres;
  };
  const Case cases[] = {
      {"0.0003", true, 0.0003, false}, {"0.0003arcsec", true, 0.0003, false},
      {"1cm", true, 0.01, true},       {"5mm", true, 0.005, true},
      {"2 m", true, 2, true},          {"0", true, 0, false},
      {"", false, 0, false},           {"cm", false, 0, false},
      {"-1mm", false, 0, false},       {"1km", false, 0, false},
      {"inf", false, 0, false},        {"1e999", false, 0, false},
      {"1 cm x", false, 0, false},     {"0.5 seconds", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<cli::DiffTolerance> t = cli::ParseTolerance(c.text);
    ASSERT_EQ(t.has_value(), c.taken);
    if (!t) continue;
    EXPECT_DOUBLE_EQ(t->value, c.value);
    EXPECT_EQ(t->metres, c.metres);
  }
}

// A tolerance in metres holds the horizontal size of a node's difference: the one changed node
// of 0.5" in latitude at 30.75 N is 15.397942 m.
TEST(DiffCommand, AToleranceInMetresTakesTheHorizontalSizeOfADifference) {
  TempDir run;
  WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, ShiftsA);
  WriteInputPair(InputForm::kBinary, run / "b", kHeaderA, [](std::int32_t k, std::int32_t i) {
    auto s = ShiftsA(k, i);
    if (k == 6 && i == 4) s.first += 0.5f;
    return s;
  });
  const std::pair<const char*, int> cases[] = {{"16m", 0},     {"1540cm", 0},    {"1539cm", 3},
                                               {"15397mm", 3}, {"0.5arcsec", 0}, {"0.4", 3}};
  for (const auto& [tolerance, exitStatus] : cases) {
    SCOPED_TRACE(tolerance);
    const ProcessResult result = RunKestovArguments(
        run.path(), {"diff", "a", "b", "--json", "--quiet", "--tolerance", tolerance});
    ASSERT_EQ(result.exitStatus, exitStatus) << result.standardError;
    const nlohmann::json j = nlohmann::json::parse(result.standardOutput);
    EXPECT_EQ(j["toleranceUnit"],
              std::string(tolerance).find('m') != std::string::npos ? "metres" : "arcSeconds");
    EXPECT_EQ(j["nodes"]["beyondTolerance"], exitStatus == 0 ? 0 : 1);
    const nlohmann::json& h = j["horizontal"];
    EXPECT_EQ(h["nodes"], 525);
    EXPECT_NEAR(h["largest"]["metres"].get<double>(), 15.397942, 1e-6);
    EXPECT_EQ(h["largest"]["row"], 4);
    EXPECT_EQ(h["largest"]["column"], 6);
    EXPECT_NEAR(h["rms"].get<double>(), 15.397942 / std::sqrt(525.0), 1e-6);
  }
  const ProcessResult text =
      RunKestovArguments(run.path(), {"diff", "a", "b", "--tolerance", "1cm"});
  EXPECT_EQ(text.exitStatus, 3);
  for (const char* said :
       {"Tolerance:  0.01 m horizontally; 1 node differs by more\n",
        "Horizontal size of the differences (metres on GRS 80):\n  largest  15.397942 m at 30.75 "
        "N, 103.75 W (row 4, column 6 of A)\n"}) {
    EXPECT_NE(text.standardOutput.find(said), std::string::npos) << text.standardOutput;
  }
  EXPECT_NE(text.standardError.find("beyond the tolerance of 0.01 m horizontally"),
            std::string::npos)
      << text.standardError;
}

// cct's shifts at the nodes of `grid` (degrees from `south`, `west` every `step`, `rows` x
// `columns`), seconds of arc, latitude north-positive and longitude WEST-positive, row by row
// from the south-west; NaN where cct moves none.
std::vector<std::pair<double, double>> CctShifts(const fs::path& folder, const std::string& grid,
                                                 double south, double west, double step, int rows,
                                                 int columns) {
  std::ostringstream points;
  points.precision(17);
  for (int i = 0; i < rows; ++i) {
    for (int k = 0; k < columns; ++k)
      points << west + k * step << " " << south + i * step << " 0 0\n";
  }
  WriteFileBytes(folder / "points.txt", points.str());
  const ProcessResult r =
      RunCommand(folder, "PROJ_NETWORK=OFF PROJ_DEBUG=0 cct -d 12 +proj=hgridshift +grids=./" +
                             grid + " points.txt");
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  std::vector<std::pair<double, double>> shifts;
  std::istringstream lines(r.standardOutput);
  for (std::string line; std::getline(lines, line) && shifts.size() < points.str().size();) {
    if (line.empty() || line[0] == '#' || line.rfind(" (", 0) == 0) continue;
    std::istringstream fields(line);
    double x = NAN, y = NAN;
    fields >> x >> y;
    const std::size_t n = shifts.size();
    const double inLon = west + static_cast<double>(n % static_cast<std::size_t>(columns)) * step;
    const double inLat = south + static_cast<double>(n / static_cast<std::size_t>(columns)) * step;
    shifts.emplace_back((y - inLat) * 3600, -(x - inLon) * 3600);
  }
  EXPECT_EQ(shifts.size(), static_cast<std::size_t>(rows * columns));
  return shifts;
}

// One grid against a file of several sub-grids: at A's nodes, B's shift from the sub-grid that
// PROJ chooses there, the child on its own border, as cct gives it; the sub-grids used counted.
TEST(DiffCommand, AGridAgainstASetIsComparedAsProjAppliesTheSet) {
  KESTOV_REQUIRE_TOOL("cct");
  TempDir run;
  WriteFileBytes(run / "two.gsb", MakeNtv2(ParentAndChild(), false));
  TiffImage child = ChildImage("CHILD1", "PARENT1");
  TiffImage parent;
  parent.gridName = "PARENT1";
  WriteFileBytes(run / "two.tif", MakeGeoTiff({parent, child}));
  for (const char* name : {"PARENT1", "CHILD1"}) {
    ASSERT_EQ(RunKestovArguments(run.path(), {"convert", "two.gsb", "--subgrid", name, "--to",
                                              "ntv2", "-o", name, "--quiet"})
                  .exitStatus,
              0);
  }
  // A: 15 x 19 nodes every 15" from 10°0'15" E, 50°0'15" N; the child's borders are among
  // its rows and columns. Its values are those of NodeValue's sub-grid 0.
  WriteFileBytes(run / "a.gsb",
                 MakeNtv2({{"A", "NONE", 180015, 180225, -36285, -36015, 15, 15}}, false));
  struct Case {
    std::string a, b;
    int exitStatus;
    std::int64_t beyond;
    std::vector<std::pair<std::string, std::int64_t>> used;
  };
  const Case cases[] = {
      {"CHILD1.gsb", "two.gsb", 0, 0, {{"CHILD1", 25}}},
      {"CHILD1.gsb", "two.tif", 0, 0, {{"CHILD1", 25}}},
      // The parent's 4 nodes on the child are the child's there.
      {"PARENT1.gsb", "two.gsb", 3, 4, {{"PARENT1", 26}, {"CHILD1", 4}}},
      {"a.gsb", "two.gsb", 3, 285, {{"PARENT1", 260}, {"CHILD1", 25}}},
      {"a.gsb", "two.tif", 3, 285, {{"PARENT1", 260}, {"CHILD1", 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    const ProcessResult result =
        RunKestovArguments(run.path(), {"diff", c.a, c.b, "--json", "--quiet"});
    ASSERT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
    const nlohmann::json j = nlohmann::json::parse(result.standardOutput);
    EXPECT_EQ(j["comparison"], "applied");
    EXPECT_EQ(j["b"]["subGrids"], nlohmann::json::array({"PARENT1", "CHILD1"}));
    EXPECT_EQ(j["nodes"]["beyondTolerance"], c.beyond);
    EXPECT_EQ(j["nodes"]["outsideB"], 0);
    ASSERT_EQ(j["subGridsUsed"].size(), c.used.size());
    for (std::size_t u = 0; u < c.used.size(); ++u) {
      EXPECT_EQ(j["subGridsUsed"][u]["name"], c.used[u].first);
      EXPECT_EQ(j["subGridsUsed"][u]["nodes"], c.used[u].second);
    }
    if (c.a != "a.gsb") continue;
    // B - A at every node from cct's shifts and A's own values: the mean, the RMS and the
    // largest agree, within A's values as PROJ holds them (32-bit radians); B's value at the
    // largest is cct's.
    const auto shifts =
        CctShifts(run.path(), c.b, 50 + 15.0 / 3600, 10 + 15.0 / 3600, 15.0 / 3600, 15, 19);
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(which == 0 ? "latitude" : "longitude");
      auto b = [&](std::int64_t i, std::int64_t k) {
        const auto& s = shifts[static_cast<std::size_t>(i * 19 + k)];
        return which == 0 ? s.first : s.second;
      };
      double sum = 0, squares = 0, largest = 0;
      for (int i = 0; i < 15; ++i) {
        for (int k = 0; k < 19; ++k) {
          const double d = b(i, k) - NodeValue(0, i, k, which);
          sum += d;
          squares += d * d;
          largest = std::max(largest, std::fabs(d));
        }
      }
      const nlohmann::json& axis = j[which == 0 ? "latitude" : "longitude"];
      EXPECT_NEAR(axis["mean"]["arcSeconds"].get<double>(), sum / 285, 3e-5);
      EXPECT_NEAR(axis["rms"]["arcSeconds"].get<double>(), std::sqrt(squares / 285), 3e-5);
      const nlohmann::json& l = axis["largest"];
      EXPECT_NEAR(std::fabs(l["arcSeconds"].get<double>()), largest, 3e-5);
      const std::int64_t row = l["row"].get<std::int64_t>() - 1;
      const std::int64_t column = l["column"].get<std::int64_t>() - 1;
      EXPECT_NEAR(l["b"].get<double>(), b(row, column), 1e-6);
    }
  }
  // The text says the same.
  const ProcessResult text = RunKestovArguments(run.path(), {"diff", "PARENT1.gsb", "two.gsb"});
  EXPECT_EQ(text.exitStatus, 3);
  for (const char* said : {"B:          two.gsb (NTv2, little-endian, 2 sub-grids), applied as "
                           "PROJ applies it\n",
                           "Used:       'PARENT1' 26 nodes, 'CHILD1' 4 nodes\n",
                           "Nodes:      30 compared, 0 outside B\n"}) {
    EXPECT_NE(text.standardOutput.find(said), std::string::npos) << text.standardOutput;
  }
  // A window of A's nodes and a picture, as for two grids.
  const ProcessResult window = RunKestovArguments(
      run.path(),
      {"diff", "PARENT1.gsb", "two.gsb", "--window", "50.01,50.06,10.01,10.04", "--plot", "d.png"});
  EXPECT_EQ(window.exitStatus, 3) << window.standardError;
  // The nodes that cover the window: 5 rows and 4 columns of A.
  EXPECT_NE(window.standardOutput.find("Used:       'PARENT1' 16 nodes, 'CHILD1' 4 nodes\n"),
            std::string::npos)
      << window.standardOutput;
  EXPECT_EQ(ReadFileBytes(run / "d.png").substr(0, 4), "\x89PNG");
  // A set none of whose sub-grids covers A is refused.
  WriteInputPair(InputForm::kBinary, run / "far", kHeaderA, ShiftsA);
  const ProcessResult far = RunKestovArguments(run.path(), {"diff", "far", "two.gsb"});
  EXPECT_EQ(far.exitStatus, 2);
  EXPECT_NE(far.standardError.find("B: no sub-grid of B covers any of A's nodes (A: 30 N..35 N"),
            std::string::npos);
}

// The first node's latitude accuracy in an NTv2 file of ParentAndChild made by MakeNtv2
// (little-endian), raised by `by` seconds of arc.
void RaiseFirstAccuracy(std::string& file, float by) {
  const std::size_t at = 11 * 16 + 11 * 16 + 8;
  float value = 0;
  std::memcpy(&value, file.data() + at, 4);
  value += by;
  std::memcpy(file.data() + at, &value, 4);
}

// Two releases of a set: sub-grids paired by name, the added and removed listed, each pair
// compared with its accuracies; the JSON a change summary.
TEST(DiffCommand, TwoSetsArePairedByName) {
  TempDir run;
  const std::string prev = MakeNtv2(ParentAndChild(), false);
  WriteFileBytes(run / "prev.gsb", prev);
  WriteFileBytes(run / "same.gsb", MakeNtv2(ParentAndChild(), true));
  std::string accuracy = prev;
  RaiseFirstAccuracy(accuracy, 0.25f);
  WriteFileBytes(run / "accuracy.gsb", accuracy);
  // The child renamed and moved east by a minute; a second child added after it.
  std::vector<Ntv2SubGrid> renamed = ParentAndChild();
  renamed[1].name = "CITY";
  renamed[1].eLong -= 60;
  renamed[1].wLong -= 60;
  Ntv2SubGrid town = ParentAndChild()[1];
  town.name = "TOWN";
  renamed.push_back(town);
  WriteFileBytes(run / "renamed.gsb", MakeNtv2(renamed, false));
  struct Case {
    const char* b;
    std::vector<std::string> options;
    int exitStatus;
    std::vector<std::string> added, removed, changed, unchanged;
    std::int64_t accuracyBeyond;  // of PARENT1
  };
  const Case cases[] = {
      {"same.gsb", {}, 0, {}, {}, {}, {"PARENT1", "CHILD1"}, 0},
      {"accuracy.gsb", {}, 3, {}, {}, {"PARENT1"}, {"CHILD1"}, 1},
      {"accuracy.gsb", {"--tolerance", "0.25"}, 0, {}, {}, {}, {"PARENT1", "CHILD1"}, 0},
      // 0.25" of latitude is 7.7 m.
      {"accuracy.gsb", {"--tolerance", "7m"}, 3, {}, {}, {"PARENT1"}, {"CHILD1"}, 1},
      {"renamed.gsb", {}, 3, {"CITY", "TOWN"}, {"CHILD1"}, {}, {"PARENT1"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.b) + (c.options.empty() ? "" : " " + c.options[1]));
    std::vector<std::string> arguments = {"diff", "prev.gsb", c.b, "--json", "--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessResult result = RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
    const nlohmann::json j = nlohmann::json::parse(result.standardOutput);
    EXPECT_EQ(j["comparison"], "sets");
    EXPECT_EQ(j["differs"], c.exitStatus == 3);
    std::vector<std::string> added, removed;
    for (const nlohmann::json& g : j["added"]) added.push_back(g["name"]);
    for (const nlohmann::json& g : j["removed"]) removed.push_back(g["name"]);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(j["changed"].get<std::vector<std::string>>(), c.changed);
    EXPECT_EQ(j["unchanged"].get<std::vector<std::string>>(), c.unchanged);
    ASSERT_EQ(j["pairs"].size(), c.unchanged.size() + c.changed.size());
    const nlohmann::json& parent = j["pairs"][0];
    EXPECT_EQ(parent["name"], "PARENT1");
    EXPECT_EQ(parent["accuracies"]["beyondTolerance"], c.accuracyBeyond);
    EXPECT_EQ(parent["nodes"]["beyondTolerance"], 0);
    if (c.accuracyBeyond > 0) {
      const nlohmann::json& l = parent["accuracies"]["latitude"]["largest"];
      EXPECT_EQ(l["arcSeconds"], 0.25);
      EXPECT_EQ(l["row"], 1);
      EXPECT_EQ(l["column"], 6);
    }
  }
  const ProcessResult text = RunKestovArguments(run.path(), {"diff", "prev.gsb", "renamed.gsb"});
  EXPECT_EQ(text.exitStatus, 3);
  for (const char* said :
       {"Sub-grids:  1 paired by name, 2 added, 1 removed\n",
        "Added:      'CITY' (in 'PARENT1'): 50.01666666666667 N..50.0333333333333 N, ",
        "Removed:    'CHILD1' (in 'PARENT1'): ",
        "Tolerance:  0 seconds of arc; 0 of 1 paired sub-grids differ by more\n",
        "\nSub-grid 'PARENT1':\nA:          prev.gsb (NTv2 sub-grid 'PARENT1'"}) {
    EXPECT_NE(text.standardOutput.find(said), std::string::npos) << said << text.standardOutput;
  }
  const ProcessResult window =
      RunKestovArguments(run.path(), {"diff", "prev.gsb", "same.gsb", "--window", "50,50.1,10,11"});
  EXPECT_EQ(window.exitStatus, 2);
  EXPECT_NE(window.standardError.find("--window: two sets of several sub-grids"), std::string::npos)
      << window.standardError;
}

}  // namespace
}  // namespace kestov::test
