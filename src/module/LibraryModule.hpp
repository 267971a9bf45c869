// The code that uses libtiff, libgeotiff, libproj, libdeflate and Cairo (the GeoTIFF reader,
// the GeoTIFF export and the CRS look-up, the drawing of pictures), and nothing else, is loaded by
// the program only when a run needs it: the program's start, and every run that reads and writes
// the TERVAL forms alone, pays nothing for those libraries. The code is a module beside the program
// (kestov-libraries.so) that hands out its entry points in one table; the program's own functions
// of the same names pass each call on. Tests, benchmarks and fuzz targets link the code itself.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "exports/ExportCrs.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "output/WindowWriters.hpp"
#include "picture/PlotPair.hpp"

namespace kestov {

// The module's file name, and the function that gives its table.
inline constexpr const char* kLibraryModuleName = "kestov-libraries.so";
inline constexpr const char* kLibraryEntryPointsFunction = "kestov_library_entry_points";

struct LibraryEntryPoints {
  OpenedGridFile (*openGeoTiffFile)(std::unique_ptr<ByteSource> bytes);
  std::unique_ptr<WindowWriter> (*createGeoTiffWriter)(Channels& channels,
                                                       const WindowOutput& output);
  CrsLookUp (*lookUpEpsgCrs)(int code);
  PlotLayout (*computePlotLayout)(const PlotContent& content, int width);
  int (*smallestPlotWidth)(const PlotContent& content);
  void (*drawPlot)(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
                   const PlotColouring& colouring, PlotFormat format, std::string_view name);
};

}  // namespace kestov
