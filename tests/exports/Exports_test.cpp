// The exports that PROJ applies directly, proved by their real readers: PROJ's cct applies them
// as the bilinear interpolation of the source pair, and GDAL reads back their size, place and
// values. The grids vary along both axes and lie in several quadrants, so that a reversed row,
// column or sign cannot pass.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "gridfiles/Ntv2Grid.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "stats/GridPairFixture.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;

// Shifts in seconds of arc of column k, row i (1-based), different along both axes.
std::pair<float, float> Shifts(std::int32_t k, std::int32_t i) {
  return {1.5f + 0.05f * static_cast<float>(k) - 0.03f * static_cast<float>(i) +
              0.001f * static_cast<float>(k * i),
          -2.0f + 0.02f * static_cast<float>(k) + 0.04f * static_cast<float>(i * i % 17)};
}

struct Grid {
  const char* what;
  float west, dx, south, dy;
  std::int32_t nc, nr;
  const char* window;  // --window, or empty for the whole grid
};

// The window the export covers, as node indices (1-based) and positions.
struct Covered {
  std::int32_t firstColumn, lastColumn, firstRow, lastRow;
};

double Lon(const Grid& g, std::int32_t k) { return g.west + static_cast<double>(g.dx) * (k - 1); }
double Lat(const Grid& g, std::int32_t i) { return g.south + static_cast<double>(g.dy) * (i - 1); }

// Bilinear interpolation of the source pair at (lon, lat), in seconds of arc; also the largest
// magnitude among the cell's corners.
void Interpolate(const Grid& g, double lon, double lat, double& latShift, double& lonShift,
                 double& largest) {
  const double x = (lon - g.west) / g.dx;
  const double y = (lat - g.south) / g.dy;
  std::int32_t k = static_cast<std::int32_t>(std::floor(x)) + 1;
  std::int32_t i = static_cast<std::int32_t>(std::floor(y)) + 1;
  k = std::clamp(k, 1, g.nc - 1);
  i = std::clamp(i, 1, g.nr - 1);
  const double fx = x - (k - 1);
  const double fy = y - (i - 1);
  latShift = lonShift = largest = 0;
  for (const auto& [dk, di, w] : {std::tuple{0, 0, (1 - fx) * (1 - fy)},
                                  {1, 0, fx * (1 - fy)},
                                  {0, 1, (1 - fx) * fy},
                                  {1, 1, fx * fy}}) {
    const auto [a, b] = Shifts(k + dk, i + di);
    latShift += w * a;
    lonShift += w * b;
    largest =
        std::max({largest, std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b))});
  }
}

struct Point {
  double lon, lat;
};

std::vector<std::array<double, 2>> RunCct(const fs::path& folder, const fs::path& grid,
                                          const std::vector<Point>& points, int& errors,
                                          int decimals = 12) {
  std::ostringstream input;
  input.precision(17);
  for (const Point& p : points) input << p.lon << " " << p.lat << " 0 0\n";
  test::WriteFileBytes(folder / "points.txt", input.str());
  const ProcessResult run =
      test::RunCommand(folder, "PROJ_NETWORK=OFF cct -d " + std::to_string(decimals) +
                                   " +proj=hgridshift +grids=" + grid.string() + " points.txt");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<std::array<double, 2>> results;
  errors = 0;
  std::istringstream lines(run.standardOutput + run.standardError);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("TRANSFORMATION ERROR") != std::string::npos) ++errors;
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    std::array<double, 2> r{};
    if (std::sscanf(line.c_str(), "%lf %lf", &r[0], &r[1]) == 2) results.push_back(r);
  }
  return results;
}

const Grid kGrids[] = {
    {"north and west, a window", -100.0f, 0.25f, 30.0f, 0.5f, 40, 20, "33N,37N,96W,91W"},
    {"south and east, whole", 150.0f, 0.5f, -45.0f, 0.25f, 30, 24, ""},
    {"across the equator and Greenwich", -3.0f, 0.25f, -2.5f, 0.25f, 24, 20, ""},
    {"north and east, spacing 0.1", 10.0f, 0.1f, 50.0f, 0.1f, 31, 15, ""},
};

