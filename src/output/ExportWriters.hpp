// Writers of the single-file exports that PROJ applies directly: NTv2 (.gsb) and PROJ GeoTIFF.
#pragma once

#include <memory>

#include "output/WindowWriters.hpp"

namespace kestov {

std::unique_ptr<WindowWriter> CreateExportWriter(OutputKind kind, Channels& channels,
                                                 const WindowOutput& output);

}  // namespace kestov
