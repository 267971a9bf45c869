// Reading a GGXF file of horizontal offsets (content geographic2dOffsets, NetCDF4 with groups)
// with libnetcdf: the root group is the header, its one child group the GGXF group, each group
// under it a grid and each group under a grid a child of that grid. A grid's nodes are placed by
// its affineCoeffs (lat = A0 + A1 i + A2 j, lon = B0 + B1 i + B2 j, degrees) in any orientation
// whose axes run along latitude and longitude; its values are 32- or 64-bit reals, or integers
// packed with scale_factor and add_offset, in the units of the header's parameters (converted to
// seconds of arc in 64 bits, then rounded to 32), missing_value and _FillValue marking absent
// nodes (read as NaN). The parameters of a parameter set share one variable (the last dimension
// holds them in the header's order), other parameters have one variable each. Offsets are
// positive north and east; the east offset is negated exactly to positive west. The uncertainties
// are read when both are there. Every grid's attributes and variables are checked at opening,
// before any row is read.
#pragma once

#include <memory>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The file, or one message naming the attribute, group or variable at fault.
OpenedGridFile OpenGgxfFile(std::unique_ptr<ByteSource> bytes);

}  // namespace kestov
