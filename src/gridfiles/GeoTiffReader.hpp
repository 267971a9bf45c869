// Reading a PROJ GeoTIFF horizontal offset grid with libtiff and libgeotiff, by PROJ's
// conventions: 32-bit real samples, the latitude and longitude offsets found by their
// DESCRIPTION (latitude_offset, longitude_offset; samples 0 and 1 where there is none), the
// longitude's positive_value (east by default; negated exactly to positive west), UNITTYPE
// arc-second (default), degree or radian (converted to seconds in 64 bits, then rounded to 32),
// PixelIsPoint or PixelIsArea (nodes at the pixel centres), stripped or tiled, contiguous or
// separate planes, every compression libtiff decodes. Each full-resolution image (IFD) is a
// sub-grid, named by grid_name and nested by parent_grid_name; the accuracy samples
// (latitude_offset_accuracy, longitude_offset_accuracy) are read when both are there. Every
// image's tags and keys are checked at opening, before any row is read.
#pragma once

#include <memory>

#include "gridfiles/ShiftGridFile.hpp"

namespace kestov {

// The file, or one message naming the tag, key or metadata item at fault.
OpenedGridFile OpenGeoTiffFile(std::unique_ptr<ByteSource> bytes);

}  // namespace kestov