TEST(Exports, CctAppliesBothExportsAsTheBilinearInterpolationOfThePair) {
  KESTOV_REQUIRE_TOOL("cct");
  std::mt19937 random(12345);
  for (const Grid& g : kGrids) {
    SCOPED_TRACE(g.what);
    test::TempDir run;
    test::WriteInputPair(InputForm::kBinary, run / "pair",
                         test::InputHeader(g.nc, g.nr, g.west, g.dx, g.south, g.dy), Shifts);
    // The nodes the export covers: the whole grid, or those that cover the window.
    Covered c{1, g.nc, 1, g.nr};
    std::vector<std::string> window;
    if (*g.window != '\0') {
      window = {"--window", g.window};
      // 33..37 N, 96..91 W: its limits fall on nodes, which are all it takes.
      c = {1 + static_cast<std::int32_t>(std::lround((-96.0 - g.west) / g.dx)),
           1 + static_cast<std::int32_t>(std::lround((-91.0 - g.west) / g.dx)),
           1 + static_cast<std::int32_t>(std::lround((33.0 - g.south) / g.dy)),
           1 + static_cast<std::int32_t>(std::lround((37.0 - g.south) / g.dy))};
    }
    const double west = Lon(g, c.firstColumn), east = Lon(g, c.lastColumn);
    const double south = Lat(g, c.firstRow), north = Lat(g, c.lastRow);
    std::vector<Point> inside = {{west, south}, {east, south}, {west, north}, {east, north}};
    for (std::int32_t k = c.firstColumn; k <= c.lastColumn; k += 3) {
      inside.push_back({Lon(g, k), Lat(g, c.firstRow + (k % (c.lastRow - c.firstRow + 1)))});
      inside.push_back({Lon(g, k), south});  // the edges
      inside.push_back({Lon(g, k), north});
    }
    std::uniform_real_distribution<double> u(0, 1);
    for (int n = 0; n < 300; ++n) {
      inside.push_back({west + u(random) * (east - west), south + u(random) * (north - south)});
    }
    const double ox = 0.1 * g.dx, oy = 0.1 * g.dy;
    const std::vector<Point> outside = {{west - ox, (south + north) / 2},
                                        {east + ox, (south + north) / 2},
                                        {(west + east) / 2, south - oy},
                                        {(west + east) / 2, north + oy}};

    for (const char* kind : {"ntv2", "geotiff"}) {
      SCOPED_TRACE(kind);
      std::vector<std::string> arguments = {"convert", "pair", "--to",   kind,
                                            "-o",      "out",  "--quiet"};
      arguments.insert(arguments.end(), window.begin(), window.end());
      const ProcessResult made = test::RunKestovArguments(run.path(), arguments);
      ASSERT_EQ(made.exitStatus, 0) << made.standardError;
      const fs::path file = run / (std::string("out.") + (kind[0] == 'n' ? "gsb" : "tif"));
      int errors = 0;
      const auto results = RunCct(run.path(), file, inside, errors);
      EXPECT_EQ(errors, 0);
      ASSERT_EQ(results.size(), inside.size());
      for (std::size_t n = 0; n < inside.size(); ++n) {
        double latShift = 0, lonShift = 0, largest = 0;
        Interpolate(g, inside[n].lon, inside[n].lat, latShift, lonShift, largest);
        const double tolerance = 1e-6 + largest * std::ldexp(1.0, -24);
        // The pair's longitude shifts are positive west.
        EXPECT_NEAR((results[n][1] - inside[n].lat) * 3600, latShift, tolerance)
            << inside[n].lon << " " << inside[n].lat;
        EXPECT_NEAR((results[n][0] - inside[n].lon) * 3600, -lonShift, tolerance)
            << inside[n].lon << " " << inside[n].lat;
      }
      const auto refused = RunCct(run.path(), file, outside, errors);
      EXPECT_EQ(refused.size(), 0u);
      EXPECT_EQ(errors, static_cast<int>(outside.size()));
    }
  }
}

