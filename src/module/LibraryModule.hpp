// The code that uses libtiff, libgeotiff, libproj, libdeflate, libnetcdf and Cairo (the GeoTIFF
// and GGXF readers, the GeoTIFF and GGXF exports and the CRS look-up, the drawing of pictures),
// and nothing else, is loaded by the program only when a run needs it: the program's start, and
// every run that reads and writes the TERVAL forms alone, pays nothing for those libraries. The
// code is a module beside the program (kestov-libraries.so) that hands out its entry points in one
// table; the program's own functions of the same names pass each call on. The table opens with its
// version and its size, which the program checks before it calls anything in it. Tests, benchmarks
// and fuzz targets link the code itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "exports/ExportCrs.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "module/LibraryTableVersion.hpp"
#include "output/WindowWriters.hpp"
#include "picture/PlotPair.hpp"
#include "picture/PlotVectors.hpp"

namespace kestov {

// The module's file name, and the function that gives its table.
inline constexpr const char* kLibraryModuleName = "kestov-libraries.so";
inline constexpr const char* kLibraryEntryPointsFunction = "kestov_library_entry_points";

// The front of the table, laid out alike in every build: a program reads it from any module
// that hands out a table, and reads nothing behind it unless both fields are its own.
struct LibraryTableHeader {
  std::uint64_t version;  // kLibraryTableVersion of the build that made the module
  std::uint64_t size;     // sizeof(LibraryEntryPoints) in that build, bytes
};

struct LibraryEntryPoints {
  LibraryTableHeader header;
  OpenedGridFile (*openGeoTiffFile)(std::unique_ptr<ByteSource> bytes);
  std::unique_ptr<WindowWriter> (*createGeoTiffWriter)(Channels& channels,
                                                       const WindowOutput& output);
  CrsLookUp (*lookUpEpsgCrs)(int code);
  std::string (*ellipsoidOfAxes)(double major, double minor);
  // GGXF (libnetcdf).
  OpenedGridFile (*openGgxfFile)(std::unique_ptr<ByteSource> bytes);
  std::unique_ptr<WindowWriter> (*createGgxfWriter)(Channels& channels, const WindowOutput& output);
  PlotLayout (*computePlotLayout)(const PlotContent& content, int width);
  int (*smallestPlotWidth)(const PlotContent& content);
  void (*drawPlot)(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
                   const PlotColouring& colouring, PlotFormat format, std::string_view name);
  MeasureText (*plotTextMeasure)();
  void (*drawVectorPlot)(Channel& output, const VectorLayout& layout,
                         const PanelPixels (&panels)[2], PlotFormat format, std::string_view name);
};

// What this build's table opens with.
inline constexpr LibraryTableHeader kLibraryTableHeader{kLibraryTableVersion,
                                                        sizeof(LibraryEntryPoints)};

}  // namespace kestov
