// The working extents of the input grid, filled once by the input dialogue and read-only after.
#pragma once

#include <cstdint>

#include "gridfiles/FormsAndKinds.hpp"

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

}  // namespace kestov