// Both exports place every node at the same point of the pair's lattice: on random grids off
// whole degrees, random windows of them give the same results at random points to 1e-9 seconds
// of arc (a node position rounded to 32 bits in one of them moves them apart by up to 1e-2).
TEST(Exports, NtvTwoAndGeoTiffOfRandomWindowsAgreeAtRandomPoints) {
  KESTOV_REQUIRE_TOOL("cct");
  std::mt19937 random(20240611);
  const float spacings[] = {0.3f, 0.1f, 0.15f, 0.25f, 1.0f / 12.0f, 0.7f};
  auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  for (int n = 0; n < 12; ++n) {
    Grid g{"random", 0, 0, 0, 0, 0, 0, ""};
    g.dx = spacings[random() % std::size(spacings)];
    g.dy = spacings[random() % std::size(spacings)];
    g.nc = 30 + static_cast<std::int32_t>(random() % 60);
    g.nr = 20 + static_cast<std::int32_t>(random() % 40);
    g.west = static_cast<float>(std::round(uniform(-179, 170 - g.nc * g.dx) * 10) / 10);
    g.south = static_cast<float>(std::round(uniform(-80, 80 - g.nr * g.dy) * 10) / 10);
    const double east = Lon(g, g.nc), north = Lat(g, g.nr);
    // Typed limits well inside the grid; the window moved out from them holds every point.
    const double s = uniform(g.south + 0.5, (g.south + north) / 2);
    const double nn = uniform(s + 0.2, north - 0.5);
    const double w = uniform(g.west + 0.5, (g.west + east) / 2);
    const double e = uniform(w + 0.2, east - 0.5);
    char window[128];
    std::snprintf(window, sizeof window, "%.3f,%.3f,%.3f,%.3f", s, nn, w, e);
    SCOPED_TRACE(std::string("west ") + std::to_string(g.west) + " south " +
                 std::to_string(g.south) + " dx " + std::to_string(g.dx) + " dy " +
                 std::to_string(g.dy) + " window " + window);
    test::TempDir run;
    test::WriteInputPair(InputForm::kBinary, run / "pair",
                         test::InputHeader(g.nc, g.nr, g.west, g.dx, g.south, g.dy), Shifts);
    std::vector<Point> points;
    for (int p = 0; p < 40; ++p) points.push_back({uniform(w, e), uniform(s, nn)});
    std::vector<std::array<double, 2>> results[2];
    for (int kind = 0; kind < 2; ++kind) {
      const ProcessResult made = test::RunKestovArguments(
          run.path(), {"convert", "pair", "--to", kind == 0 ? "ntv2" : "geotiff", "-o", "out",
                       "--quiet", "--window", window});
      ASSERT_EQ(made.exitStatus, 0) << made.standardError;
      int errors = 0;
      results[kind] =
          RunCct(run.path(), run / (kind == 0 ? "out.gsb" : "out.tif"), points, errors, 15);
      EXPECT_EQ(errors, 0);
      ASSERT_EQ(results[kind].size(), points.size());
    }
    for (std::size_t p = 0; p < points.size(); ++p) {
      for (int axis = 0; axis < 2; ++axis) {
        EXPECT_NEAR(results[0][p][axis] * 3600, results[1][p][axis] * 3600, 1e-9)
            << "at " << points[p].lon << " " << points[p].lat;
      }
    }
  }
}

TEST(Exports, GdalReadsTheSizePlaceAndValuesOfTheSource) {
  KESTOV_REQUIRE_TOOL("gdal_translate");
  for (const Grid& g : kGrids) {
    if (*g.window != '\0') continue;
    SCOPED_TRACE(g.what);
    test::TempDir run;
    test::WriteInputPair(InputForm::kBinary, run / "pair",
                         test::InputHeader(g.nc, g.nr, g.west, g.dx, g.south, g.dy), Shifts);
    for (const char* kind : {"ntv2", "geotiff"}) {
      SCOPED_TRACE(kind);
      const bool tiff = kind[0] == 'g';
      ASSERT_EQ(test::RunKestovArguments(run.path(), {"convert", "pair", "--to", kind, "-o", "out"})
                    .exitStatus,
                0);
      const std::string file = tiff ? "out.tif" : "out.gsb";
      for (int band : {1, 2}) {
        const ProcessResult xyz =
            test::RunCommand(run.path(), "gdal_translate -q -of XYZ -co SIGNIFICANT_DIGITS=9 -b " +
                                             std::to_string(band) + " " + file + " band.xyz");
        ASSERT_EQ(xyz.exitStatus, 0) << xyz.standardError;
        std::ifstream lines(run / "band.xyz");
        std::int32_t count = 0;
        double x = 0, y = 0, value = 0;
        while (lines >> x >> y >> value) {
          // Rows north to south, columns west to east.
          const std::int32_t i = g.nr - count / g.nc;
          const std::int32_t k = 1 + count % g.nc;
          ++count;
          const auto [lat, lon] = Shifts(k, i);
          // Positions are 32-bit reals in the pair: within a few units in their last place.
          EXPECT_NEAR(x, Lon(g, k), 1e-5);
          EXPECT_NEAR(y, Lat(g, i), 1e-5);
          // GeoTIFF longitude offsets are positive east, NTv2 positive west as the pair's.
          const float expected = band == 1 ? lat : (tiff ? -lon : lon);
          ASSERT_EQ(static_cast<float>(value), expected) << "column " << k << ", row " << i;
        }
        EXPECT_EQ(count, g.nc * g.nr);
      }
    }
  }
}

