/*
 * Samples parts of sub-grids into the pixels of a raster. PixelOwners first settles which part
 * each pixel shows; SampleSubGrids then streams every part's rows and writes a value only where
 * the owner map names that part. Both take a part's pixels from BoxOf, so the map must come from
 * the same parts, in the same order, and the same extent. Node numbers are 1-based in a RowWindow
 * and 0-based in the position arithmetic, hence the many shifts by one.
 */
#include "picture/SubGridRaster.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestov {
namespace {

// The pixels [first, last) whose centres lie in [low, high) of an axis of `pixels` from `from`
// (pixel 0's outer side) at `perPixel` degrees a pixel, which may be negative (rows from the
// north).
std::pair<int, int> PixelRange(double low, double high, double from, double perPixel, int pixels) {
  // The centre of pixel i lies at from + (i + 0.5) * perPixel; solving for i gives the 0.5 taken
  // off. With low 10, high 12, from 9 and 0.5 a pixel, a is 1.5 and b is 5.5, so pixels 2 to 5 are
  // taken, centres 10.25 to 11.75.
  double a = (low - from) / perPixel - 0.5;
  double b = (high - from) / perPixel - 0.5;
  // A negative step puts the high side at the smaller index.
  if (perPixel < 0) std::swap(a, b);
  const auto clamp = [&](double v) {
    // The clamp works on doubles before the cast, so a side far off the raster cannot overflow an
    // int; a range wholly outside comes out empty.
    return static_cast<int>(std::clamp(std::ceil(v), 0.0, static_cast<double>(pixels)));
  };
  return {clamp(a), clamp(b)};
}

// The part's node (0-based within the sub-grid) nearest to `position` on an axis whose node 0
// stands at `first`, kept within the part's nodes [low, high].
std::int64_t NearestNode(double position, double first, double spacing, std::int64_t low,
                         std::int64_t high) {
  // Position 10.3 with node 0 at 10 and spacing 0.25 gives 1.2, so node 1. The negated test below
  // also sends a NaN to `low`, and the cast is reached only by a value within the bounds.
  const double k = std::round((position - first) / spacing);
  if (!(k >= static_cast<double>(low))) return low;
  if (k > static_cast<double>(high)) return high;
  return static_cast<std::int64_t>(k);
}

// The pixels a part may own: those whose centres its cells cover.
struct PixelBox {
  // Half-open on both axes: x1 and y1 are one past the last pixel, and y0 is the northernmost row.
  int x0, x1, y0, y1;
};

PixelBox BoxOf(const SubGrid& grid, const SubGridPart& part, const RasterExtent& e) {
  const CellSides c = CellSidesOf(grid, part.nodes);
  const double dx = (e.east - e.west) / e.width;
  const double dy = (e.north - e.south) / e.height;
  const auto [x0, x1] = PixelRange(c.west, c.east, e.west, dx, e.width);
  // Rows from the north: a latitude's pixel row grows southwards.
  const auto [y0, y1] = PixelRange(c.south, c.north, e.north, -dy, e.height);
  return {x0, x1, y0, y1};
}

}  // namespace

CellSides CellSidesOf(const SubGrid& grid, const RowWindow& nodes) {
  // Half a spacing beyond the outer nodes: a first node at 10 with spacing 0.5 has its west side
  // at 9.75.
  return {grid.Longitude(nodes.firstColumn - 1) - grid.lonSpacing / 2,
          grid.Longitude(nodes.lastColumn - 1) + grid.lonSpacing / 2,
          grid.Latitude(nodes.firstRow - 1) - grid.latSpacing / 2,
          grid.Latitude(nodes.lastRow - 1) + grid.latSpacing / 2};
}

CellSides CellSidesOf(std::span<const SubGrid> subGrids, std::span<const SubGridPart> parts) {
  // The first part seeds the union, so `parts` must not be empty.
  CellSides all = CellSidesOf(subGrids[parts[0].index], parts[0].nodes);
  for (const SubGridPart& part : parts.subspan(1)) {
    const CellSides c = CellSidesOf(subGrids[part.index], part.nodes);
    all = {std::min(all.west, c.west), std::max(all.east, c.east), std::min(all.south, c.south),
           std::max(all.north, c.north)};
  }
  return all;
}

