// The part of the input grid the run works on, fixed by the window dialogue.
#pragma once

#include <cstdint>

namespace kestov {

struct ExtractionWindow {
  float south = 0;               // south edge, degrees, north-positive
  float north = 0;               // north edge, degrees, north-positive
  float west = 0;                // west edge, degrees, east-positive
  float east = 0;                // east edge, degrees, east-positive
  std::int32_t firstRow = 0;     // input row at the south edge, 1-based from the grid's south
  std::int32_t lastRow = 0;      // input row at the north edge
  std::int32_t firstColumn = 0;  // input column at the west edge, 1-based from the grid's west
  std::int32_t lastColumn = 0;   // input column at the east edge
};

}  // namespace kestov
