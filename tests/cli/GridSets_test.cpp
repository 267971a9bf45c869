// kestov info, convert, plot and diff on the grid sets of NTv2 and GeoTIFF files made here: every
// command chooses its sub-grid alike; the exports keep what each file must keep (sub-grids,
// parents, extents, every shift bit for bit), PROJ's cct applies the exports exactly as the files
// they came from, and bad requests and bad files are refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "gridfiles/ShiftGridFile.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"
#include "window/DegreesText.hpp"

namespace kestov {

void PrintTo(const LatticeExtent& e, std::ostream* out) {
  *out << std::setprecision(17) << "{south " << e.south << ", north " << e.north << ", west "
       << e.west << ", east " << e.east << ", steps " << e.latStep << " " << e.lonStep << "}";
}

namespace {

using test::TiffImage;

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// An extent's six numbers as their bits: an edge of -0 is not the edge of 0 that a file held.
std::vector<std::uint64_t> Bits(const LatticeExtent& e) {
  std::vector<std::uint64_t> bits;
  for (double v : {e.south, e.north, e.west, e.east, e.latStep, e.lonStep}) {
    bits.push_back(std::bit_cast<std::uint64_t>(v));
  }
  return bits;
}

std::unique_ptr<ShiftGridFile> OpenFile(const std::filesystem::path& path) {
  OpenedGridFile opened = OpenShiftGridFile(OpenFileBytes(path.string()));
  EXPECT_TRUE(opened.file) << path << ": " << opened.error;
  return std::move(opened.file);
}

// Two grid files hold the same sub-grids: names, parents, counts, extents in seconds of arc
// (bit for bit) and every shift (and accuracy, where both have them) bit for bit.
void ExpectSameGrids(ShiftGridFile& a, ShiftGridFile& b) {
  const auto& ga = a.facts().subGrids;
  const auto& gb = b.facts().subGrids;
  ASSERT_EQ(ga.size(), gb.size());
  for (std::size_t g = 0; g < ga.size(); ++g) {
    SCOPED_TRACE("sub-grid " + ga[g].name);
    EXPECT_EQ(ga[g].name, gb[g].name);
    EXPECT_EQ(ga[g].parent, gb[g].parent);
    ASSERT_EQ(ga[g].rows, gb[g].rows);
    ASSERT_EQ(ga[g].columns, gb[g].columns);
    EXPECT_EQ(Bits(ExtentInArcSeconds(ga[g])), Bits(ExtentInArcSeconds(gb[g])));
    const bool accuracy = ga[g].hasAccuracy && gb[g].hasAccuracy;
    const auto n = static_cast<std::size_t>(ga[g].columns);
    std::vector<float> v[8];
    for (auto& x : v) x.resize(n);
    for (std::int64_t r = 0; r < ga[g].rows; ++r) {
      ASSERT_TRUE(a.ReadRow(g, r, {v[0], v[1], v[2], v[3]}));
      ASSERT_TRUE(b.ReadRow(g, r, {v[4], v[5], v[6], v[7]}));
      for (std::size_t c = 0; c < n; ++c) {
        ASSERT_EQ(Bits(v[0][c]), Bits(v[4][c])) << "row " << r << " column " << c;
        ASSERT_EQ(Bits(v[1][c]), Bits(v[5][c])) << "row " << r << " column " << c;
        if (accuracy) {
          ASSERT_EQ(Bits(v[2][c]), Bits(v[6][c]));
          ASSERT_EQ(Bits(v[3][c]), Bits(v[7][c]));
        }
      }
    }
  }
}

// cct's shifted positions at the given points, forward or inverse, as numbers.
std::vector<double> CctAt(const std::filesystem::path& folder, const std::filesystem::path& grid,
                          const std::vector<std::pair<double, double>>& points, bool inverse) {
  std::ostringstream input;
  input.precision(17);
  for (const auto& [lon, lat] : points) input << lon << " " << lat << " 0 0\n";
  test::WriteFileBytes(folder / "points.txt", input.str());
  const test::ProcessResult r =
      test::RunCommand(folder, std::string("PROJ_NETWORK=OFF cct -d 15 ") + (inverse ? "-I " : "") +
                                   "+proj=hgridshift +grids=" + grid.string() + " points.txt");
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  std::istringstream out(r.standardOutput);
  std::vector<double> values;
  for (double v; out >> v;) values.push_back(v);
  return values;
}

struct Made {
  const char* what;
  std::string file;   // its name
  std::string bytes;  // its contents
};

// Sub-grid names that GeoTIFF metadata must escape, and one that only looks escaped.
std::vector<test::Ntv2SubGrid> XmlNames() {
  std::vector<test::Ntv2SubGrid> grids = test::ParentAndChild();
  grids[0].name = "P<&>\"'";
  grids[1].name = "C&amp;";
  grids[1].parent = grids[0].name;
  return grids;
}

std::vector<Made> MadeFiles() {
  TiffImage parent;
  parent.gridName = "PARENT1";
  parent.accuracy = true;
  TiffImage child = test::ChildImage("CHILD1", "PARENT1");
  child.accuracy = true;
  TiffImage west;
  west.positiveWest = true;
  west.pixelIsArea = true;
  west.tiled = true;
  west.separate = false;
  std::vector<Made> made = {
      {"NTv2 little-endian, parent and child", "le.gsb",
       test::MakeNtv2(test::ParentAndChild(), false)},
      {"NTv2 big-endian, parent and child", "be.gsb", test::MakeNtv2(test::ParentAndChild(), true)},
      {"NTv2 whose names hold XML's own characters", "xml.gsb", test::MakeNtv2(XmlNames(), false)},
      // 273 degrees from 99 E eastward, to 12 E: an east edge of 372, as a pair from 99 E has it.
      {"NTv2 from 99 E to 12 E, its east edge at 372 degrees", "wrap.gsb",
       test::MakeNtv2({{"WRAP", "NONE", 0, 3600, -372 * 3600, -99 * 3600, 3600, 3600}}, false)},
      {"NTv2 from Greenwich eastward, a child on its parent's north-east corner", "gw.gsb",
       test::MakeNtv2({{"GREENW", "NONE", 180000, 180240, -300, 0, 60, 60},
                       {"CORNER", "GREENW", 180180, 180240, -300, -240, 15, 15}},
                      false)},
      {"GeoTIFF, parent and child", "pc.tif", test::MakeGeoTiff({parent, child})},
      {"GeoTIFF positive west, PixelIsArea, tiled", "west.tif", test::MakeGeoTiff({west}, true)},
  };
  return made;
}

TEST(GridFileExports, EveryExportKeepsTheSubGridsAndShiftsAndCctAgrees) {
  KESTOV_REQUIRE_TOOL("cct");
  KESTOV_REQUIRE_PROJ_DATA(projData);
  std::vector<Made> files = MadeFiles();
  // A real grid of PROJ's data package besides the made ones.
  const std::string real = test::ReadFileBytes(projData / "ntf_r93.gsb");
  ASSERT_FALSE(real.empty());
  files.push_back({"PROJ's ntf_r93.gsb", "ntf_r93.gsb", real});
  for (const Made& made : files) {
    SCOPED_TRACE(made.what);
    test::TempDir dir;
    test::WriteFileBytes(dir / made.file, made.bytes);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"convert", made.file, "--to", "ntv2", "-o", "a", "--quiet"},
             {"convert", made.file, "--to", "geotiff", "-o", "b", "--quiet"},
             {"convert", "a.gsb", "--to", "geotiff", "-o", "ab", "--quiet"},
             {"convert", "b.tif", "--to", "ntv2", "-o", "ba", "--quiet"}}) {
      const test::ProcessResult r = test::RunKestovArguments(dir.path(), args);
      ASSERT_EQ(r.exitStatus, 0) << r.standardError;
    }
    const auto input = OpenFile(dir / made.file);
    ASSERT_TRUE(input);
    for (const char* output : {"a.gsb", "b.tif", "ab.tif", "ba.gsb"}) {
      SCOPED_TRACE(output);
      const auto exported = OpenFile(dir / output);
      ASSERT_TRUE(exported);
      ExpectSameGrids(*input, *exported);
    }
    // NTv2 to NTv2: every byte, the header fields included (the input's byte order kept), up to
    // the value of the END record, which KESTOV writes as zeros.
    if (input->facts().form == GridFileForm::kNtv2) {
      const std::string written = test::ReadFileBytes(dir / "a.gsb");
      ASSERT_EQ(written.size(), made.bytes.size());
      EXPECT_TRUE(written.compare(0, written.size() - 8, made.bytes, 0, made.bytes.size() - 8) ==
                  0);
    }