// Grids of more than one tile each way (tiles are 256 x 256 nodes): a width of exactly one tile,
// one node more, and rows that fill one band and part of a second.
const Grid kTiledGrids[] = {
    {"one tile wide, two bands", -120.0f, 0.0625f, 40.0f, 0.0625f, 256, 260, ""},
    {"a node wider than one tile", 5.0f, 0.05f, -60.0f, 0.05f, 257, 300, ""},
};

// The validator's full check of out.tif in `folder`.
void ExpectCloudOptimized(const fs::path& folder) {
  const ProcessResult check =
      test::RunCommand(folder, "'" + test::CogValidatorPython() +
                                   "' -m osgeo_utils.samples.validate_cloud_optimized_geotiff "
                                   "--full-check=yes out.tif");
  EXPECT_EQ(check.exitStatus, 0) << check.standardOutput << check.standardError;
  EXPECT_NE(check.standardOutput.find("out.tif is a valid cloud optimized GeoTIFF"),
            std::string::npos)
      << check.standardOutput;
}

// A parent of 512 x 270 nodes, one minute apart from 50 N, 10 E (exactly two tiles wide, two
// bands of tiles), and a child inside it.
std::vector<test::Ntv2SubGrid> WideParentAndChild() {
  return {{"PARENT1", "NONE", 180000, 180000 + 269 * 60.0, -36000 - 511 * 60.0, -36000, 60, 60},
          {"CHILD1", "PARENT1", 180060, 180120, -36120, -36060, 15, 15}};
}

// A pair's GeoTIFF export and the GeoTIFF export of its NTv2 export are the same grid: the same
// origin and pixel size (bit for bit: the NTv2 file's seconds of arc read back as the pair's
// degrees) and the same values in both bands, on spacings that are no whole number of seconds.
TEST(Exports, APairsGeoTiffIsThatOfItsNtv2Export) {
  for (const char* sample : {"--columns 37 --rows 29 --west -131.3 --south -41.7 --dx 0.1 "
                             "--dy 0.083333333",
                             "--columns 300 --rows 270 --west 163.25 --south 10.05 --dx "
                             "0.0166667 --dy 0.0083333"}) {
    SCOPED_TRACE(sample);
    test::TempDir run;
    test::MakeSample(run.path(), sample);
    for (const std::vector<std::string>& convert : std::vector<std::vector<std::string>>{
             {"convert", "kerno", "--to", "geotiff", "-o", "direct"},
             {"convert", "kerno", "--to", "ntv2", "-o", "step"},
             {"convert", "step.gsb", "--to", "geotiff", "-o", "through"}}) {
      const ProcessResult made = test::RunKestovArguments(run.path(), convert);
      ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    }
    OpenedGridFile direct = OpenShiftGridFile(OpenFileBytes((run / "direct.tif").string()));
    OpenedGridFile through = OpenShiftGridFile(OpenFileBytes((run / "through.tif").string()));
    ASSERT_TRUE(direct.file && through.file) << direct.error << through.error;
    ASSERT_EQ(direct.file->facts().subGrids.size(), 1u);
    ASSERT_EQ(through.file->facts().subGrids.size(), 1u);
    const SubGridFacts& a = direct.file->facts().subGrids[0];
    const SubGridFacts& b = through.file->facts().subGrids[0];
    ASSERT_EQ(a.rows, b.rows);
    ASSERT_EQ(a.columns, b.columns);
    // The tie point (north-west node) and the pixel scale.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.extent.north),
              std::bit_cast<std::uint64_t>(b.extent.north));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.extent.west),
              std::bit_cast<std::uint64_t>(b.extent.west));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.extent.latStep),
              std::bit_cast<std::uint64_t>(b.extent.latStep));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.extent.lonStep),
              std::bit_cast<std::uint64_t>(b.extent.lonStep));
    const auto n = static_cast<std::size_t>(a.columns);
    std::vector<float> v[4];
    for (auto& x : v) x.resize(n);
    for (std::int64_t r = 0; r < a.rows; ++r) {
      ASSERT_TRUE(direct.file->ReadRow(0, r, {v[0], v[1], {}, {}}));
      ASSERT_TRUE(through.file->ReadRow(0, r, {v[2], v[3], {}, {}}));
      for (std::size_t c = 0; c < n; ++c) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(v[0][c]), std::bit_cast<std::uint32_t>(v[2][c]))
            << "row " << r << " column " << c;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(v[1][c]), std::bit_cast<std::uint32_t>(v[3][c]))
            << "row " << r << " column " << c;
      }
    }
  }
}

