// Longitude limits placed on a grid's own numbering of longitudes, for grids whose header
// longitudes run beyond 180 degrees (a Pacific grid from 165 to 185) or below -180.
#pragma once

#include "input/GridGeometry.hpp"
#include "window/LimitEntry.hpp"

namespace kestov {

// The west and east limits (degrees, east-positive, as typed) taken by whole turns onto the
// grid's longitudes: the first of (west, east), (west, east + 360), (west - 360, east),
// (west + 360, east + 360) and (west - 360, east - 360) whose two limits lie within the grid's
// west and east edges with west <= east. So on a grid from 165 to 185, 175 and -175 name the
// window from 175 to 185, across 180 degrees. When none does, the limits as typed, for the
// checks to refuse. Each sum is formed exactly and stored as a 32-bit real.
AxisEdges LongitudesOnGrid(const GridGeometry& geometry, AxisEdges typed);

// The same for limits in 64 bits on a grid of west and east edges `gridWest`, `gridEast`: the
// first placement, in the same order, whose two limits lie within the grid; otherwise the first
// with west <= east that overlaps it (a window that reaches past the grid, to be clipped);
// otherwise the limits as typed.
struct LongitudeLimits {
  double west = 0, east = 0;
};
LongitudeLimits LongitudesOverGrid(double gridWest, double gridEast, LongitudeLimits typed);

}  // namespace kestov