    // cct applies each export as it applies the input, at random points of every sub-grid.
    std::mt19937_64 random(7);
    std::vector<std::pair<double, double>> points;
    for (const SubGridFacts& grid : input->facts().subGrids) {
      const LatticeExtent d = ExtentInDegrees(grid);
      std::uniform_real_distribution<double> lon(d.west, d.east), lat(d.south, d.north);
      for (int k = 0; k < 40; ++k) points.emplace_back(lon(random), lat(random));
    }
    for (bool inverse : {false, true}) {
      const std::vector<double> expected = CctAt(dir.path(), dir / made.file, points, inverse);
      ASSERT_EQ(expected.size(), 4 * points.size());
      for (const char* output : {"a.gsb", "b.tif", "ab.tif", "ba.gsb"}) {
        const std::vector<double> got = CctAt(dir.path(), dir / output, points, inverse);
        ASSERT_EQ(got.size(), expected.size()) << output;
        for (std::size_t k = 0; k < got.size(); ++k) {
          ASSERT_NEAR(got[k], expected[k], 1e-9 / 3600)
              << output << (inverse ? " -I" : "") << " value " << k;
        }
      }
    }
  }
}

TEST(GridFileExports, GdalListsTheSubGridsKestovWrote) {
  KESTOV_REQUIRE_TOOL("gdalinfo");
  test::TempDir dir;
  test::WriteFileBytes(dir / "le.gsb", test::MakeNtv2(test::ParentAndChild(), false));
  ASSERT_EQ(test::RunKestovArguments(
                dir.path(), {"convert", "le.gsb", "--to", "geotiff", "-o", "nested", "--quiet"})
                .exitStatus,
            0);
  const test::ProcessResult r = test::RunCommand(dir.path(), "gdalinfo nested.tif");
  ASSERT_EQ(r.exitStatus, 0) << r.standardError;
  EXPECT_NE(r.standardOutput.find("SUBDATASET_1_NAME=GTIFF_DIR:1:nested.tif"), std::string::npos)
      << r.standardOutput;
  EXPECT_NE(r.standardOutput.find("SUBDATASET_2_NAME=GTIFF_DIR:2:nested.tif"), std::string::npos);
  EXPECT_EQ(r.standardOutput.find("SUBDATASET_3_NAME"), std::string::npos);
  const test::ProcessResult child = test::RunCommand(dir.path(), "gdalinfo GTIFF_DIR:2:nested.tif");
  EXPECT_NE(child.standardOutput.find("grid_name=CHILD1"), std::string::npos)
      << child.standardOutput;
  EXPECT_NE(child.standardOutput.find("parent_grid_name=PARENT1"), std::string::npos);
}

