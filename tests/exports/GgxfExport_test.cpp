// The GGXF export, proved by its readers: NTv2 files (a nested set and PROJ's own grids) go to
// GGXF and back to the same NTv2 records; Python's netCDF4 reads the header, the grid tree and
// every value the export wrote; a pair's window comes back as its NTv2 export has it; and a
// sub-grid that a NetCDF group cannot name fails with nothing left behind.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gridfiles/ShiftGridFile.hpp"
#include "stats/GridPairFixture.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Two parents, the first with a child that has a child of its own, in the order of the tree (not
// that of their names).
std::vector<test::Ntv2SubGrid> NestedSet() {
  return {{"PARENT1", "NONE", 180000, 180240, -36300, -36000, 60, 60},
          {"CHILD1", "PARENT1", 180060, 180120, -36120, -36060, 15, 15},
          {"GRAND1", "CHILD1", 180075, 180105, -36105, -36075, 7.5, 7.5},
          {"ANOTHER", "NONE", 180300, 180420, -36300, -36000, 60, 60}};
}

void Kestov(const fs::path& folder, const std::vector<std::string>& arguments) {
  const ProcessResult run = test::RunKestovArguments(folder, arguments);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
}

// Two NTv2 files compared record by record, except what GGXF does not hold: the overview's
// version, datums and ellipsoid axes (records 5 to 11) and each sub-grid's CREATED and UPDATED.
void ExpectSameNtv2Records(const std::string& expected, const std::string& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  std::vector<bool> skipped(expected.size() / 16, false);
  for (std::size_t r = 4; r <= 10; ++r) skipped[r] = true;
  std::size_t subGrids = 0;
  std::size_t record = 11;
  while (record + 11 <= skipped.size() && expected.compare(16 * record, 8, "SUB_NAME") == 0) {
    skipped[record + 2] = skipped[record + 3] = true;
    ++subGrids;
    std::int32_t count = 0;
    std::memcpy(&count, expected.data() + 16 * (record + 10) + 8, 4);  // little-endian
    record += 11 + static_cast<std::size_t>(count);
  }
  EXPECT_GT(subGrids, 0u);
  EXPECT_EQ(record + 1, skipped.size());  // the end record
  for (std::size_t r = 0; r < skipped.size(); ++r) {
    if (skipped[r]) continue;
    ASSERT_EQ(expected.compare(16 * r, 16, actual, 16 * r, 16), 0) << "record " << r + 1;
  }
}

TEST(GgxfExport, Ntv2GoesToGgxfAndBackRecordForRecord) {
  test::TempDir run;
  std::vector<fs::path> inputs;
  test::WriteFileBytes(run / "nested.gsb", test::MakeNtv2(NestedSet(), false));
  inputs.push_back(run / "nested.gsb");
  // The real NTv2 grids of PROJ's data folder, where it is installed.
  const fs::path projData = "/usr/share/proj";
  if (fs::is_directory(projData)) {
    for (const auto& entry : fs::directory_iterator(projData)) {
      if (entry.path().extension() == ".gsb") inputs.push_back(entry.path());
    }
  }
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    ASSERT_NO_FATAL_FAILURE(
        Kestov(run.path(), {"convert", input.string(), "--to", "ggxf", "-o", "g", "--quiet"}));
    ASSERT_NO_FATAL_FAILURE(
        Kestov(run.path(), {"convert", "g.ggxf", "--to", "ntv2", "-o", "back", "--quiet"}));
    ASSERT_NO_FATAL_FAILURE(
        Kestov(run.path(), {"convert", input.string(), "--to", "ntv2", "-o", "same", "--quiet"}));
    ExpectSameNtv2Records(test::ReadFileBytes(run / "same.gsb"),
                          test::ReadFileBytes(run / "back.gsb"));
  }
}

// Python's netCDF4, from the system's python3 (where Debian's python3-netcdf4 installs it).
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kReadGgxf = R"(import json, sys, netCDF4
data = netCDF4.Dataset(sys.argv[1])
out = {"root": {k: (data.getncattr(k) if isinstance(data.getncattr(k), str)
                    else data.getncattr(k).tolist()) for k in data.ncattrs()}, "grids": []}
def walk(group, parent):
    for name, grid in group.groups.items():
        entry = {"name": name, "parent": parent, "affineCoeffs": grid.affineCoeffs.tolist(),
                 "dimensions": {d: len(v) for d, v in grid.dimensions.items()},
                 "variables": sorted(grid.variables)}
        grid.set_auto_maskandscale(False)
        for v in grid.variables:
            grid.variables[v][:].astype("<f4").tofile(name + "." + v + ".bin")
        out["grids"].append(entry)
        walk(grid, name)
(ggxf,) = data.groups.values()
out["interpolationMethod"] = ggxf.interpolationMethod
walk(ggxf, None)
print(json.dumps(out))
)";

