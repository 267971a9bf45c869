// The working extents of the input grid, filled once by the input dialogue and read-only after.
#pragma once

#include <cstdint>

#include "gridfiles/Layouts.hpp"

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

}  // namespace kestov
