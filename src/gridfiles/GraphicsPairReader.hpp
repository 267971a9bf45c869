// Reading a DSAA graphics pair that KESTOV writes as an input: the latitude-shift grid and the
// longitude-shift grid of one lattice, in seconds of arc (.lag/.log) or in metres on GRS 80
// (.lam/.lom, converted back to seconds of arc by the inverse of the metres output's formula,
// row by row). Either file may be named; the other is the one of the partner extension beside
// it, and the extension tells the unit. Each file: "DSAA"; the columns and rows; the west and
// east edges; the south and north edges (degrees, longitudes east-positive, the outer nodes);
// the smallest and largest value; then one line per row from south to north, each from west to
// east, in 12-column fields (as KESTOV writes them, fields that may touch) or separated by
// blanks; blank lines may end a file. Both files are read once at opening, in blocks, and
// checked value by value before any row is given; their values are then held as 32-bit reals
// (8 bytes a node). They are only as exact as their printed digits, as ValuesNote says.
#pragma once

#include <memory>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The pair, or one message naming the file, the line and the value at fault.
OpenedGridFile OpenGraphicsPair(std::unique_ptr<ByteSource> bytes, const GridFileNaming& naming);

}  // namespace kestov
