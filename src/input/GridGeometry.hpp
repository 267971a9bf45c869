// The working extents of the input grid, filled once by the input dialogue and read-only after.
#pragma once

#include <cstdint>
#include <string>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridInput.hpp"

namespace kestov {

struct GridGeometry {
  float xmin = 0;       // west edge (longitude of column 1), degrees, east-positive
  float xmax = 0;       // east edge (longitude of column nc), degrees, east-positive
  float ymin = 0;       // south edge (latitude of row 1), degrees, north-positive
  float ymax = 0;       // north edge (latitude of row nr), degrees, north-positive
  float dx = 0;         // column spacing, degrees
  float dy = 0;         // row spacing, degrees
  std::int32_t nr = 0;  // number of rows
  std::int32_t nc = 0;  // number of columns
};

// The position of node `index` (1-based) on the lattice of a 32-bit edge and spacing, degrees:
// edge + (index - 1) x spacing, evaluated in 64 bits and kept in 64 bits. Every output that
// states node positions in 64 bits (NTv2, GeoTIFF, the JSON of info) takes them from here, so
// that they place the same node at the same point.
inline double LatticePosition(float edge, float spacing, std::int64_t index) {
  return static_cast<double>(edge) + static_cast<double>(spacing) * static_cast<double>(index - 1);
}

// The one narrowing of a sub-grid's 64-bit lattice to the 32-bit geometry of a TERVAL header:
// the south-west node and the spacings rounded to 32-bit reals, the far edges formed from them
// as a header's are. A pair's own sub-grid narrows back exactly to its header. Fails (kCounts,
// kEdges) when the counts or the edges do not fit 32 bits; `geometry` is then left as it was.
enum class NarrowingProblem { kNone, kCounts, kEdges };
NarrowingProblem NarrowToTerval(const SubGrid& grid, GridGeometry& geometry);

// How far (degrees) the narrowing moves the nodes of rows firstRow..lastRow and columns
// firstColumn..lastColumn (1-based): the differences grow along a row or column, so the outer
// nodes bound them.
double NarrowingShift(const SubGrid& grid, const GridGeometry& geometry, std::int32_t firstRow,
                      std::int32_t lastRow, std::int32_t firstColumn, std::int32_t lastColumn);

// The note the summary line of a 32-bit output (a TERVAL pair, graphics, the report) ends with
// when the narrowing moves a node by more than 1e-9 degrees, at two significant digits and its
// size on the ground: "; edges and spacings rounded to 32-bit reals move nodes by up to 6.4e-07
// degrees (72 mm)"; empty otherwise.
std::string NarrowingNote(double shift);

}  // namespace kestov