TEST(GridSets, InfoListsEverySubGridAndTheTerValOutputsTakeOne) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "le.gsb", test::MakeNtv2(test::ParentAndChild(), false));
  const test::ProcessResult info =
      test::RunKestovArguments(dir.path(), {"info", "le.gsb", "--json", "--quiet"});
  ASSERT_EQ(info.exitStatus, 0) << info.standardError;
  const nlohmann::json j = nlohmann::json::parse(info.standardOutput);
  EXPECT_EQ(j["form"], "ntv2");
  ASSERT_EQ(j["subGrids"].size(), 2u);
  EXPECT_EQ(j["subGrids"][0]["name"], "PARENT1");
  EXPECT_TRUE(j["subGrids"][0]["parent"].is_null());
  EXPECT_EQ(j["subGrids"][1]["parent"], "PARENT1");
  EXPECT_EQ(j["subGrids"][1]["columns"], 5);
  EXPECT_EQ(j["subGrids"][1]["dx"], 15.0 / 3600);
  EXPECT_EQ(j["subGrids"][1]["statistics"]["nodes"], 25);
  // The child's largest latitude shift is that of its north-west node, a 32-bit value written
  // as the shortest decimal that reads back as it, as a pair's info writes it.
  const nlohmann::json& maximum =
      j["subGrids"][1]["statistics"]["arcSeconds"]["latitude"]["maximum"];
  EXPECT_EQ(static_cast<float>(maximum.get<double>()), test::NodeValue(1, 4, 0, 0));
  EXPECT_EQ(maximum.dump(), DecimalText(test::NodeValue(1, 4, 0, 0)));

  // A grid from Greenwich eastward: W_LONG 0 (positive west) is shown as 0, not -0, by info's
  // text and JSON and by diff's JSON.
  test::WriteFileBytes(dir / "gw.gsb",
                       test::MakeNtv2({{"GREENW", "NONE", 0, 240, -300, 0, 60, 60}}, false));
  const test::ProcessResult gwText = test::RunKestovArguments(dir.path(), {"info", "gw.gsb"});
  EXPECT_NE(gwText.standardOutput.find("Longitudes:      0 .. 300 seconds of arc"),
            std::string::npos)
      << gwText.standardOutput;
  const test::ProcessResult gwJson =
      test::RunKestovArguments(dir.path(), {"info", "gw.gsb", "--json", "--quiet"});
  const nlohmann::json gw = nlohmann::json::parse(gwJson.standardOutput);
  EXPECT_EQ(gw["subGrids"][0]["west"].dump(), "0.0");
  const test::ProcessResult gwDiff =
      test::RunKestovArguments(dir.path(), {"diff", "gw.gsb", "gw.gsb", "--json", "--quiet"});
  const nlohmann::json d = nlohmann::json::parse(gwDiff.standardOutput);
  EXPECT_EQ(d["a"]["west"].dump(), "0.0");

  // A graphics pair of the child: 32-bit edges, said in the summary line.
  const test::ProcessResult graphics = test::RunKestovArguments(
      dir.path(), {"convert", "le.gsb", "--subgrid", "CHILD1", "--to", "graphics", "-o", "g"});
  ASSERT_EQ(graphics.exitStatus, 0) << graphics.standardError;
  EXPECT_NE(graphics.standardError.find("sub-grid 'CHILD1'"), std::string::npos);
  EXPECT_NE(graphics.standardError.find("rounded to 32-bit reals move nodes by up to"),
            std::string::npos)
      << graphics.standardError;
  EXPECT_TRUE(std::filesystem::exists(dir / "g.lag"));
  // A picture of the parent.
  const test::ProcessResult plot = test::RunKestovArguments(
      dir.path(), {"plot", "le.gsb", "--subgrid", "PARENT1", "-o", "p.png", "--quiet"});
  ASSERT_EQ(plot.exitStatus, 0) << plot.standardError;
  EXPECT_EQ(test::ReadFileBytes(dir / "p.png").substr(1, 3), "PNG");
}

