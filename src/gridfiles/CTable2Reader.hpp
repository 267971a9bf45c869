// Reading a CTable2 grid shift file, the form older PROJ installations converted their grids
// to: a 160-byte little-endian header (the label "CTABLE V2" NUL-padded to 16 bytes, an 80-byte
// description, the west and south edges and the longitude and latitude spacings as 64-bit reals
// in radians, the numbers of columns and rows as 32-bit integers), then pairs of 32-bit reals
// in radians, the longitude shift (positive west) first, in rows from south to north, each row
// from west to east. One grid, no accuracies. The edges and spacings are converted once to
// degrees in 64 bits, the shifts to seconds of arc in 64 bits and rounded once to 32.
#pragma once

#include <memory>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The file, or one message naming the field at fault.
OpenedGridFile OpenCTable2File(std::unique_ptr<ByteSource> bytes);

}  // namespace kestov
