// Writers of the single-file exports that PROJ applies directly: NTv2 (.gsb) and PROJ GeoTIFF.
// The writers of their rows in the command line's table of outputs (cli/Tables.hpp); the only
// floor that links libtiff and libgeotiff.
#pragma once

#include <memory>

#include "output/WindowWriters.hpp"

namespace kestov {

std::unique_ptr<WindowWriter> CreateNtv2Writer(Channels& channels, const WindowOutput& output);
std::unique_ptr<WindowWriter> CreateGeoTiffWriter(Channels& channels, const WindowOutput& output);

}  // namespace kestov
