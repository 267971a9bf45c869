/*
 * Supplies the pieces that the info, convert, plot and diff commands build on: JSON and text for
 * statistics and windows, refusals of unusable names and sizes, one-line summaries, and the passes
 * that read rows under a progress bar. The refusals throw UsageError and are meant to run before
 * anything is written; DrawPlot and DrawSetPlot keep that order themselves, checking, drawing,
 * erasing the bar and closing the files. ReportStatistics and InfoRows share one test for a
 * whole-grid window, so the bar's total agrees with the rows read. Row and column ranges here
 * include both ends, hence the repeated + 1.
 */
#include "cli/CommandOutput.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "cli/Messages.hpp"
#include "cli/ProgressBar.hpp"
#include "cli/Requests.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "output/OutputNames.hpp"
#include "window/ChooseWindow.hpp"
#include "window/DegreesText.hpp"

namespace kestov::cli {
namespace {

// The extremes are 32-bit grid values and go out as their shortest decimals; the average and
// deviation are computed in 64 bits and keep all their digits.
nlohmann::json ComponentJson(float minimum, float maximum, double average, double deviation) {
  return {{"minimum", ShortestJsonNumber(minimum)},
          {"maximum", ShortestJsonNumber(maximum)},
          {"average", JsonNumber(average)},
          {"deviation", JsonNumber(deviation)}};
}

// Any unit other than metres is worded as seconds of arc, so a new ShiftUnits value needs a branch
// here.
const char* UnitsWord(ShiftUnits units) {
  return units == ShiftUnits::kMetres ? "metres" : "seconds of arc";
}

}  // namespace

// The first character is dropped whatever it is. An empty record and one of a single character
// both come out as a bare line end; the size test also keeps size() - 1 from wrapping round on an
// empty record.
void PlainSink::PutRecord(std::string_view record) {
  if (record.size() > 1) {
    out_.write(record.data() + 1, static_cast<std::streamsize>(record.size() - 1));
  }
  out_.put('\n');
}

bool ShowsProgress(bool quiet) { return !quiet && isatty(STDERR_FILENO) == 1; }

// Both ends belong to the window: columns 10 to 70 and rows 1 to 41 give "61 x 41 nodes".
std::string NodesText(const ExtractionWindow& w) {
  return std::to_string(w.lastColumn - w.firstColumn + 1) + " x " +
         std::to_string(w.lastRow - w.firstRow + 1) + " nodes";
}

nlohmann::json JsonNumber(double v) {
  // -0.0 compares equal to 0, so this returns a positive zero for both signs. A NaN fails the
  // comparison and goes on to the test below.
  if (v == 0) return 0.0;  // a zero edge positive west is -0 east-positive: written as 0
  return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
}

nlohmann::json ShortestJsonNumber(float v) {
  if (!std::isfinite(v)) return nullptr;
  // The decimal text is read back as a 64-bit number because the JSON library prints a double in
  // its own shortest form, which gives the same digits again. Handing it the float directly would
  // print the widened value.
  return std::strtod(DecimalText(v).c_str(), nullptr);
}

// In the averages and deviations, element 0 is in seconds of arc and element 1 in metres; the
// extremes come from the two separate structs. Mixing the indices would put a plausible number
// under the wrong unit.
nlohmann::json StatisticsJson(const ShiftStatistics& s) {
  return {{"nodes", s.nodeCount},
          {"nanNodes", s.nanNodes},
          {"infiniteNodes", s.infiniteNodes},
          {"arcSeconds",
           {{"latitude", ComponentJson(s.arcSeconds.minLat, s.arcSeconds.maxLat, s.averageLat[0],
                                       s.deviationLat[0])},
            {"longitude", ComponentJson(s.arcSeconds.minLon, s.arcSeconds.maxLon, s.averageLon[0],
                                        s.deviationLon[0])}}},
          {"metres",
           {{"latitude",
             ComponentJson(s.metres.minLat, s.metres.maxLat, s.averageLat[1], s.deviationLat[1])},
            {"longitude", ComponentJson(s.metres.minLon, s.metres.maxLon, s.averageLon[1],
                                        s.deviationLon[1])}}}};
}

// Rows and columns go out as the window holds them, with nothing added, so they match the numbers
// in the text's window line.
nlohmann::json WindowJson(const ExtractionWindow& w) {
  return {{"south", ShortestJsonNumber(w.south)},
          {"north", ShortestJsonNumber(w.north)},
          {"west", ShortestJsonNumber(w.west)},
          {"east", ShortestJsonNumber(w.east)},
          {"firstRow", w.firstRow},
          {"lastRow", w.lastRow},
          {"firstColumn", w.firstColumn},
          {"lastColumn", w.lastColumn}};
}

// The node count on the window line comes from `s`, so `s` must be the statistics of that same
// window and not of the whole grid.
void WriteStatisticsText(std::ostream& out, const ExtractionWindow* window,
                         const ShiftStatistics& s, std::string_view edges) {
  if (window != nullptr) {
    const ExtractionWindow& w = *window;
    out << "Window:          "
        << (edges.empty() ? EdgesText(w.south, w.north, w.west, w.east) : std::string(edges))
        << " (rows " << w.firstRow << "-" << w.lastRow << ", columns " << w.firstColumn << "-"
        << w.lastColumn << ", " << s.nodeCount << " nodes)\n";
  }
  if (s.nanNodes != 0 || s.infiniteNodes != 0) {
    out << NotNumbersText(s.nanNodes, s.infiniteNodes) << "\n";
  }
  // The table is written as records with a leading control character; the sink strips it, so the
  // same table routine serves a plain stream.
  PlainSink sink(out);
  WriteShiftStatisticsTable(sink, s, true);
}

void RefuseReplacingInput(const std::string& option, const std::string& name,
                          std::string_view inLat, std::string_view inLon, const char* input) {
  if (DenotesInputFile(name, inLat, inLon)) {
    throw UsageError(option + ": '" + name + "' would replace the input " + input);
  }
}

// Widened to 64 bits before the subtraction, so the sum is too. For rows 11 to 20 of a 41-row grid
// the result is 10, or 51 with a report; for the whole grid it is 41 either way, because the
// report then reuses the first pass.
std::int64_t InfoRows(const GridGeometry& g, const ExtractionWindow& window, bool report) {
  const bool whole = window == WholeGridWindow(g);
  return std::int64_t{window.lastRow} - window.firstRow + 1 + (report && !whole ? g.nr : 0);
}

// `ofWindow` must already hold the results for `window`. When that window is the whole grid no row
// is read and `progress` does not move, which is what InfoRows counts on.
ShiftStatistics ReportStatistics(RowSource& rows, const GridGeometry& g,
                                 const ExtractionWindow& window, const ShiftStatistics& ofWindow,
                                 RowProgress* progress) {
  const ExtractionWindow whole = WholeGridWindow(g);
  return window == whole ? ofWindow : GatherShiftStatistics(rows, g, whole, progress);
}

void WriteConvertOutput(const OutputKindRow& kind, RowSource& rows, Channels& channels,
                        const ConvertOutput& output, bool quiet,
                        const std::function<void(const ShiftStatistics&)>& report) {
  const ExtractionWindow& window = output.window;
  const std::int64_t windowRows = std::int64_t{window.lastRow} - window.firstRow + 1;
  // An output whose writer needs the statistics gathers them as it writes: the grid is read
  // once. The report, which has no writer, reads it for the statistics alone.
  const bool gathering = kind.needsStatistics && kind.writer != nullptr;
  // The total is one pass or none: gathering shares the writer's pass, and otherwise either the
  // statistics or the writer is present, not both. The bar's length must follow this, or it would
  // end short or overrun.
  const std::int64_t passes =
      gathering ? 1 : (kind.needsStatistics ? 1 : 0) + (kind.writer != nullptr ? 1 : 0);
  ProgressBar bar(passes * windowRows, ShowsProgress(quiet));
  // While gathering, this stays an empty ShiftStatistics: the real figures arise during the write
  // below.
  const ShiftStatistics statistics =
      kind.needsStatistics && !gathering
          ? GatherShiftStatistics(rows, output.geometry, window, &bar)
          : ShiftStatistics{};
  // A kind that describes its input goes to the caller's `report` and bypasses the window writers;
  // it gets the statistics just gathered.
  if (kind.describesInput) {
    report(statistics);
  } else {
    const WindowOutput written{output.geometry, window,         statistics,     output.units,
                               output.latName,  output.lonName, output.options, output.threads};
    if (gathering) {
      WriteWindowGatheringStatistics(kind, rows, channels, written, &bar);
    } else {
      WriteWindow(kind, rows, channels, written, {}, {}, &bar);
    }
  }
  bar.Erase();
}

// The name and the width are refused before the bar appears and before a row is drawn. CloseAll
// comes last, since it is there that the picture takes its final name.
void DrawPlot(Channels& channels, const PlotRequest& request, bool quiet) {
  RefusePictureName("-o", std::string(request.name), request.pair.latName, request.pair.lonName);
  RequirePlotWidth(request.width, request.pair, request.window, request.units, request.edges,
                   request.title);
  ProgressBar bar(std::int64_t{request.window.lastRow} - request.window.firstRow + 1,
                  ShowsProgress(quiet));
  PlotPair(channels, request, &bar);
  bar.Erase();
  CloseAll(channels);
}

void DrawSetPlot(Channels& channels, const SetPlotRequest& request, std::string_view input,
                 bool quiet) {
  // A set is one file, so the second input name is left empty.
  RefusePictureName("-o", std::string(request.name), input, "");
  RequirePlotWidth(request.width, SetPlotContent(request));
  // The bar counts the rows of every part drawn: parts of rows 1 to 10 and 5 to 35 add 10 and 31,
  // a total of 41.
  std::int64_t rows = 0;
  for (const SubGridPart& part : request.parts)
    rows += part.nodes.lastRow - part.nodes.firstRow + 1;
  ProgressBar bar(rows, ShowsProgress(quiet));
  PlotSubGridSet(channels, request, &bar);
  bar.Erase();
  CloseAll(channels);
}

void FlushStandardOutput(std::ostream& out) {
  // A stream keeps its error state once a write has failed, so this one test after the flush also
  // catches a failure from much earlier in the output.
  out.flush();
  if (!out) FatalIoError("write", "the standard output", "");
}

// The minimum itself is accepted: with a minimum of 4, a grid of 4 columns passes and one of 3 is
// refused.
void RequireColumns(const OutputKindRow& kind, const GridGeometry& g) {
  if (g.nc < kind.minColumns) {
    throw UsageError("--to " + std::string(kind.word) + ": " + WithArticle(kind.title) +
                     " grid needs at least " + std::to_string(kind.minColumns) +
                     " columns; this grid has only " + std::to_string(g.nc));
  }
}

// A name unfit as a file name and one that denotes an input get the same message. RunDiff calls
// this twice, first without input names to test the name alone, then with them once the inputs are
// open.
void RefusePictureName(const std::string& option, const std::string& name, std::string_view inLat,
                       std::string_view inLon) {
  if (CheckBasename(name, false) != BasenameProblem::kNone ||
      DenotesInputFile(name, inLat, inLon)) {
    throw UsageError(option + ": '" + name + "' cannot take the picture");
  }
}

std::string ConvertSummary(std::string_view input, std::string_view output,
                           const OutputKindRow& kind, ShiftUnits units,
                           const ExtractionWindow& window, std::string_view edges) {
  std::string text =
      std::string(input) + " -> " + std::string(output) + " (" + std::string(kind.title);
  // The unit is named only for kinds that take the units option; for the others it would suggest a
  // choice that has no effect.
  if ((kind.options & kUnitsOption) != 0) text += ", " + std::string(UnitsWord(units));
  text += "), ";
  // For a kind that describes its input, `edges` is not used, though the node count that follows
  // still comes from `window`.
  text += kind.describesInput ? std::string("whole grid") : "window " + std::string(edges);
  return text + ", " + NodesText(window);
}

std::string PlotSummary(std::string_view input, std::string_view picture, PlotFormat format,
                        ShiftUnits units, const ExtractionWindow& window, std::string_view edges) {
  return std::string(input) + " -> " + std::string(picture) + " (" +
         (format == PlotFormat::kSvg ? "SVG" : "PNG") + " picture, " + UnitsWord(units) +
         "), window " + std::string(edges) + ", " + NodesText(window);
}

std::string SetPlotSummary(std::string_view input, std::string_view picture, PlotFormat format,
                           ShiftUnits units, std::string_view edges, std::size_t drawn,
                           std::size_t subGrids) {
  return std::string(input) + " -> " + std::string(picture) + " (" +
         (format == PlotFormat::kSvg ? "SVG" : "PNG") + " picture, " + UnitsWord(units) +
         "), window " + std::string(edges) + ", " + std::to_string(drawn) + " of " +
         std::to_string(subGrids) + " sub-grids";
}

// Both outputs go in one call so that they take their names together; closing them one after the
// other could leave a new file beside an old one if the second failed.
void CloseAll(Channels& channels) {
  const UnitTable& units = channels.units();
  channels[units.inLat].Close();
  channels[units.inLon].Close();
  CloseOutputsTogether(channels, {units.outLat, units.outLon});
}

}  // namespace kestov::cli