TEST(Exports, GeoTiffPassesTheCloudOptimizedValidator) {
  KESTOV_REQUIRE_COG_VALIDATOR();
  KESTOV_REQUIRE_TOOL("gdalinfo");
  std::vector<Grid> grids(std::begin(kGrids), std::end(kGrids));
  grids.insert(grids.end(), std::begin(kTiledGrids), std::end(kTiledGrids));
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.what);
    test::TempDir run;
    test::WriteInputPair(InputForm::kBinary, run / "pair",
                         test::InputHeader(g.nc, g.nr, g.west, g.dx, g.south, g.dy), Shifts);
    std::vector<std::string> arguments = {"convert", "pair", "--to", "geotiff", "-o", "out"};
    if (*g.window != '\0') arguments.insert(arguments.end(), {"--window", g.window});
    const ProcessResult made = test::RunKestovArguments(run.path(), arguments);
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    ExpectCloudOptimized(run.path());
  }
  // A window of one sub-grid of an NTv2 file, away from its edges and two tiles wide.
  SCOPED_TRACE("a window of an NTv2 file's parent");
  test::TempDir run;
  test::WriteFileBytes(run / "nested.gsb", test::MakeNtv2(WideParentAndChild(), false));
  const ProcessResult made = test::RunKestovArguments(
      run.path(), {"convert", "nested.gsb", "--subgrid", "PARENT1", "--window", "52N,53N,11E,17E",
                   "--to", "geotiff", "-o", "out", "--quiet"});
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  const ProcessResult size = test::RunCommand(run.path(), "gdalinfo out.tif");
  EXPECT_NE(size.standardOutput.find("Size is 361, 61"), std::string::npos) << size.standardOutput;
  ExpectCloudOptimized(run.path());
}

