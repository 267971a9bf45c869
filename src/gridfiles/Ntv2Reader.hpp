// Reading an NTv2 grid shift file (.gsb): little- or big-endian (the byte order that makes
// NUM_OREC 11), GS_TYPE SECONDS, every sub-grid in file order with its PARENT. The overview, every
// sub-grid header and the END record are read and checked at opening, before any row; the shifts
// and accuracies then come bit for bit, each stored row (east to west) turned west to east.
#pragma once

#include <memory>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The file, or one message naming the field at fault ("GS_COUNT of sub-grid 'B' is 12, not 3
// rows x 5 columns").
OpenedGridFile OpenNtv2File(std::unique_ptr<ByteSource> bytes);

}  // namespace kestov
