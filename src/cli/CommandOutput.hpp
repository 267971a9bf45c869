// What info, convert, plot and diff do alike for a pair and for a grid file: the summary lines
// on stderr, whether a progress bar is drawn, the passes of info and convert, the pieces of
// info's text and JSON, the checks of an output's name and size, and the closing of the files.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"
#include "input/GridGeometry.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "output/WindowWriters.hpp"
#include "picture/PlotPair.hpp"
#include "picture/PlotSet.hpp"
#include "stats/ShiftStatistics.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov::cli {

// Screen records on a plain stream: the carriage-control character dropped, LF after each.
class PlainSink final : public RecordSink {
 public:
  explicit PlainSink(std::ostream& out) : out_(out) {}
  void PutRecord(std::string_view record) override;

 private:
  std::ostream& out_;
};

// True when a command's progress bar is drawn: not --quiet, and stderr is a terminal.
bool ShowsProgress(bool quiet);

// "61 x 41 nodes": the columns and rows of the window.
std::string NodesText(const ExtractionWindow& w);

// A number in JSON (a zero as 0, whatever its sign); NaN and infinities, which JSON lacks, as
// null.
nlohmann::json JsonNumber(double v);
// A 32-bit value as the shortest decimal that reads back as it (a float's 0.1 is 0.1, not
// 0.10000000149011612); NaN and infinities as null.
nlohmann::json ShortestJsonNumber(float v);

// The "statistics" object of info --json: counts, then the extremes (32-bit values, as the
// shortest decimals that read back as them), averages and deviations of both components in
// seconds of arc and in metres.
nlohmann::json StatisticsJson(const ShiftStatistics& s);
// The "window" object of info --json: the edges (as the extremes) and the rows and columns.
nlohmann::json WindowJson(const ExtractionWindow& w);

// Info's text after a grid's own lines: the window line (when `window` is given), the line of
// the nodes that are not numbers (when there are any), then the statistics table. `edges` are
// the window's nodes as printed (empty: its 32-bit edges).
void WriteStatisticsText(std::ostream& out, const ExtractionWindow* window,
                         const ShiftStatistics& s, std::string_view edges = {});

// Refuses `name` (of `option`) where it would replace an input file; `input` says what it is
// ("pair", "file").
void RefuseReplacingInput(const std::string& option, const std::string& name,
                          std::string_view inLat, std::string_view inLon, const char* input);

// The rows that info's passes read: the window's, and for a report of a window that is not the
// whole grid, the whole grid's as well.
std::int64_t InfoRows(const GridGeometry& g, const ExtractionWindow& window, bool report);
// The statistics of the whole grid that info's report holds: the window's own when the window
// is the whole grid, otherwise those of a pass of their own.
ShiftStatistics ReportStatistics(RowSource& rows, const GridGeometry& g,
                                 const ExtractionWindow& window, const ShiftStatistics& ofWindow,
                                 RowProgress* progress);

// What convert writes of a window through the dialogue's procedures.
struct ConvertOutput {
  const GridGeometry& geometry;
  const ExtractionWindow& window;
  ShiftUnits units = ShiftUnits::kArcSeconds;
  std::string_view latName;  // lonName empty for an output of one file
  std::string_view lonName;
  const ExportOptions* options = nullptr;
  unsigned threads = 0;  // --threads; 0: every processor the process may use
};
// Makes the statistics pass where the kind needs it (its writer or file holds the results, or
// must be known to hold every value), then writes the report through `report` or the window
// through the kind's writer, under one progress bar.
void WriteConvertOutput(const OutputKindRow& kind, RowSource& rows, Channels& channels,
                        const ConvertOutput& output, bool quiet,
                        const std::function<void(const ShiftStatistics&)>& report);

// Draws plot's picture: refuses its name where it names a folder or an input file and its width
// where the labels do not fit, then draws it under a progress bar and closes the files.
void DrawPlot(Channels& channels, const PlotRequest& request, bool quiet);
// The same for the picture of a whole set; `input` names the set's file.
void DrawSetPlot(Channels& channels, const SetPlotRequest& request, std::string_view input,
                 bool quiet);

// Flushes info's or diff's results; a failed write ends the run (exit status 1).
void FlushStandardOutput(std::ostream& out);

// Refuses an output of `kind` from a grid with fewer columns than its layout holds.
void RequireColumns(const OutputKindRow& kind, const GridGeometry& g);
// Refuses a picture's name (of `option`) that names a folder or an input file.
void RefusePictureName(const std::string& option, const std::string& name, std::string_view inLat,
                       std::string_view inLon);

// convert's summary line without its end: "IN -> OUT (binary), window EDGES, 61 x 41 nodes",
// EDGES being those of the nodes taken as printed (`edges`).
std::string ConvertSummary(std::string_view input, std::string_view output,
                           const OutputKindRow& kind, ShiftUnits units,
                           const ExtractionWindow& window, std::string_view edges);
// plot's summary line without its end: "IN -> OUT (PNG picture, metres), window EDGES, ...".
std::string PlotSummary(std::string_view input, std::string_view picture, PlotFormat format,
                        ShiftUnits units, const ExtractionWindow& window, std::string_view edges);
// The same for the picture of a whole set: "..., window EDGES, 2 of 2 sub-grids".
std::string SetPlotSummary(std::string_view input, std::string_view picture, PlotFormat format,
                           ShiftUnits units, std::string_view edges, std::size_t drawn,
                           std::size_t subGrids);

// Closes the inputs, then the outputs as one (they take their final names together), as the
// dialogue does.
void CloseAll(Channels& channels);

}  // namespace kestov::cli
