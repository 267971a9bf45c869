// Entry of the window's latitude and longitude limits, and the pure computations behind it:
// moving edges out to whole degrees, the minimum longitude width, and the nearest grid node of
// an edge.
#pragma once

#include <cstdint>

#include "gridfiles/FormsAndKinds.hpp"
#include "input/GridGeometry.hpp"
#include "io/Console.hpp"

namespace kestov {

// The two edges of the window on one axis, degrees (longitudes east-positive).
struct AxisEdges {
  float low = 0;   // south or west edge
  float high = 0;  // north or east edge
};

// floor(edge + constant) and ceil(edge + constant): the sum of the two 32-bit values formed
// exactly (in double), rounded down or up to a whole number, stored back as a 32-bit value.
float FlooredSum(float edge, float constant);
float CeiledSum(float edge, float constant);

// Moves the window's latitude (south, north) or longitude (west, east) edges out to whole
// degrees, in every hemisphere: kind G (graphics) to the enclosing whole degrees ("rounded"),
// kinds A and B one whole degree beyond them ("buffered"). South and north edges are rounded
// down, west and east edges up, after adding the constant of their kind and edge. No clipping.
AxisEdges MoveLatitudesOut(AxisEdges edges, const OutputKindRow& output);
AxisEdges MoveLongitudesOut(AxisEdges edges, const OutputKindRow& output);

// The minimum east-west width of an A or B window, whole degrees: trunc(24 x dx + 0.00001), at
// least 1.
std::int32_t MinimumLongitudeWidth(float dx);

// The 1-based grid node (row or column) an edge selects: the nearest node to the edge, a tie
// going to the node farther from the grid's own first edge; computed in double. A spacing that
// gives no finite position (zero) selects node 1.
std::int32_t NearestNode(float edge, float gridEdge, float spacing);

// Nodes a window spans on one axis: NearestNode(high) - NearestNode(low) + 1.
std::int32_t WindowNodeCount(AxisEdges edges, float gridEdge, float spacing);

// What is wrong with a pair of limits, if anything, in the order the checks are made.
enum class LimitProblem {
  kNone,
  kOutOfBounds,     // a limit lies outside the grid
  kOrder,           // the minimum is greater than the maximum (graphics: not less than)
  kTooNarrow,       // longitudes: narrower than the minimum width (`width` degrees)
  kTooFewColumns,   // the window has fewer columns than the output holds (`count`)
  kTooManyColumns,  // ... more columns (`count`)
  kTooManyRows,     // latitudes: more rows than the output holds (`count`)
};

struct LimitCheck {
  LimitProblem problem = LimitProblem::kNone;
  AxisEdges window;        // with kNone: the edges moved out and clipped to the grid
  std::int32_t width = 0;  // the minimum longitude width of an A or B output, degrees
  std::int32_t count = 0;  // the window's rows or columns, for the count problems
};

// The checks of a window's limits on one axis, without a console: bounds, order, moving out,
// clipping, then the width and count limits of the output's layout. `limits` are as typed
// (south and north; west and east, east-positive). The dialogue and the command line both
// decide here.
LimitCheck CheckLatitudeLimits(const GridGeometry& geometry, const OutputKindRow& output,
                               AxisEdges limits);
LimitCheck CheckLongitudeLimits(const GridGeometry& geometry, const OutputKindRow& output,
                                AxisEdges limits);

// Asks the minimum and maximum latitude until they pass every check, then returns the
// window's south and north edges, moved out and clipped to the grid.
AxisEdges EnterLatitudeLimits(Console& console, const GridGeometry& geometry,
                              const OutputKindRow& output);

// Asks the minimum and maximum longitude (typed west-positive) until they pass every check, then
// returns the window's west and east edges (east-positive), moved out and clipped.
AxisEdges EnterLongitudeLimits(Console& console, const GridGeometry& geometry,
                               const OutputKindRow& output);

}  // namespace kestov