TEST(GgxfExport, PythonReadsTheHeaderTheTreeAndEveryValue) {
  KESTOV_REQUIRE_TOOL(kPython);
  test::TempDir run;
  if (test::RunCommand(run.path(), std::string(kPython) + " -c 'import netCDF4'").exitStatus != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "python3-netcdf4 is not installed";
    GTEST_SKIP() << "python3-netcdf4 is not installed";
  }
  test::WriteFileBytes(run / "nested.gsb", test::MakeNtv2(NestedSet(), false));
  ASSERT_NO_FATAL_FAILURE(Kestov(
      run.path(), {"convert", "nested.gsb", "--to", "ggxf", "-o", "g", "--source-crs", "EPSG:4326",
                   "--target-crs", "EPSG:4258", "--description", "A nested set", "--area-of-use",
                   "Nowhere", "--title", "Nested", "--product-version", "2.1", "--quiet"}));
  test::WriteFileBytes(run / "read.py", kReadGgxf);
  const ProcessResult read = test::RunCommand(run.path(), std::string(kPython) + " read.py g.ggxf");
  ASSERT_EQ(read.exitStatus, 0) << read.standardError;
  const nlohmann::json j = nlohmann::json::parse(read.standardOutput);
  const nlohmann::json& root = j["root"];
  EXPECT_EQ(root["Conventions"], "GGXF-1.0, ACDD-1.3");
  EXPECT_EQ(root["content"], "geographic2dOffsets");
  EXPECT_EQ(root["summary"], "A nested set");
  EXPECT_EQ(root["title"], "Nested");
  EXPECT_EQ(root["product_version"], "2.1");
  EXPECT_EQ(root["extent_description"], "Nowhere");
  EXPECT_EQ(root["source_file"], "nested.gsb");
  EXPECT_NE(root["sourceCrsWkt"].get<std::string>().find("ID[\"EPSG\",4326]"), std::string::npos);
  EXPECT_EQ(root["interpolationCrsWkt"], root["sourceCrsWkt"]);
  EXPECT_NE(root["targetCrsWkt"].get<std::string>().find("ID[\"EPSG\",4258]"), std::string::npos);
  EXPECT_EQ(root["parameters.count"], 4);
  const char* names[] = {"latitudeOffset", "longitudeOffset", "latitudeOffsetUncertainty",
                         "longitudeOffsetUncertainty"};
  for (int p = 0; p < 4; ++p) {
    const std::string prefix = "parameters." + std::to_string(p + 1) + ".";
    EXPECT_EQ(root[prefix + "parameterName"], names[p]);
    EXPECT_EQ(root[prefix + "unitName"], "arc-second");
    EXPECT_EQ(root[prefix + "unitSiRatio"], 4.84813681109536e-06);
    EXPECT_EQ(root[prefix + "sourceCrsAxis"], p % 2);
    EXPECT_EQ(root[prefix + "parameterSet"], p < 2 ? "offset" : "offsetUncertainty");
  }
  EXPECT_EQ(root["geospatial_lat_min"], 50.0);
  EXPECT_EQ(root["geospatial_lat_max"], 180420 / 3600.0);
  EXPECT_EQ(root["geospatial_lon_min"], 10.0);
  EXPECT_EQ(root["geospatial_lon_max"], 36300 / 3600.0);
  EXPECT_EQ(j["interpolationMethod"], "bilinear");

  // Every grid in the tree with its parent, its lattice from the north-west node, and each
  // value as the NTv2 file holds it (the longitude positive east).
  OpenedGridFile input = OpenShiftGridFile(OpenFileBytes((run / "nested.gsb").string()));
  ASSERT_TRUE(input.file) << input.error;
  const auto& grids = input.file->facts().subGrids;
  ASSERT_EQ(j["grids"].size(), grids.size());
  for (std::size_t g = 0; g < grids.size(); ++g) {
    const SubGridFacts& grid = grids[g];
    const nlohmann::json& written = j["grids"][g];
    SCOPED_TRACE(grid.name);
    EXPECT_EQ(written["name"], grid.name);
    EXPECT_EQ(written["parent"],
              grid.parent.empty() ? nlohmann::json(nullptr) : nlohmann::json(grid.parent));
    const LatticeExtent d = ExtentInDegrees(grid);
    EXPECT_EQ(written["affineCoeffs"],
              nlohmann::json({d.north, -d.latStep, 0.0, d.west, 0.0, d.lonStep}));
    EXPECT_EQ(written["dimensions"]["iNodeCount"], grid.rows);
    EXPECT_EQ(written["dimensions"]["jNodeCount"], grid.columns);
    EXPECT_EQ(written["variables"], nlohmann::json({"offset", "offsetUncertainty"}));
    const std::string offsets = test::ReadFileBytes(run / (grid.name + ".offset.bin"));
    const std::string accuracies =
        test::ReadFileBytes(run / (grid.name + ".offsetUncertainty.bin"));
    const auto n = static_cast<std::size_t>(grid.columns);
    ASSERT_EQ(offsets.size(), static_cast<std::size_t>(grid.rows) * n * 8);
    ASSERT_EQ(accuracies.size(), offsets.size());
    std::vector<float> lat(n), lon(n), latAcc(n), lonAcc(n);
    for (std::int64_t i = 0; i < grid.rows; ++i) {
      ASSERT_TRUE(input.file->ReadRow(g, grid.rows - 1 - i, {lat, lon, latAcc, lonAcc}));
      for (std::size_t c = 0; c < n; ++c) {
        std::uint32_t stored[4];
        const std::size_t at = (static_cast<std::size_t>(i) * n + c) * 8;
        std::memcpy(stored, offsets.data() + at, 8);
        std::memcpy(stored + 2, accuracies.data() + at, 8);
        ASSERT_EQ(stored[0], Bits(lat[c])) << "i " << i << " j " << c;
        ASSERT_EQ(stored[1], Bits(-lon[c])) << "i " << i << " j " << c;
        ASSERT_EQ(stored[2], Bits(latAcc[c])) << "i " << i << " j " << c;
        ASSERT_EQ(stored[3], Bits(lonAcc[c])) << "i " << i << " j " << c;
      }
    }
  }
}