std::vector<std::int32_t> PixelOwners(std::span<const SubGrid> subGrids,
                                      std::span<const SubGridPart> parts,
                                      const RasterExtent& extent) {
  // Both factors are widened first, so the product is not formed in int.
  std::vector<std::int32_t> owners(
      static_cast<std::size_t>(extent.width) * static_cast<std::size_t>(extent.height), -1);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const PixelBox b = BoxOf(subGrids[parts[p].index], parts[p], extent);
    for (int y = b.y0; y < b.y1; ++y) {
      std::int32_t* line = owners.data() + static_cast<std::size_t>(y) * extent.width;
      // A later part overwrites an earlier one; changing the order of `parts` changes which
      // sub-grid shows.
      std::fill(line + b.x0, line + b.x1, static_cast<std::int32_t>(p));
    }
  }
  return owners;
}

void SampleSubGrids(GridInput& set, std::span<const SubGridPart> parts, const RasterExtent& extent,
                    std::span<const std::int32_t> owners, const PartRowTransform& transform,
                    std::span<PanelPixels> panels, RowProgress* progress) {
  const std::size_t pixels = owners.size();
  for (PanelPixels& p : panels) {
    p.values.assign(pixels, std::numeric_limits<float>::quiet_NaN());
    // The extremes start inverted, so the first finite value sets both.
    p.range = PanelRange{false, std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), false};
  }
  const double dx = (extent.east - extent.west) / extent.width;
  const double dy = (extent.north - extent.south) / extent.height;
  std::vector<std::int64_t> columnOf;  // of each pixel column of the part's box, within its row
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const SubGridPart& part = parts[p];
    const SubGrid& grid = set.subGrids()[part.index];
    const RowWindow& n = part.nodes;
    const PixelBox b = BoxOf(grid, part, extent);
    columnOf.clear();
    for (int x = b.x0; x < b.x1; ++x) {
      // The node column is the same for every row of the part, so it is worked out once. Taking
      // off firstColumn - 1 makes it an offset into the row's span: with firstColumn 5, node 6
      // (0-based) becomes offset 2.
      columnOf.push_back(NearestNode(extent.west + (x + 0.5) * dx, grid.west, grid.lonSpacing,
                                     n.firstColumn - 1, n.lastColumn - 1) -
                         (n.firstColumn - 1));
    }
    auto rowOf = [&](int y) {
      return NearestNode(extent.north - (y + 0.5) * dy, grid.south, grid.latSpacing, n.firstRow - 1,
                         n.lastRow - 1) +
             1;
    };
    // Rows come south to north; the pixel rows they fill run from the box's bottom up.
    int y = b.y1 - 1;
    ForEachWindowRow(
        set.Rows(part.index), n,
        [&](std::int64_t row, std::span<float> lat, std::span<float> lon) {
          // The transform runs before the range and the pixels are taken, so both see the changed
          // values.
          if (transform) transform(p, grid, row, lat, lon);
          for (std::size_t panel = 0; panel < panels.size(); ++panel) {
            PanelRange& range = panels[panel].range;
            // The range takes in the part's whole row, including nodes that no pixel shows or that
            // lie under another part.
            for (const float v : panel == 0 ? lat : lon) {
              if (!std::isfinite(v)) {
                range.anyNotANumber = true;
              } else {
                range.minimum = std::min(range.minimum, v);
                range.maximum = std::max(range.maximum, v);
              }
            }
          }
          // `y` lives across rows and only moves north, so each pixel row is filled once. A coarse
          // grid fills several pixel rows from one node row; a fine one has node rows that fill
          // none. Node rows must arrive in ascending order without gaps, or `y` would stay at the
          // missed row and the rest of the box would remain NaN.
          for (; y >= b.y0 && rowOf(y) == row; --y) {
            const std::size_t line = static_cast<std::size_t>(y) * extent.width;
            for (int x = b.x0; x < b.x1; ++x) {
              // The box may hold pixels that a later part has taken; those are left to that part.
              if (owners[line + x] != static_cast<std::int32_t>(p)) continue;
              const auto k = static_cast<std::size_t>(columnOf[static_cast<std::size_t>(x - b.x0)]);
              panels[0].values[line + x] = lat[k];
              if (panels.size() > 1) panels[1].values[line + x] = lon[k];
            }
          }
        },
        progress);
  }
  for (PanelPixels& p : panels) {
    PanelRange& range = p.range;
    // Extremes still inverted mean that no finite value was met; they are then set to 0 so that no
    // infinities are left in the range.
    range.anyNumber = range.minimum <= range.maximum;
    if (!range.anyNumber) range.minimum = range.maximum = 0;
  }
}

}  // namespace kestov
