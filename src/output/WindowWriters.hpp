// One writer per output kind behind one interface, and the pass that feeds them: the header
// when the writer is made, then the window's rows south to north, then Finish, which writes
// everything out before the caller reports success. Adding an output kind is one writer (a
// WindowWriterFactory) and one row of a table of outputs (output/OutputKinds.hpp for the
// dialogue's, cli/Tables.hpp for the command line's own). The exports' writers take a list of
// images instead of a window (output/ExportImages.hpp), each with its rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridInput.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "input/GridGeometry.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "output/UnwritableValues.hpp"
#include "stats/ShiftStatistics.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

struct ExportImages;

// Descriptive fields of the single-file exports (ignored by the TERVAL layouts).
// The GeoTIFF texts are written as given (empty: the tag or item is left out).
struct ExportOptions {
  std::string sourceDatum;  // NTv2 SYSTEM_F, at most 8 bytes of printable ASCII
  std::string targetDatum;  // NTv2 SYSTEM_T
  // GeoTIFF, GGXF, NTv2: the EPSG code of a geographic 2D CRS, or 0: a user-defined geographic
  // CRS on the ellipsoid the input states (GRS 80 where it states none).
  int sourceCrs = 0;
  int targetCrs = 0;          // GeoTIFF target_crs_epsg_code, or 0 for none
  std::string sourceCrsName;  // the CRSs' names in PROJ's database (for the description)
  std::string targetCrsName;
  // The semi-axes of the ellipsoids of sourceCrs and targetCrs (NTv2 MAJOR_F .. MINOR_T);
  // unknown (0) where no CRS is given.
  EllipsoidAxes sourceAxes;
  EllipsoidAxes targetAxes;
  std::string description;  // GeoTIFF ImageDescription tag
  std::string copyright;    // GeoTIFF Copyright tag
  std::string areaOfUse;    // GeoTIFF area_of_use item of the GDAL metadata
  std::string dateTime;     // GeoTIFF DateTime tag, "YYYY:MM:DD HH:MM:SS"
  std::string gridName;     // GeoTIFF grid_name item of the sub-grid
  // GeoTIFF UNITTYPE of the accuracy samples: "arc-second" or "metre"; empty: unknown, none
  // written.
  std::string accuracyUnit;
  // GGXF title and product_version; empty: the input's, else a title naming the input and 1.0.
  std::string title;
  std::string productVersion;
  // NTv2 CREATED and UPDATED of a sub-grid whose input holds none: "YYYYMMDD", the date of
  // SOURCE_DATE_EPOCH when set, else of the run (UTC); empty: blanks.
  std::string ntv2Date;
  // NTv2 CREATED and UPDATED as --created and --updated give them ("YYYYMMDD"), put by the
  // command into the sub-grids written; empty: not given.
  std::string ntv2Created;
  std::string ntv2Updated;
  // NTv2 SUB_NAME of the one sub-grid written (--subgrid-name); empty: the input's own name,
  // else KESTOV.
  std::string subGridName;
  // The identification of a TERVAL output's headers (--identification), at most 56 bytes;
  // empty: "TERVAL EXTRACTED REGION".
  std::string identification;
};

// What every writer is told of the window it writes.
struct WindowOutput {
  const GridGeometry& geometry;
  const ExtractionWindow& window;
  // The graphics z range comes from here, or from `gathering` where that is given.
  const ShiftStatistics& statistics;
  ShiftUnits units = ShiftUnits::kArcSeconds;
  std::string_view latName;  // the output files (lonName empty for a single-file output)
  std::string_view lonName;
  const ExportOptions* options = nullptr;
  // Threads that format text rows or compress tiles, the writing thread included; 0: one for
  // every processor the process may use. The files are the same bytes for every count.
  unsigned threads = 0;
  // Where given, the writer takes every row of the window into these statistics before it
  // changes it (WriteWindowGatheringStatistics). The writers of the TERVAL layouts honour it;
  // the exports, which need no statistics, are never given any.
  ShiftStatistics* gathering = nullptr;
  // The exports' images, which their writers write in place of the window (WriteImages).
  const ExportImages* images = nullptr;
};

// The threads an output is written with: `threads`, or every processor the process may use.
unsigned WritingThreads(const WindowOutput& output);

class WindowWriter {
 public:
  virtual ~WindowWriter() = default;
  // The window's part of one input row: columns firstColumn .. lastColumn, `row` the input row
  // (1-based from the south). A writer may change the values in place.
  virtual void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) = 0;
  // Where the next row may be read (RowVisitor::NextRowPlace); by default nowhere of its own.
  virtual RowVisitor::Place NextRowPlace(std::size_t /*width*/) { return {}; }
  // Writes out everything written so far (a failure ends the run); the files take their final
  // names when the channels are closed.
  virtual void Finish() = 0;
  // After Finish, where the statistics were gathered in the writer's own pass: writes again the
  // headers that hold them, now that they are known.
  virtual void WriteHeadersAgain() {}
  // The exports: the rows of image `image` of WindowOutput::images follow, each by
  // WriteImageRow: its part's columns, `row` 0-based from the sub-grid's south, the accuracies
  // empty where the image holds none.
  virtual void BeginImage(std::size_t /*image*/) {}
  virtual void WriteImageRow(std::int64_t /*row*/, std::span<float> /*lat*/,
                             std::span<float> /*lon*/, std::span<const float> /*latAccuracy*/,
                             std::span<const float> /*lonAccuracy*/) {}
};

// The writers of the TERVAL layouts: create the output files on outLat and outLon and write
// their headers.
std::unique_ptr<WindowWriter> CreateBinaryWriter(Channels& channels, const WindowOutput& output);
std::unique_ptr<WindowWriter> CreateAsciiWriter(Channels& channels, const WindowOutput& output);
std::unique_ptr<WindowWriter> CreateGraphicsWriter(Channels& channels, const WindowOutput& output);

// The writer's pass without a console, for an output with a writer: refuses (through the
// failure path, no file created) an output that cannot hold a value of the window, after
// telling `refused` what and why; creates the output, then calls `created`; reads the window's
// rows from `rows` and writes them, and writes everything out. Either function may be empty,
// `progress` null.
void WriteWindow(const OutputKindRow& kind, RowSource& rows, Channels& channels,
                 const WindowOutput& output,
                 const std::function<void(const UnwritableValue&)>& refused,
                 const std::function<void()>& created, RowProgress* progress);

// The writer's pass that also gathers the statistics of the window, for a caller that needs
// them for this output alone: the grid is read once, and `output.statistics` is not read. The
// statistics are taken as the rows go by (each row before it is written), on the writer's
// threads, and the headers that hold them are written again at the end. What an output takes
// of them, the extremes and the nodes that are not numbers, is exactly that of the statistics
// pass; the sums may differ in their last bits (they are added block by block), which is why
// they are not handed out. An output that cannot hold a value of the window is refused once
// every row is read, through the failure path, which removes its unfinished files: no file
// takes the output's name.
void WriteWindowGatheringStatistics(const OutputKindRow& kind, RowSource& rows, Channels& channels,
                                    const WindowOutput& output, RowProgress* progress);

}  // namespace kestov