// A grid file's export of several sub-grids: every directory before the data, a parent of
// several tiles each way (no tile column past its east edge), the descriptive texts on the first
// image and the items of the options on each, and the values of every tile as GDAL reads them.
TEST(Exports, SubGridsOfAGridFileInTheCloudOptimizedLayout) {
  KESTOV_REQUIRE_COG_VALIDATOR();
  KESTOV_REQUIRE_TOOL("gdal_translate");
  KESTOV_REQUIRE_TOOL("gdalinfo");
  test::TempDir run;
  test::WriteFileBytes(run / "nested.gsb", test::MakeNtv2(WideParentAndChild(), false));
  ProcessResult made;
  {
    const test::ScopedVariable epoch("SOURCE_DATE_EPOCH", "1700000000");
    made = test::RunKestovArguments(
        run.path(),
        {"convert", "nested.gsb", "--to", "geotiff", "-o", "out", "--quiet", "--copyright",
         "CC BY 4.0", "--area-of-use", "Test area", "--target-crs", "EPSG:4326"});
  }
  ASSERT_EQ(made.exitStatus, 0) << made.standardError;
  ExpectCloudOptimized(run.path());
  for (const char* image : {"1", "2"}) {
    SCOPED_TRACE(std::string("image ") + image);
    const ProcessResult info =
        test::RunCommand(run.path(), std::string("gdalinfo GTIFF_DIR:") + image + ":out.tif");
    ASSERT_EQ(info.exitStatus, 0) << info.standardError;
    const bool first = *image == '1';
    for (const char* item : {"area_of_use=Test area", "target_crs_epsg_code=4326",
                             first ? "grid_name=PARENT1" : "grid_name=CHILD1",
                             "unknown geographic CRS on International 1924"}) {
      EXPECT_NE(info.standardOutput.find(item), std::string::npos) << item;
    }
    // The descriptive tags, on the first image only; the description by default names the
    // input file.
    for (const char* tag : {"TIFFTAG_COPYRIGHT=CC BY 4.0",
                            "TIFFTAG_IMAGEDESCRIPTION=nested.gsb: latitude and longitude offsets, "
                            "to WGS 84",
                            "TIFFTAG_DATETIME=2023:11:14 22:13:20"}) {
      EXPECT_EQ(info.standardOutput.find(tag) != std::string::npos, first) << tag;
    }
  }
  const ProcessResult raw =
      test::RunCommand(run.path(), "gdal_translate -q -of ENVI GTIFF_DIR:1:out.tif parent.raw");
  ASSERT_EQ(raw.exitStatus, 0) << raw.standardError;
  const std::string bytes = test::ReadFileBytes(run / "parent.raw");
  constexpr std::int64_t kRows = 270, kColumns = 512;
  // The offsets and the accuracies NTv2 holds beside them.
  ASSERT_EQ(bytes.size(), 4 * kRows * kColumns * sizeof(float));
  std::vector<float> values(4 * kRows * kColumns);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  std::int32_t wrong = 0;
  for (std::int64_t band = 0; band < 4; ++band) {
    for (std::int64_t r = 0; r < kRows; ++r) {
      for (std::int64_t c = 0; c < kColumns; ++c) {
        const float got = values[static_cast<std::size_t>((band * kRows + r) * kColumns + c)];
        // GeoTIFF rows from the north, longitude offsets positive east.
        const float value = test::NodeValue(0, kRows - 1 - r, c, static_cast<int>(band));
        const float expected = band == 1 ? -value : value;
        if (got != expected && ++wrong <= 5) {
          ADD_FAILURE() << "band " << band + 1 << ", row " << r << ", column " << c << ": " << got
                        << " instead of " << expected;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A reader by byte ranges takes a block's latitude and longitude offsets (and accuracies) in one
// request: in every image, the tiles of one block's samples stand next to each other, in sample
// order, on a grid of several tiles each way and on a grid file's export.
TEST(Exports, TheSamplesOfABlockStandSideBySide) {
  const Grid& g = kTiledGrids[1];
  test::TempDir run;
  test::WriteInputPair(InputForm::kBinary, run / "pair",
                       test::InputHeader(g.nc, g.nr, g.west, g.dx, g.south, g.dy), Shifts);
  test::WriteFileBytes(run / "nested.gsb", test::MakeNtv2(WideParentAndChild(), false));
  for (const char* input : {"pair", "nested.gsb"}) {
    SCOPED_TRACE(input);
    const ProcessResult made = test::RunKestovArguments(
        run.path(), {"convert", input, "--to", "geotiff", "-o", "out", "--quiet"});
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    // (libtiff would warn of the GDAL metadata tag, which this reader does not register.)
    const TIFFErrorHandler warnings = TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen((run / "out.tif").c_str(), "r");
    TIFFSetWarningHandler(warnings);
    ASSERT_NE(tif, nullptr);
    int images = 0;
    do {
      ++images;
      std::uint16_t samples = 0;
      TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
      const ttile_t perSample = TIFFNumberOfTiles(tif) / samples;
      for (ttile_t block = 0; block < perSample; ++block) {
        for (ttile_t s = 1; s < samples; ++s) {
          const ttile_t before = (s - 1) * perSample + block;
          EXPECT_EQ(TIFFGetStrileOffset(tif, before + perSample),
                    TIFFGetStrileOffset(tif, before) + TIFFGetStrileByteCount(tif, before))
              << "image " << images << ", block " << block << ", sample " << s;
        }
      }
    } while (TIFFReadDirectory(tif));
    EXPECT_EQ(images, input[0] == 'p' ? 1 : 2);
    TIFFClose(tif);
  }
}

// Every tile of grids wider and taller than one tile, as GDAL reads the values back (raw 32-bit
// reals, band after band, rows north to south).
TEST(Exports, GdalReadsEveryTileOfGridsOfSeveralTiles) {
  KESTOV_REQUIRE_TOOL("gdal_translate");
  for (const Grid& g : kTiledGrids) {
    SCOPED_TRACE(g.what);
    test::TempDir run;
    test::WriteInputPair(InputForm::kBinary, run / "pair",
                         test::InputHeader(g.nc, g.nr, g.west, g.dx, g.south, g.dy), Shifts);
    const ProcessResult made = test::RunKestovArguments(
        run.path(), {"convert", "pair", "--to", "geotiff", "-o", "out", "--quiet"});
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    const ProcessResult raw =
        test::RunCommand(run.path(), "gdal_translate -q -of ENVI out.tif bands.raw");
    ASSERT_EQ(raw.exitStatus, 0) << raw.standardError;
    const std::string bytes = test::ReadFileBytes(run / "bands.raw");
    const std::size_t nodes = static_cast<std::size_t>(g.nc) * static_cast<std::size_t>(g.nr);
    ASSERT_EQ(bytes.size(), 2 * nodes * sizeof(float));
    std::vector<float> values(2 * nodes);
    std::memcpy(values.data(), bytes.data(), bytes.size());
    std::int32_t wrong = 0;
    for (std::int32_t band = 0; band < 2; ++band) {
      for (std::int32_t i = g.nr; i >= 1; --i) {
        for (std::int32_t k = 1; k <= g.nc; ++k) {
          const std::size_t at = static_cast<std::size_t>(band) * nodes +
                                 static_cast<std::size_t>(g.nr - i) * g.nc + (k - 1);
          const auto [lat, lon] = Shifts(k, i);
          const float expected = band == 0 ? lat : -lon;
          if (values[at] != expected && ++wrong <= 5) {
            ADD_FAILURE() << "band " << band + 1 << ", column " << k << ", row " << i << ": "
                          << values[at] << " instead of " << expected;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The datum names reach the NTv2 overview (UNKNOWN when not given) and the CRS the GeoTIFF keys,
// as GDAL reads them.
TEST(Exports, DatumNamesAndCrsReachTheFiles) {
  KESTOV_REQUIRE_TOOL("gdalsrsinfo");
  const Grid& g = kGrids[1];
  test::TempDir run;
  test::WriteInputPair(InputForm::kBinary, run / "pair",
                       test::InputHeader(g.nc, g.nr, g.west, g.dx, g.south, g.dy), Shifts);
  const auto convert = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"convert", "pair", "-o", "out"});
    return test::RunKestovArguments(run.path(), arguments).exitStatus;
  };
  ASSERT_EQ(convert({"--to", "ntv2", "--source-datum", "DATUM_A", "--target-datum", "B"}), 0);
  std::string bytes = test::ReadFileBytes(run / "out.gsb");
  EXPECT_EQ(bytes.substr(80, 32), "SYSTEM_FDATUM_A SYSTEM_TB       ");
  ASSERT_EQ(convert({"--to", "ntv2"}), 0);
  bytes = test::ReadFileBytes(run / "out.gsb");
  EXPECT_EQ(bytes.substr(80, 32), "SYSTEM_FUNKNOWN SYSTEM_TUNKNOWN ");

  ASSERT_EQ(convert({"--to", "geotiff", "--source-crs", "epsg:4326"}), 0);
  const ProcessResult crs = test::RunCommand(run.path(), "gdalsrsinfo -o epsg out.tif");
  EXPECT_NE(crs.standardOutput.find("EPSG:4326"), std::string::npos) << crs.standardOutput;
}

// A GeoTIFF image of this grid_name and no parent.
test::TiffImage TopImage(const std::string& name) {
  test::TiffImage image;
  image.gridName = name;
  return image;
}

// One child sub-grid written alone is a grid at the top of the file it makes: PARENT NONE in
// NTv2, no parent_grid_name in GeoTIFF (whose GDAL metadata is plain text in the file).
TEST(Exports, AChildSubGridWrittenAloneHasNoParent) {
  for (const char* input : {"le.gsb", "le.tif"}) {
    SCOPED_TRACE(input);
    test::TempDir run;
    test::WriteFileBytes(run / "le.gsb", test::MakeNtv2(test::ParentAndChild(), false));
    test::WriteFileBytes(
        run / "le.tif",
        test::MakeGeoTiff({TopImage("PARENT1"), test::ChildImage("CHILD1", "PARENT1")}));
    for (const char* to : {"ntv2", "geotiff"}) {
      const ProcessResult made = test::RunKestovArguments(
          run.path(), {"convert", input, "--subgrid", "CHILD1", "--to", to, "-o", "child"});
      ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    }
    const std::string ntv2 = test::ReadFileBytes(run / "child.gsb");
    EXPECT_EQ(ntv2.substr(16 * 11, 32), "SUB_NAMECHILD1  PARENT  NONE    ");
    const std::string tiff = test::ReadFileBytes(run / "child.tif");
    EXPECT_NE(tiff.find("<Item name=\"grid_name\">CHILD1</Item>"), std::string::npos);
    EXPECT_EQ(tiff.find("parent_grid_name"), std::string::npos);
  }
}

// NTv2 names are blank-filled fields of 8 bytes: sub-grids whose names differ only by trailing
// blanks would be written under one name, and are refused as two that are cut to one.
TEST(Exports, SubGridNamesThatDifferByTrailingBlanksClashInNtv2) {
  test::TempDir run;
  test::WriteFileBytes(run / "blanks.tif",
                       test::MakeGeoTiff({TopImage("AREA"), test::ChildImage("AREA  ", "AREA")}));
  const ProcessResult made =
      test::RunKestovArguments(run.path(), {"convert", "blanks.tif", "--to", "ntv2", "-o", "x"});
  EXPECT_EQ(made.exitStatus, 1);
  EXPECT_EQ(made.standardError,
            "kestov: refused 'x.gsb': an NTv2 SUB_NAME holds 8 bytes: sub-grids "
            "'AREA' and 'AREA  ' would both be named 'AREA' (write one of them with --subgrid)\n");
  EXPECT_EQ(test::NamesIn(run.path()), std::set<std::string>{"blanks.tif"});
}

TEST(Exports, Ntv2RecordsAndRowOrder) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    Ntv2Records r(big);
    r.Integer("NUM_OREC", 11);
    r.Text("GS_TYPE", "SECONDS");
    r.Text("SYSTEM_F", "DATUM_A_LONGER");
    r.Real("S_LAT", 36000);
    const std::string text(r.bytes().begin(), r.bytes().end());
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(text.substr(0, 16), big ? std::string("NUM_OREC\0\0\0\x0b\0\0\0\0", 16)
                                      : std::string("NUM_OREC\x0b\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(text.substr(16, 16), "GS_TYPE SECONDS ");
    EXPECT_EQ(text.substr(32, 16), "SYSTEM_FDATUM_A_");
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) {
      const auto byte = static_cast<std::uint8_t>(text[static_cast<std::size_t>(56 + k)]);
      bits |= std::uint64_t{byte} << (8 * (big ? 7 - k : k));
    }
    EXPECT_EQ(std::bit_cast<double>(bits), 36000.0);
    // A row goes east to west, four reals a node; the accuracies -1 where none are given.
    const float lat[] = {1, 2, 3};
    const float lon[] = {-1, -2, -3};
    const float latAccuracy[] = {0.5f, 0.25f, 0.125f};
    const float lonAccuracy[] = {4, 5, 6};
    r.Clear();
    r.Row(lat, lon, {}, {});
    r.Row(lat, lon, latAccuracy, lonAccuracy);
    ASSERT_EQ(r.bytes().size(), 96u);
    float values[24];
    for (int n = 0; n < 24; ++n) {
      std::uint32_t v = 0;
      for (int k = 0; k < 4; ++k) {
        v |= std::uint32_t{r.bytes()[static_cast<std::size_t>(4 * n + k)]}
             << (8 * (big ? 3 - k : k));
      }
      values[n] = std::bit_cast<float>(v);
    }
    const float expected[24] = {3, -3, -1,     -1, 2, -2, -1,    -1, 1, -1, -1,   -1,
                                3, -3, 0.125f, 6,  2, -2, 0.25f, 5,  1, -1, 0.5f, 4};
    for (int n = 0; n < 24; ++n) EXPECT_EQ(values[n], expected[n]) << n;
  }
  const auto end = Ntv2EndRecord();
  EXPECT_EQ(std::string(end.begin(), end.end()), std::string("END     \0\0\0\0\0\0\0\0", 16));
}

}  // namespace
}  // namespace kestov
