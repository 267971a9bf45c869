// The module's one exported function: the table of its entry points.
#include "exports/ExportWriters.hpp"
#include "exports/GgxfWriter.hpp"
#include "gridfiles/GeoTiffReader.hpp"
#include "gridfiles/GgxfReader.hpp"
#include "module/LibraryModule.hpp"

// Fills one constant table with the addresses of the functions linked into the module and returns
// a pointer to it; C linkage keeps the name unmangled, as the program's dlsym look-up needs.
extern "C" __attribute__((visibility("default"))) const kestov::LibraryEntryPoints*
kestov_library_entry_points() {
  // Initialised by position: the order must follow the fields of LibraryEntryPoints.
  static const kestov::LibraryEntryPoints points{
      kestov::kLibraryTableHeader, &kestov::OpenGeoTiffFile,   &kestov::CreateGeoTiffWriter,
      &kestov::LookUpEpsgCrs,      &kestov::EllipsoidOfAxes,   &kestov::OpenGgxfFile,
      &kestov::CreateGgxfWriter,   &kestov::ComputePlotLayout, &kestov::SmallestPlotWidth,
      &kestov::DrawPlot,           &kestov::PlotTextMeasure,   &kestov::DrawVectorPlot};
  return &points;
}
