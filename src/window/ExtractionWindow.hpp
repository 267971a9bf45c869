// The part of the input grid the run works on, fixed by the window dialogue.
#pragma once

#include <cstdint>

#include "gridfiles/GridInput.hpp"
#include "input/GridGeometry.hpp"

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
  bool operator==(const ExtractionWindow&) const = default;
};

// The rows and columns the row pass reads for the window.
inline RowWindow RowsOf(const ExtractionWindow& window, const GridGeometry& geometry) {
  return {window.firstRow, window.lastRow, window.firstColumn, window.lastColumn, geometry.nc};
}

// Where the window's outermost nodes lie, degrees (longitudes east-positive): the position of
// its first and last column and row, each the grid's edge plus (index - 1) x spacing evaluated
// in extended precision and stored as a 32-bit real, as the input grid's far edges are formed.
// On a lattice whose taken nodes lie on whole degrees these are the window's own edges.
struct WindowNodes {
  float west = 0;   // longitude of the first column taken
  float east = 0;   // longitude of the last column taken
  float south = 0;  // latitude of the first row taken
  float north = 0;  // latitude of the last row taken
};
WindowNodes WindowNodePositions(const GridGeometry& geometry, const ExtractionWindow& window);

}  // namespace kestov
