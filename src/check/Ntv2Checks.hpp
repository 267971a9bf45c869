// The checks of an NTv2 file's own records, read from its bytes before (and whatever) the reader
// makes of them: labels and texts as the format has them, GS_TYPE, each sub-grid's GS_COUNT
// against the rows and columns of its edges and increments, and edges that enclose a lattice.
// A fault that the reader refuses is thereby said with its own code rather than as a file that
// cannot be read.
#pragma once

#include <vector>

#include "check/GridChecks.hpp"
#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The findings of the records of an NTv2 file (`bytes` begins "NUM_OREC"): header, node-count,
// extent; unreadable where the records stop short. Sub-grids are numbered in file order.
std::vector<CheckFinding> CheckNtv2Records(ByteSource& bytes);

}  // namespace kestov