TEST(GridSets, BinaryPairOfAGeoTiffHoldsItsShiftsBitForBit) {
  test::TempDir dir;
  TiffImage wide;
  wide.width = 30;
  wide.west = 10;
  wide.dx = wide.dy = 0.25;  // a lattice 32-bit reals hold exactly: no rounding to say
  wide.north = 51;
  test::WriteFileBytes(dir / "wide.tif", test::MakeGeoTiff({wide}));
  const test::ProcessResult r =
      test::RunKestovArguments(dir.path(), {"convert", "wide.tif", "--to", "binary", "-o", "w"});
  ASSERT_EQ(r.exitStatus, 0) << r.standardError;
  EXPECT_EQ(r.standardError.find("rounded"), std::string::npos) << r.standardError;
  // The pair's records after its header row: row 1 (south) first, 4-byte reals west to east.
  const std::string lat = test::ReadFileBytes(dir / "w.las");
  const std::string lon = test::ReadFileBytes(dir / "w.los");
  const std::size_t record = 4 * (30 + 1);
  ASSERT_EQ(lat.size(), record * 6);
  for (std::int64_t row = 0; row < 5; ++row) {
    for (std::int64_t c = 0; c < 30; ++c) {
      std::uint32_t a = 0, o = 0;
      std::memcpy(&a, lat.data() + record * (row + 1) + 4 * (c + 1), 4);
      std::memcpy(&o, lon.data() + record * (row + 1) + 4 * (c + 1), 4);
      ASSERT_EQ(a, Bits(test::NodeValue(0, row, c, 0))) << row << " " << c;
      ASSERT_EQ(o, Bits(test::NodeValue(0, row, c, 1))) << row << " " << c;
    }
  }
}

