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
// The outer sides of the cells of all the parts (at least one), degrees.
CellSides CellSidesOf(std::span<const SubGrid> subGrids, std::span<const SubGridPart> parts);

// Which part each pixel of the raster takes (index into `parts`; -1 where none covers the
// pixel's centre): the last, in the order of `parts`, whose cells cover it. With the parts in
// set order (a parent before its children) that is the innermost sub-grid. This is the one rule
// of which sub-grid shows where, for the colours and the arrows alike.
std::vector<std::int32_t> PixelOwners(std::span<const SubGrid> subGrids,
                                      std::span<const SubGridPart> parts,
                                      const RasterExtent& extent);

// Called with each row read, before it is sampled: may change the values in place (to metres)
// and take what it needs of them. `part` indexes `parts`, `row` is the sub-grid's 1-based row,
// the spans the part's columns.
using PartRowTransform = std::function<void(std::size_t part, const SubGrid& grid, std::int64_t row,
                                            std::span<float> lat, std::span<float> lon)>;

// Reads every part's rows once, in the order of `parts`, and fills the panels' pixels (one per
// pixel of the raster, rows from the north) from the nodes each pixel takes by `owners`
// (PixelOwners of the same parts and extent); NaN where no part covers a pixel. The first panel
// takes the latitude shifts, the second (when `panels` holds two) the longitude shifts. The
// panels' ranges are those of every node read, NaN and infinities apart (anyNumber set).
// `transform` may be empty; `progress` (may be null) is told of every row.
void SampleSubGrids(GridInput& set, std::span<const SubGridPart> parts, const RasterExtent& extent,
                    std::span<const std::int32_t> owners, const PartRowTransform& transform,
                    std::span<PanelPixels> panels, RowProgress* progress);

}  // namespace kestov