// Shifts that differ along both axes and in sign.
std::pair<float, float> PairShifts(std::int32_t k, std::int32_t i) {
  return {0.5f + 0.01f * static_cast<float>(k) - 0.002f * static_cast<float>(i),
          -1.25f + 0.03f * static_cast<float>(k * (i % 7))};
}

// A pair's window written through GGXF reads back as the pair's NTv2 export of it: the same
// 32-bit shifts at the same nodes, over more rows than one block of the writer.
TEST(GgxfExport, APairsWindowComesBackAsItsNtv2Export) {
  test::TempDir run;
  test::WriteInputPair(InputForm::kBinary, run / "pair",
                       test::InputHeader(30, 700, -75.5f, 0.125f, 10.25f, 0.0625f), PairShifts);
  for (const std::vector<std::string>& window :
       {std::vector<std::string>{}, std::vector<std::string>{"--window", "20N,40N,74W,73W"}}) {
    SCOPED_TRACE(window.empty() ? "whole" : window[1]);
    for (const char* to : {"ggxf", "ntv2"}) {
      std::vector<std::string> arguments = {"convert", "pair", "--to", to, "-o", "out", "--quiet"};
      arguments.insert(arguments.end(), window.begin(), window.end());
      ASSERT_NO_FATAL_FAILURE(Kestov(run.path(), arguments));
    }
    OpenedGridFile ggxf = OpenShiftGridFile(OpenFileBytes((run / "out.ggxf").string()));
    OpenedGridFile ntv2 = OpenShiftGridFile(OpenFileBytes((run / "out.gsb").string()));
    ASSERT_TRUE(ggxf.file) << ggxf.error;
    ASSERT_TRUE(ntv2.file) << ntv2.error;
    const SubGridFacts& a = ggxf.file->facts().subGrids.at(0);
    const SubGridFacts& b = ntv2.file->facts().subGrids.at(0);
    ASSERT_EQ(a.rows, b.rows);
    ASSERT_EQ(a.columns, b.columns);
    EXPECT_GT(a.rows, 256);
    const LatticeExtent da = ExtentInDegrees(a), db = ExtentInDegrees(b);
    for (const auto& [x, y] : {std::pair{da.south, db.south},
                               {da.north, db.north},
                               {da.west, db.west},
                               {da.east, db.east}}) {
      EXPECT_NEAR(x, y, 1e-12);
    }
    const auto n = static_cast<std::size_t>(a.columns);
    std::vector<float> lat1(n), lon1(n), lat2(n), lon2(n);
    for (std::int64_t r = 0; r < a.rows; ++r) {
      ASSERT_TRUE(ggxf.file->ReadRow(0, r, {lat1, lon1, {}, {}})) << ggxf.file->error();
      ASSERT_TRUE(ntv2.file->ReadRow(0, r, {lat2, lon2, {}, {}}));
      for (std::size_t c = 0; c < n; ++c) {
        ASSERT_EQ(Bits(lat1[c]), Bits(lat2[c])) << "row " << r << " column " << c;
        ASSERT_EQ(Bits(lon1[c]), Bits(lon2[c])) << "row " << r << " column " << c;
      }
    }
  }
}

// A sub-grid name that no NetCDF group can take is refused with one message, and neither the
// output nor its temporary file is left.
TEST(GgxfExport, AFailedWriteLeavesNothing) {
  test::TempDir run;
  std::vector<test::Ntv2SubGrid> grids = test::ParentAndChild();
  grids[1].name = "A/B";
  test::WriteFileBytes(run / "slash.gsb", test::MakeNtv2(grids, false));
  const ProcessResult made =
      test::RunKestovArguments(run.path(), {"convert", "slash.gsb", "--to", "ggxf", "-o", "g"});
  EXPECT_EQ(made.exitStatus, 1);
  EXPECT_EQ(made.standardError,
            "kestov: refused 'g.ggxf': sub-grid 'A/B' has a name that a NetCDF group cannot "
            "take\n");
  EXPECT_EQ(test::NamesIn(run.path()), (std::set<std::string>{"slash.gsb"}));
}

}  // namespace
}  // namespace kestov