// Every other output of a grid file, whole or windowed, is that of the binary pair made from it
// (whose shifts are the file's, bit for bit): the same bytes for the TERVAL outputs, the same
// statistics for the report, the same grid by kestov diff for the exports.
TEST(GridSets, EveryOutputOfAGridFileIsThatOfItsBinaryPair) {
  test::TempDir dir;
  TiffImage wide;
  wide.width = 40;
  wide.height = 20;
  wide.west = 10;
  wide.north = 51;
  wide.dx = wide.dy = 0.25;
  test::WriteFileBytes(dir / "wide.tif", test::MakeGeoTiff({wide}));
  ASSERT_EQ(test::RunKestovArguments(
                dir.path(), {"convert", "wide.tif", "--to", "binary", "-o", "w", "--quiet"})
                .exitStatus,
            0);
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> files;  // the extensions written
  };
  const Case cases[] = {
      {{"--to", "ascii"}, {".laa", ".loa"}},
      {{"--to", "ascii", "--window", "47,49,11,17"}, {".laa", ".loa"}},
      {{"--to", "binary", "--window", "47,49,11,17"}, {".las", ".los"}},
      {{"--to", "graphics", "--window", "47.5,48.5,12.5,13.5"}, {".lag", ".log"}},
      {{"--to", "graphics", "--units", "metres"}, {".lam", ".lom"}},
      {{"--to", "report"}, {".inf"}},
      {{"--to", "ntv2", "--window", "47,49,11,17"}, {".gsb"}},
      {{"--to", "geotiff", "--window", "47,49,11,17"}, {".tif"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& o : c.options) shown += o + " ";
    SCOPED_TRACE(shown);
    for (const auto& [input, output] : {std::pair{"wide.tif", "from_file"}, {"w", "from_pair"}}) {
      std::vector<std::string> args = {"convert", input, "-o", output, "--quiet"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const test::ProcessResult r = test::RunKestovArguments(dir.path(), args);
      ASSERT_EQ(r.exitStatus, 0) << input << ": " << r.standardError;
    }
    for (const std::string& extension : c.files) {
      const std::string fromFile = test::ReadFileBytes(dir / ("from_file" + extension));
      const std::string fromPair = test::ReadFileBytes(dir / ("from_pair" + extension));
      ASSERT_FALSE(fromFile.empty()) << extension;
      if (extension == ".inf") {
        // The report's opening names its input; its statistics follow.
        const std::size_t at = fromPair.find("SHIFT STATISTICS");
        ASSERT_NE(at, std::string::npos) << fromPair;
        EXPECT_EQ(fromFile.substr(fromFile.find("SHIFT STATISTICS")), fromPair.substr(at));
      } else if (extension == ".gsb" || extension == ".tif") {
        const test::ProcessResult same = test::RunKestovArguments(
            dir.path(), {"diff", "from_file" + extension, "from_pair" + extension});
        EXPECT_EQ(same.exitStatus, 0) << same.standardOutput << same.standardError;
        EXPECT_NE(same.standardOutput.find("Lattices:   the same"), std::string::npos)
            << same.standardOutput;
      } else {
        EXPECT_EQ(fromFile, fromPair) << extension;
      }
    }
  }
}

// Every command takes --subgrid alike: a name that a file of one sub-grid does not hold is
// refused (not taken as the only one), a command that needs one of several says so, and a name
// typed in another case is the sub-grid of that name when only one matches.
TEST(GridSets, EveryCommandChoosesItsSubGridAlike) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "two.gsb", test::MakeNtv2(test::ParentAndChild(), false));
  test::Ntv2SubGrid only = test::ParentAndChild()[1];
  only.parent = "NONE";
  test::WriteFileBytes(dir / "one.gsb", test::MakeNtv2({only}, false));
  std::vector<test::Ntv2SubGrid> cased = test::ParentAndChild();
  cased[1].name = "parent1";
  cased[1].parent = "NONE";
  test::WriteFileBytes(dir / "cased.gsb", test::MakeNtv2(cased, false));
  struct Command {
    const char* name;
    std::vector<std::string> before;  // the arguments before the file (diff compares it with
                                      // itself)
    std::vector<std::string> after;   // after it
    const char* chose;                // what says which sub-grid was taken, on stdout or stderr
  };
  const Command commands[] = {
      {"info", {"info"}, {}, "Sub-grid:        CHILD1 (parent: PARENT1)"},
      {"convert", {"convert"}, {"--to", "graphics", "-o", "out"}, "(NTv2 sub-grid 'CHILD1'"},
      {"plot", {"plot"}, {"-o", "out.png"}, "(NTv2 sub-grid 'CHILD1'"},
      {"diff", {"diff"}, {}, "A:          two.gsb (NTv2 sub-grid 'CHILD1'"},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    const auto run = [&](const std::string& file, std::vector<std::string> subgrid) {
      std::vector<std::string> arguments = command.before;
      arguments.push_back(file);
      if (arguments[0] == "diff") arguments.push_back(file);
      arguments.insert(arguments.end(), command.after.begin(), command.after.end());
      arguments.insert(arguments.end(), subgrid.begin(), subgrid.end());
      return test::RunKestovArguments(dir.path(), arguments);
    };
    const auto nothingWritten = [&] {
      EXPECT_FALSE(std::filesystem::exists(dir / "out.lag"));
      EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
    };

    const test::ProcessResult wrong = run("one.gsb", {"--subgrid", "WRONG"});
    EXPECT_EQ(wrong.exitStatus, 2) << wrong.standardOutput;
    EXPECT_EQ(wrong.standardError,
              "kestov: --subgrid: 'one.gsb' has no sub-grid named 'WRONG'; its sub-grids are "
              "'CHILD1'\n");
    EXPECT_EQ(wrong.standardOutput, "");
    nothingWritten();

    const test::ProcessResult several = run("two.gsb", {});
    if (std::string_view(command.name) == "info") {
      // info lists every sub-grid of the set.
      EXPECT_EQ(several.exitStatus, 0) << several.standardError;
      EXPECT_NE(several.standardOutput.find("Sub-grid:        PARENT1"), std::string::npos);
      EXPECT_NE(several.standardOutput.find("Sub-grid:        CHILD1"), std::string::npos);
    } else if (std::string_view(command.name) == "diff") {
      // diff pairs the sub-grids of two sets of several by name.
      EXPECT_EQ(several.exitStatus, 0) << several.standardError;
      EXPECT_NE(several.standardOutput.find("Sub-grids:  2 paired by name"), std::string::npos);
    } else if (std::string_view(command.name) == "plot") {
      // plot draws the whole set.
      EXPECT_EQ(several.exitStatus, 0) << several.standardError;
      EXPECT_NE(several.standardError.find("2 of 2 sub-grids"), std::string::npos)
          << several.standardError;
      std::filesystem::remove(dir / "out.png");
    } else {
      const std::string need =
          std::string_view(command.name) == "convert" ? "--to graphics" : command.name;
      EXPECT_EQ(several.exitStatus, 2) << several.standardOutput;
      EXPECT_EQ(several.standardError,
                "kestov: --subgrid: 'two.gsb' holds 2 sub-grids ('PARENT1', 'CHILD1'); " + need +
                    " needs one of them: say which with --subgrid NAME\n");
      nothingWritten();
    }

    const test::ProcessResult other = run("two.gsb", {"--subgrid", "child1"});
    EXPECT_EQ(other.exitStatus, 0) << other.standardError;
    EXPECT_NE((other.standardOutput + other.standardError).find(command.chose), std::string::npos)
        << other.standardOutput << other.standardError;
    EXPECT_EQ(other.standardOutput.find("Sub-grid:        PARENT1"), std::string::npos);
    std::filesystem::remove(dir / "out.lag");
    std::filesystem::remove(dir / "out.log");
    std::filesystem::remove(dir / "out.png");

    // Two names that differ only in case: the exact one is taken, another case matches both.
    const test::ProcessResult exact = run("cased.gsb", {"--subgrid", "parent1"});
    EXPECT_EQ(exact.exitStatus, 0) << exact.standardError;
    const test::ProcessResult both = run("cased.gsb", {"--subgrid", "Parent1"});
    EXPECT_EQ(both.exitStatus, 2);
    EXPECT_NE(both.standardError.find("has no sub-grid named 'Parent1'"), std::string::npos)
        << both.standardError;
    std::filesystem::remove(dir / "out.lag");
    std::filesystem::remove(dir / "out.log");
    std::filesystem::remove(dir / "out.png");
  }
}

