// Points moved by a grid set, forward and inverse, against PROJ's cct on the same files: NTv2 in
// both byte orders with a parent and a child, a GeoTIFF, and a grid across the antimeridian; at
// nodes, between them, on every edge, at the child's border and outside.
#include "apply/PointShifts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gridfiles/GridFileRows.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

// Every sub-grid of a grid file as one input.
class WholeFile final : public GridInput {
 public:
  explicit WholeFile(const std::string& bytes) : bytes_(bytes) {
    opened_ = OpenShiftGridFile(std::make_unique<MemoryBytes>(bytes_));
    if (opened_.file == nullptr) return;
    for (std::size_t i = 0; i < opened_.file->facts().subGrids.size(); ++i) {
      facts_.push_back(SubGridOf(opened_.file->facts(), i));
      rows_.push_back(std::make_unique<GridFileRows>(*opened_.file, i, "grid"));
    }
  }
  bool opened() const { return opened_.file != nullptr; }
  std::span<const SubGrid> subGrids() const override { return facts_; }
  RowSource& Rows(std::size_t index) override { return *rows_[index]; }

 private:
  std::string bytes_;
  OpenedGridFile opened_;
  std::vector<SubGrid> facts_;
  std::vector<std::unique_ptr<GridFileRows>> rows_;
};

struct Point {
  const char* what;
  double lat, lon;
};

// cct's result at each point as (lat, lon) in degrees; NaN where cct finds none.
std::vector<std::pair<double, double>> CctAt(const std::filesystem::path& folder,
                                             const std::string& grid,
                                             const std::vector<Point>& points, bool inverse) {
  std::ostringstream input;
  input.precision(17);
  for (const Point& p : points) input << p.lon << " " << p.lat << " 0 0\n";
  test::WriteFileBytes(folder / "points.txt", input.str());
  const test::ProcessResult r = test::RunCommand(
      folder, std::string("PROJ_NETWORK=OFF PROJ_DEBUG=0 cct -d 12 ") + (inverse ? "-I " : "") +
                  "+proj=hgridshift +grids=./" + grid + " points.txt");
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  std::vector<std::pair<double, double>> out;
  std::istringstream lines(r.standardOutput);
  for (std::string line; std::getline(lines, line);) {
    // A point cct cannot move is a comment naming its record, then the reason on a line of
    // its own.
    if (line.rfind("# Record", 0) == 0) {
      out.emplace_back(NAN, NAN);
      continue;
    }
    if (line.empty() || line[0] == '#' || line.rfind(" (", 0) == 0) continue;
    std::istringstream fields(line);
    std::string lon, lat;
    fields >> lon >> lat;
    const double x = std::strtod(lon.c_str(), nullptr);
    const double y = std::strtod(lat.c_str(), nullptr);
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6) {
      out.emplace_back(NAN, NAN);
    } else {
      out.emplace_back(y, x);
    }
  }
  return out;
}

struct Grid {
  const char* what;
  std::string file;
  std::string bytes;
  std::vector<Point> points;
};

std::vector<Point> ParentAndChildPoints() {
  constexpr double m = 1.0 / 60;  // the parent's spacing, one minute
  return {
      {"a node", 50 + 2 * m, 10 + 3 * m},
      {"the south-west corner", 50, 10},
      {"the north-east corner", 50 + 4 * m, 10 + 5 * m},
      {"a cell centre", 50 + 0.5 * m, 10 + 4.5 * m},
      {"between nodes", 50 + 3.3 * m, 10 + 0.7 * m},
      {"the south edge", 50, 10 + 2.5 * m},
      {"the north edge", 50 + 4 * m, 10 + 0.25 * m},
      {"the west edge", 50 + 1.75 * m, 10},
      {"the east edge", 50 + 3.5 * m, 10 + 5 * m},
      {"inside the child", 50 + 1.3 * m, 10 + 1.7 * m},
      {"a node of the child", 50 + 1.25 * m, 10 + 1.5 * m},
      {"the child's south border", 50 + 1 * m, 10 + 1.4 * m},
      {"the child's east border", 50 + 1.6 * m, 10 + 2 * m},
      {"the child's north-west corner", 50 + 2 * m, 10 + 1 * m},
      {"just outside the child", 50 + 2.01 * m, 10 + 1.5 * m},
      {"beyond the child's north border, within the tolerance", 50 + 2.000002 * m, 10 + 1.5 * m},
      {"just beyond the east edge", 50 + 2 * m, 10 + 5.000001 * m},
      {"south of the grid", 49.9, 10.03},
      {"west of the grid", 50.03, 9.9},
  };
}

