// A set of sub-grids drawn as one raster, on a set held in memory: each pixel takes the nearest
// node of the innermost sub-grid covering it, a pixel no sub-grid covers is NaN, the ranges are
// those of every node read, and each sub-grid's rows are read once.
#include "picture/SubGridRaster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/MemoryGridSet.hpp"

namespace kestov {
namespace {

// A node's value: the sub-grid in the hundreds, then its row and column, so that any pixel
// names the node it took; the longitude shift negated.
float Value(std::size_t grid, std::int64_t row, std::int64_t column) {
  return static_cast<float>(100 * (grid + 1) + 10 * row + column);
}

// A set of these sub-grids whose nodes hold Value.
test::MemoryGridSet MemorySet(std::vector<SubGrid> grids) {
  return test::MemoryGridSet(std::move(grids),
                             [](std::size_t grid, std::int64_t row, std::int64_t column) {
                               const float v = Value(grid, row, column);
                               return std::pair<float, float>(v, -v);
                             });
}

// Every pixel of every panel from the parts, as the pictures sample them.
void Sample(GridInput& set, std::span<const SubGridPart> parts, const RasterExtent& extent,
            PanelPixels (&panels)[2]) {
  SampleSubGrids(set, parts, extent, PixelOwners(set.subGrids(), parts, extent), {}, panels,
                 nullptr);
}

SubGridPart Whole(std::size_t index, const SubGrid& g) {
  return {index, {1, g.rows, 1, g.columns, g.columns}};
}

TEST(SubGridRaster, EachPixelTakesTheNearestNodeOfTheInnermostSubGridCoveringIt) {
  // A parent of 5 x 5 nodes a degree apart from 10 E, 50 N; a child of 5 x 5 at a quarter degree
  // from 11 E, 51 N; a second top-level grid east of the parent, its cells a degree apart.
  test::MemoryGridSet set = MemorySet({test::TestLattice(50, 10, 1, 5, 5, "PARENT"),
                                       test::TestLattice(51, 11, 0.25, 5, 5, "CHILD", "PARENT"),
                                       test::TestLattice(50, 16, 1, 2, 2, "EAST")});
  const std::span<const SubGrid> g = set.subGrids();
  const std::vector<SubGridPart> parts = {Whole(0, g[0]), Whole(1, g[1]), Whole(2, g[2])};
  // The cells from 9.5 E to 17.5 E and 49.5 N to 54.5 N, ten pixels a degree.
  const RasterExtent extent{9.5, 17.5, 49.5, 54.5, 80, 50};
  PanelPixels panels[2];
  Sample(set, parts, extent, panels);
  const auto at = [&](double lon, double lat) {
    const auto x = static_cast<std::size_t>((lon - extent.west) * 10);
    const auto y = static_cast<std::size_t>((extent.north - lat) * 10);
    return panels[0].values[y * 80 + x];
  };
  struct Case {
    const char* what;
    double lon, lat;
    float value;  // NaN: no sub-grid
  };
  const Case cases[] = {
      {"the parent's south-west node", 10.02, 50.02, Value(0, 0, 0)},
      {"the parent, nearest its node (row 3, column 1)", 11.3, 53.2, Value(0, 3, 1)},
      {"the child over its parent: its node (row 2, column 2)", 11.52, 51.48, Value(1, 2, 2)},
      {"the child's north-east cell", 12.08, 52.08, Value(1, 4, 4)},
      {"the parent just outside the child's cells", 12.2, 52.2, Value(0, 2, 2)},
      {"the second top-level grid", 16.95, 50.95, Value(2, 1, 1)},
      {"between the two top-level grids: none", 15.05, 50.05, NAN},
      {"north of the second grid: none", 16.5, 53, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(at(c.lon, c.lat)));
    } else {
      EXPECT_EQ(at(c.lon, c.lat), c.value);
    }
  }
  // The longitude panel from the same nodes.
  EXPECT_EQ(panels[1].values[0 * 80 + 5], -panels[0].values[0 * 80 + 5]);
  // The ranges over every node read, of every sub-grid.
  EXPECT_TRUE(panels[0].range.anyNumber);
  EXPECT_EQ(panels[0].range.minimum, Value(0, 0, 0));
  EXPECT_EQ(panels[0].range.maximum, Value(2, 1, 1));
  EXPECT_EQ(panels[1].range.maximum, -Value(0, 0, 0));
  EXPECT_FALSE(panels[0].range.anyNotANumber);
  // Each row read once.
  EXPECT_EQ(set.rowsRead[0], 5);
  EXPECT_EQ(set.rowsRead[1], 5);
  EXPECT_EQ(set.rowsRead[2], 2);
}

// A window of a part: only its rows are read, and the raster covers only its cells.
TEST(SubGridRaster, APartReadsOnlyItsRows) {
  test::MemoryGridSet set = MemorySet({test::TestLattice(50, 10, 1, 5, 5, "PARENT")});
  const std::vector<SubGridPart> parts = {{0, {2, 3, 2, 4, 5}}};
  const CellSides c = CellSidesOf(set.subGrids()[0], parts[0].nodes);
  EXPECT_EQ(c.west, 10.5);
  EXPECT_EQ(c.east, 13.5);
  EXPECT_EQ(c.south, 50.5);
  EXPECT_EQ(c.north, 52.5);
  const RasterExtent extent{c.west, c.east, c.south, c.north, 3, 2};
  PanelPixels panels[2];
  Sample(set, parts, extent, panels);
  EXPECT_EQ(set.rowsRead[0], 2);
  const std::vector<float> expected = {Value(0, 2, 1), Value(0, 2, 2), Value(0, 2, 3),
                                       Value(0, 1, 1), Value(0, 1, 2), Value(0, 1, 3)};
  EXPECT_EQ(panels[0].values, expected);
}

}  // namespace
}  // namespace kestov
