// GGXF files of horizontal offsets written with libnetcdf, from every input: the header
// (content geographic2dOffsets, the CRSs as WKT2 from PROJ's database, the parameters in seconds
// of arc, 1-based), one group "offsets", and each sub-grid as a group under it or, nested, under
// its parent's, named as the sub-grid. A grid's nodes run from the north-west node, i along
// latitude southwards, j along longitude eastwards (affineCoeffs north, -dy, 0, west, 0, dx, in
// the input's own 64-bit degrees); its values are the 32-bit shifts as they are, the longitude
// negated exactly to positive east, in one variable "offset" (and "offsetUncertainty" where the
// input has accuracies), written in blocks of rows through the output's temporary file.
#pragma once

#include <memory>

#include "output/WindowWriters.hpp"

namespace kestov {

// The writer of the export's images (WindowOutput::images): one grid each, children under their
// parents, as one file on outLat; a failed write ends the run.
std::unique_ptr<WindowWriter> CreateGgxfWriter(Channels& channels, const WindowOutput& output);

}  // namespace kestov