TEST(PointShifts, AgreeWithCctForwardAndInverse) {
  KESTOV_REQUIRE_TOOL("cct");
  test::TempDir folder;
  // Shifts of a few seconds (NodeValue's are about 100", which would carry every point out).
  std::vector<test::TiffImage> images = {test::TiffImage{}, test::ChildImage("child", "parent")};
  images[0].gridName = "parent";
  // A grid from 179 E to 181 E, across the antimeridian.
  test::Ntv2SubGrid across{"ACROSS",    "NONE",      -36 * 3600, -35 * 3600,
                           -181 * 3600, -179 * 3600, 900,        900};
  const std::vector<Point> antimeridian = {
      {"east of 180", -35.5, 179.6},   {"west of 180, as -179.6", -35.5, -179.6},
      {"on 180", -35.25, 180},         {"on -180", -35.25, -180},
      {"the east edge", -35.75, -179}, {"beyond it", -35.75, -178.9},
  };
  const std::vector<Grid> grids = {
      {"NTv2, little-endian", "le.gsb", test::MakeNtv2(test::ParentAndChild(), false),
       ParentAndChildPoints()},
      {"NTv2, big-endian", "be.gsb", test::MakeNtv2(test::ParentAndChild(), true),
       ParentAndChildPoints()},
      {"GeoTIFF", "g.tif", test::MakeGeoTiff(images), ParentAndChildPoints()},
      {"NTv2 across 180", "across.gsb", test::MakeNtv2({across}, false), antimeridian},
  };
  for (const Grid& grid : grids) {
    SCOPED_TRACE(grid.what);
    test::WriteFileBytes(folder / grid.file, grid.bytes);
    WholeFile input(grid.bytes);
    ASSERT_TRUE(input.opened());
    const PointShifts shifts(input);
    for (const bool inverse : {false, true}) {
      SCOPED_TRACE(inverse ? "inverse" : "forward");
      const auto expected = CctAt(folder.path(), grid.file, grid.points, inverse);
      ASSERT_EQ(expected.size(), grid.points.size());
      int inside = 0;
      for (std::size_t k = 0; k < grid.points.size(); ++k) {
        const Point& p = grid.points[k];
        SCOPED_TRACE(p.what);
        const ShiftedPoint got =
            inverse ? shifts.Inverse(p.lat, p.lon) : shifts.Forward(p.lat, p.lon);
        const auto [lat, lon] = expected[k];
        if (std::isnan(lat)) {
          EXPECT_FALSE(got.inside) << got.lat << " " << got.lon;
          continue;
        }
        ++inside;
        ASSERT_TRUE(got.inside);
        EXPECT_NEAR(got.lat, lat, 1e-9);
        EXPECT_NEAR(got.lon, lon, 1e-9);
      }
      EXPECT_GT(inside, 3) << "cct moved too few of the points to compare";
    }
  }
}

// The shift at a point without moving it: Forward's shift and sub-grid, the point its own; at
// a node exactly the node's value as PROJ holds it, the child's on the child's border.
TEST(PointShifts, TheShiftAtAPointIsForwardsAndAtANodeTheNodesValue) {
  const std::string bytes = test::MakeNtv2(test::ParentAndChild(), false);
  WholeFile input(bytes);
  ASSERT_TRUE(input.opened());
  const PointShifts shifts(input);
  for (const Point& p : ParentAndChildPoints()) {
    SCOPED_TRACE(p.what);
    const ShiftedPoint forward = shifts.Forward(p.lat, p.lon);
    const ShiftedPoint at = shifts.At(p.lat, p.lon);
    ASSERT_EQ(at.inside, forward.inside);
    if (!at.inside) continue;
    EXPECT_EQ(at.lat, p.lat);
    EXPECT_EQ(at.lon, p.lon);
    EXPECT_EQ(at.grid, forward.grid);
    EXPECT_NEAR(at.dlat, forward.dlat, 1e-9);
    EXPECT_NEAR(at.dlon, forward.dlon, 1e-9);
  }
  struct Node {
    const char* what;
    int subGrid;
    std::int64_t row, column;  // in that sub-grid
    double lat, lon;           // degrees
  };
  constexpr double m = 1.0 / 60;
  const Node nodes[] = {
      {"a node of the parent", 0, 3, 4, 50 + 3 * m, 10 + 4 * m},
      {"the parent's north-east corner", 0, 4, 5, 50 + 4 * m, 10 + 5 * m},
      {"a node of the child", 1, 2, 3, 50 + 1.5 * m, 10 + 1.75 * m},
      {"the child's south-west corner, a node of the parent", 1, 0, 0, 50 + m, 10 + m},
      {"the child's north-east corner", 1, 4, 4, 50 + 2 * m, 10 + 2 * m},
  };
  for (const Node& n : nodes) {
    SCOPED_TRACE(n.what);
    const ShiftedPoint at = shifts.At(n.lat, n.lon);
    ASSERT_TRUE(at.inside);
    EXPECT_EQ(at.grid, static_cast<std::size_t>(n.subGrid));
    EXPECT_EQ(at.dlat, PointShifts::AsHeld(test::NodeValue(n.subGrid, n.row, n.column, 0)));
    EXPECT_EQ(-at.dlon, PointShifts::AsHeld(test::NodeValue(n.subGrid, n.row, n.column, 1)));
  }
}

}  // namespace
}  // namespace kestov
