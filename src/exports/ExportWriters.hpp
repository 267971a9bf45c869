// Writers of the single-file exports that PROJ applies directly: NTv2 (.gsb) and PROJ GeoTIFF,
// one per format, each taking the list of images of WindowOutput::images (output/ExportImages.hpp)
// and written by WriteImages. The writers of their rows in the command line's table of outputs
// (cli/Tables.hpp). The GeoTIFF writer, which uses libtiff, libgeotiff and libdeflate, stands in
// the module (module/LibraryModule.hpp); the NTv2 writer uses none of them and is the program's.
#pragma once

#include <memory>

#include "output/WindowWriters.hpp"

namespace kestov {

std::unique_ptr<WindowWriter> CreateNtv2Writer(Channels& channels, const WindowOutput& output);
std::unique_ptr<WindowWriter> CreateGeoTiffWriter(Channels& channels, const WindowOutput& output);

}  // namespace kestov
