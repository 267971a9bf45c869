/*
 * Rounds a sub-grid's 64-bit lattice to 32-bit edges and spacings, measures how far that moves its
 * nodes, and words the result for a summary line. The steps chain: the geometry filled by
 * NarrowToTerval is what NarrowingShift compares with the exact lattice, and the shift it returns
 * is what NarrowingNote prints.
 */
#include "input/GridGeometry.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "input/HeaderCheck.hpp"

namespace kestov {

NarrowingProblem NarrowToTerval(const SubGrid& grid, GridGeometry& geometry) {
  // Must come before the casts to 32 bits below, which would change a larger count without notice.
  if (grid.rows > std::numeric_limits<std::int32_t>::max() ||
      grid.columns > std::numeric_limits<std::int32_t>::max()) {
    return NarrowingProblem::kCounts;
  }
  GridGeometry g;
  g.nc = static_cast<std::int32_t>(grid.columns);
  g.nr = static_cast<std::int32_t>(grid.rows);
  g.xmin = static_cast<float>(grid.west);
  g.ymin = static_cast<float>(grid.south);
  g.dx = static_cast<float>(grid.lonSpacing);
  g.dy = static_cast<float>(grid.latSpacing);
  const std::optional<float> east = FarEdge(g.nc, g.dx, g.xmin);
  const std::optional<float> north = FarEdge(g.nr, g.dy, g.ymin);
  if (!east || !north) return NarrowingProblem::kEdges;
  g.xmax = *east;
  g.ymax = *north;
  geometry = g;
  return NarrowingProblem::kNone;
}

double NarrowingShift(const SubGrid& grid, const GridGeometry& g, std::int32_t firstRow,
                      std::int32_t lastRow, std::int32_t firstColumn, std::int32_t lastColumn) {
  double most = 0;
  for (std::int32_t column : {firstColumn, lastColumn}) {
    // Longitude and Latitude count nodes from 0, LatticePosition from 1.
    const double exact = grid.Longitude(column - 1);
    most = std::max(most, std::fabs(LatticePosition(g.xmin, g.dx, column) - exact));
  }
  for (std::int32_t row : {firstRow, lastRow}) {
    const double exact = grid.Latitude(row - 1);
    most = std::max(most, std::fabs(LatticePosition(g.ymin, g.dy, row) - exact));
  }
  return most;
}

std::string NarrowingNote(double shift) {
  // A node moved by more than this (degrees) is said.
  constexpr double kNoted = 1e-9;
  // Written as a negation so that a NaN shift also gives the empty note.
  if (!(shift > kNoted)) return "";
  // Two significant digits, and the size on the ground: a degree of latitude is about 111 km.
  constexpr double kMetresPerDegree = 111195.0;
  char text[64];
  // A shift of 2e-07 gives 2e-07 x 111195 x 1000 = 22.239, printed as "2e-07 degrees (22 mm)".
  std::snprintf(text, sizeof text, "%.2g degrees (%.2g mm)", shift,
                shift * kMetresPerDegree * 1000);
  return "; edges and spacings rounded to 32-bit reals move nodes by up to " + std::string(text);
}

}  // namespace kestov
