// kestov diff on real files: what it says on stdout and stderr and its exit status for grids that
// agree, differ at a node, differ in sign or unit, or lie on other lattices, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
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
std::pair<float, float> ShiftsA(std::int32_t k, std::int32_t i) {
  return {static_cast<float>((k * 7 + i * 5) % 97 - 40) / 64.0f,
          static_cast<float>(-((k * 3 + i * i * 11) % 151)) / 64.0f};
}

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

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
    EXPECT_EQ(result.standardError.rfind("a.las/.los (binary, 25 x 21) vs b.", 0), 0u)
        << result.standardError;
  }
}

// B at half A's spacing, shifted by a tenth of a degree, over part of A; its shifts a linear
// function of position, which the bilinear interpolation reproduces.
TEST(DiffCommand, BOnAnotherLatticeIsInterpolatedAndAsNodesOutsideItAreCounted) {
  TempDir run;
  auto linear = [](double lon, double lat) {
    return std::pair{static_cast<float>(0.5 + 0.25 * (lon + 105) - 0.5 * (lat - 30)),
                     static_cast<float>(-1.0 + 0.125 * (lat - 30) + 0.75 * (lon + 105))};
  };
  WriteInputPair(InputForm::kBinary, run / "a", kHeaderA, [&](std::int32_t k, std::int32_t i) {
    return linear(-105 + 0.25 * (k - 1), 30 + 0.25 * (i - 1));
  });
  // 103.9 W..101.525 W, 30.6 N..33.1 N: A's columns 6 to 14 and rows 4 to 13 lie inside.
  const GridHeader headerB = InputHeader(20, 21, -103.9f, 0.125f, 30.6f, 0.125f);
  WriteInputPair(InputForm::kAscii, run / "b", headerB, [&](std::int32_t k, std::int32_t i) {
    return linear(-103.9 + 0.125 * (k - 1), 30.6 + 0.125 * (i - 1));
  });
  const ProcessResult result =
      RunKestovArguments(run.path(), {"diff", "a", "b.laa", "--json", "--tolerance", "1e-5"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError << result.standardOutput;
  const nlohmann::json j = nlohmann::json::parse(result.standardOutput);
  EXPECT_EQ(j["sameLattice"], false);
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
      {{"two.gsb", "two.gsb"},
       2,
       "--subgrid: 'two.gsb' holds 2 sub-grids ('PARENT1', 'CHILD1'); diff needs one of them"},
      {{"child.gsb", "other.gsb"}, 2, "--subgrid: 'other.gsb' holds 2 sub-grids"},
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
    EXPECT_NE(result.standardError.find(std::string("; picture ") + name + "\n"), std::string::npos)
        << result.standardError;
    const std::string bytes = ReadFileBytes(run / name);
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
    fs::resize_file(run / name, static_cast<std::uintmax_t>(BinaryRecordLength(25) * 6 + 10));
  }
  ASSERT_EQ(
      RunKestovArguments(run.path(), {"convert", "a", "--to", "geotiff", "-o", "g"}).exitStatus, 0);
  fs::rename(run / "g.tif", run / "g.png");
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProcessResult result = RunKestovArguments(run.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(Lines(result.standardError), 1u) << result.standardError;
    EXPECT_NE(result.standardError.find(c.named), std::string::npos) << result.standardError;
  }
}

}  // namespace
}  // namespace kestov::test
