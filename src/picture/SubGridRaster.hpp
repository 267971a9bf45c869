// A set of sub-grids drawn as one raster: each pixel takes the nearest node of the innermost
// sub-grid whose cells cover it, a child drawn over its parent. Each sub-grid's rows are read
// once, streamed; the memory is that of the raster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "gridfiles/GridInput.hpp"
#include "io/Progress.hpp"
#include "picture/PlotPair.hpp"

namespace kestov {

// A raster over an extent of degrees: the outer sides of its pixels (east-positive, east >
// west) and its size in pixels, rows from the north.
struct RasterExtent {
  double west = 0, east = 0, south = 0, north = 0;
  int width = 0, height = 0;
};

// The part of one sub-grid that a raster takes: its index in the set and its nodes that cover
// the raster's window (rows and columns 1-based, RowWindow::columns the sub-grid's own).
struct SubGridPart {
  std::size_t index = 0;
  RowWindow nodes;
};

// The outer sides of a part's cells (its outer nodes +- half a spacing), degrees.
struct CellSides {
  double west, east, south, north;
};
CellSides CellSidesOf(const SubGrid& grid, const RowWindow& nodes);

// Which part each pixel of the raster takes (index into `parts`; -1 where none covers the
// pixel's centre): the last, in the order of `parts`, whose cells cover it. With the parts in
// set order (a parent before its children) that is the innermost sub-grid.
std::vector<std::int32_t> PixelOwners(std::span<const SubGrid> subGrids,
                                      std::span<const SubGridPart> parts,
                                      const RasterExtent& extent);

// Called with each row read, before it is sampled: may change the values in place (to metres).
// `row` is the sub-grid's 1-based row, the spans the part's columns.
using PartRowTransform = std::function<void(const SubGrid& grid, std::int64_t row,
                                            std::span<float> lat, std::span<float> lon)>;

// Reads every part's rows once, in the order of `parts`, and fills both panels' pixels (one per
// pixel of the raster, rows from the north) from the nodes each pixel takes; NaN where no part
// covers a pixel. The panels' ranges are those of every node read, NaN and infinities apart
// (anyNumber set). `transform` may be empty; `progress` (may be null) is told of every row.
void SampleSubGrids(GridInput& set, std::span<const SubGridPart> parts, const RasterExtent& extent,
                    const PartRowTransform& transform, PanelPixels (&panels)[2],
                    RowProgress* progress);

}  // namespace kestov