TEST(GridSets, BadRequestsAndBadFilesAreRefusedWithNothingWritten) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  std::string badCount = test::MakeNtv2(test::ParentAndChild(), false);
  test::PatchNtv2Integer(badCount, 11 + 11 + 30 + 10, 7, false);
  // The child's first grid record (its south-east node) with a NaN latitude shift.
  std::string withNan = test::MakeNtv2(test::ParentAndChild(), false);
  const float nan = std::nanf("");
  std::memcpy(&withNan[16 * (11 + 11 + 30 + 11)], &nan, 4);
  const Case cases[] = {
      {{"plot", "le.gsb", "-o", "x.png", "--window", "10,11,50,51"},
       2,
       "--window: 10 N..11 N, 50 E..51 E shares no node with any sub-grid of the set, whose "
       "top-level sub-grids cover 50 N..50.0666666666667 N, 10 E..10.08333333333333 E"},
      {{"convert", "le.gsb", "--to", "ascii", "-o", "x"},
       2,
       "--subgrid: 'le.gsb' holds 2 sub-grids ('PARENT1', 'CHILD1'); --to ascii needs one of "
       "them"},
      {{"info", "le.gsb", "--window", "50N,50.1N,10E,10.1E"}, 2, "--window needs one of them"},
      {{"convert", "le.gsb", "--to", "ntv2", "-o", "x", "--window", "50N,50.1N,10E,10.1E"},
       2,
       "--to ntv2 needs one of them"},
      {{"info", "le.gsb", "--subgrid", "NOBODY"},
       2,
       "--subgrid: 'le.gsb' has no sub-grid named 'NOBODY'; its sub-grids are 'PARENT1', "
       "'CHILD1'"},
      {{"info", "le.gsb", "--from", "binary"}, 2, "--from: 'le.gsb' is a file, not a pair"},
      {{"info", "le.gsb", "--subgrid", "CHILD1", "--report", "reports/"},
       2,
       "--report: 'reports/' names a folder, not a file"},
      {{"info", "le.gsb", "--subgrid", "CHILD1", "--report", "./le.gsb"},
       2,
       "--report: './le.gsb' would replace the input file"},
      {{"convert", "le.gsb", "--to", "ntv2", "-o", "le"}, 2, "would replace the input file"},
      {{"convert", "le.gsb", "--subgrid", "CHILD1", "--to", "binary", "-o", "x"},
       2,
       "a binary grid needs at least 23 columns; this grid has only 5"},
      {{"plot", "le.png", "--subgrid", "CHILD1", "-o", "le.png"},
       2,
       "-o: 'le.png' cannot take the picture"},
      {{"info", "text.gsb"},
       1,
       "read failed on file 'text.gsb': neither an NTv2 file (NUM_OREC) nor a TIFF file nor an "
       "NTv1 file (HEADER) nor a CTable2 file (CTABLE V2) nor a DSAA grid nor a NetCDF4 file: the "
       "bytes "
       "'TEXT\\x0D\\x0A1 2\\x0D\\x0A'"},
      {{"convert", "count.gsb", "--to", "geotiff", "-o", "x"},
       1,
       "read failed on file 'count.gsb': GS_COUNT of sub-grid 'CHILD1' is 7, not 5 rows x 5 "
       "columns = 25"},
      {{"plot", "flat.tif", "-o", "x.png"},
       1,
       "read failed on file 'flat.tif': no georeferencing: neither ModelTiepointTag with "
       "ModelPixelScaleTag nor ModelTransformationTag (image 1)\n"},
      {{"plot", "tiny.tif", "-o", "x.png"},
       1,
       "read failed on file 'tiny.tif': the longitude spacing of ModelPixelScaleTag is 1e-30 "
       "degrees: finer than the least spacing of a grid, 1e-09 degrees (image 1)\n"},
      {{"plot", "fine.tif", "-o", "x.png"},
       2,
       "PAIR: the longitude spacing of sub-grid '1' of 'fine.tif', 1e-06 degrees, is too fine for "
       "its edges to differ in 32-bit reals (both 179.5 degrees)\n"},
      {{"convert", "long.tif", "--to", "ntv2", "-o", "x"},
       1,
       "refused 'x.gsb': an NTv2 SUB_NAME holds 8 bytes: sub-grids 'REGIONAL_A' "
       "and 'REGIONAL_B' would both be named 'REGIONAL' (write one of them with --subgrid)"},
      {{"convert", "nan.gsb", "--to", "geotiff", "-o", "x"},
       1,
       "refused 'x.tif': a GeoTIFF file cannot hold shifts that are NaN or "
       "infinite (1 node, the first at column 5, row 1 of sub-grid 'CHILD1': 50.01666666666667 N, "
       "10.03333333333333 E)"},
  };
  TiffImage flat;
  flat.georeferenced = false;
  TiffImage tiny;
  tiny.dx = tiny.dy = 1e-30;
  // Fine enough for 64-bit edges, not for the 32-bit ones of the picture's lattice.
  TiffImage fine;
  fine.west = 179.5;
  fine.dx = 1e-6;
  // Two GeoTIFF sub-grids whose names share their first 8 bytes, the second inside the first.
  TiffImage regionA;
  regionA.gridName = "REGIONAL_A";
  const TiffImage regionB = test::ChildImage("REGIONAL_B", "REGIONAL_A");
  const std::map<std::string, std::string> inputs = {
      {"nan.gsb", withNan},
      {"le.gsb", test::MakeNtv2(test::ParentAndChild(), false)},
      {"le.png", test::MakeNtv2(test::ParentAndChild(), false)},
      {"text.gsb", "TEXT\r\n1 2\r\n"},
      {"count.gsb", badCount},
      {"flat.tif", test::MakeGeoTiff({flat})},
      {"tiny.tif", test::MakeGeoTiff({tiny})},
      {"fine.tif", test::MakeGeoTiff({fine})},
      {"long.tif", test::MakeGeoTiff({regionA, regionB})}};
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    test::TempDir dir;
    for (const auto& [name, bytes] : inputs) test::WriteFileBytes(dir / name, bytes);
    const test::ProcessResult r = test::RunKestovArguments(dir.path(), c.args);
    EXPECT_EQ(r.exitStatus, c.status) << c.args[1] << " " << r.standardError;
    EXPECT_NE(r.standardError.find(c.message), std::string::npos) << r.standardError;
    EXPECT_EQ(std::count(r.standardError.begin(), r.standardError.end(), '\n'), 1)
        << r.standardError;
    // Nothing written, no input changed.
    std::set<std::string> names;
    for (const auto& [name, bytes] : inputs) {
      names.insert(name);
      EXPECT_EQ(test::ReadFileBytes(dir / name), bytes) << name;
    }
    EXPECT_EQ(test::NamesIn(dir.path()), names) << c.args[1];
  }
}

}  // namespace
}  // namespace kestov
