// Reading an NTv1 grid shift file (.dat), the older Canadian form: a big-endian header of 12
// records of 16 bytes (an 8-byte label, an 8-byte value): HEADER with the record count 12, then
// the south, north, east and west edges and the latitude and longitude increments as 64-bit
// reals in degrees (longitudes positive west), then descriptive labels. One grid, no accuracies;
// its nodes are pairs of 64-bit reals (the latitude shift, the longitude shift positive west,
// seconds of arc), in rows from south to north, each row from east to west. The rows come west to
// east with each shift rounded once to a 32-bit real; ValuesNote says how far that moved a node.
#pragma once

#include <memory>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The file, or one message naming the record at fault ("the file has 200 bytes, its header's
// 3 rows x 5 columns take 432").
OpenedGridFile OpenNtv1File(std::unique_ptr<ByteSource> bytes);

// "2.3e-08": a distance at two significant digits, as the notes of narrowed values give it.
std::string TwoDigits(double value);

}  // namespace kestov
