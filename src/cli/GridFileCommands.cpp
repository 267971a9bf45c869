/*
 * Carries out info, convert and plot for a grid file that may hold several sub-grids. Each command
 * opens the file, settles which sub-grids it works on, and narrows their lattices to the 32-bit
 * geometry of a TERVAL pair, so that the window, statistics, output and plot functions can be
 * given them like a pair's. Conversions with an exporter instead hand over the open file itself,
 * and a whole-file export skips the narrowing altogether. Wrong choices are thrown as UsageError,
 * while a file that cannot be opened or read goes to FatalIoError. The summary on the error stream
 * comes last, after the output is written.
 */
#include "cli/GridFileCommands.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "cli/CommandLine.hpp"
#include "cli/CommandOutput.hpp"
#include "cli/Messages.hpp"
#include "cli/ProgressBar.hpp"
#include "cli/Tables.hpp"
#include "exports/GridFileExports.hpp"
#include "gridfiles/GridFileRows.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "input/HeaderCheck.hpp"
#include "io/Channels.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "output/OutputNames.hpp"
#include "picture/PlotPair.hpp"
#include "stats/ShiftStatistics.hpp"
#include "textrec/Layout.hpp"
#include "textrec/Records.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/ChooseWindow.hpp"
#include "window/DegreesText.hpp"

namespace kestov::cli {
namespace {

// A node moved by more than this (degrees) when edges and spacings become 32-bit reals is said.
constexpr double kRoundingNoted = 1e-9;

std::string Shortest(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// An edge at 0 shown as 0: an NTv2 edge of 0 (positive west) is -0 east-positive.
double Edge(double v) { return v == 0 ? 0.0 : v; }

// An open grid file with the name the user gave, which the messages, the JSON and the checks
// against replacing the input need. It owns the file, so references from facts() and row readers
// built on *file must not outlive it.
struct OpenedInput {
  std::unique_ptr<ShiftGridFile> file;
  std::string name;
  const GridFileFacts& facts() const { return file->facts(); }
};

OpenedInput OpenInput(const std::string& name) { return {OpenGridFile(name), name}; }

std::string NamesOf(const GridFileFacts& facts) {
  std::string names;
  for (const SubGridFacts& g : facts.subGrids) {
    if (!names.empty()) names += ", ";
    names += QuotedBytes(g.name);
  }
  return names;
}

// The sub-grid --subgrid names, or the only one; `need` says what needs a single one.
std::size_t OneSubGrid(const OpenedInput& input, const std::string& subgrid,
                       const std::string& need) {
  const GridFileFacts& facts = input.facts();
  // An empty `subgrid` means that none was asked for. Names are compared byte for byte, and where
  // two sub-grids share a name the first in the file's order is taken.
  if (!subgrid.empty()) {
    for (std::size_t k = 0; k < facts.subGrids.size(); ++k) {
      if (facts.subGrids[k].name == subgrid) return k;
    }
    throw UsageError("--subgrid: '" + input.name + "' has no sub-grid named " +
                     QuotedBytes(subgrid) + "; its sub-grids are " + NamesOf(facts));
  }
  if (facts.subGrids.size() == 1) return 0;
  // Reached with no name given and any count but one, a file of zero sub-grids included. Only this
  // message uses `need`.
  throw UsageError("--subgrid: '" + input.name + "' holds " +
                   std::to_string(facts.subGrids.size()) + " sub-grids (" + NamesOf(facts) + "); " +
                   need + " needs one of them: say which with --subgrid NAME");
}

// The sub-grid as a TERVAL pair holds it: edges and spacings as 32-bit reals, counts 32-bit.
GridGeometry Geometry32(const OpenedInput& input, std::size_t index) {
  const SubGridFacts& grid = input.facts().subGrids[index];
  // The counts are tested before the casts below, which would otherwise silently change a larger
  // number.
  if (grid.rows > std::numeric_limits<std::int32_t>::max() ||
      grid.columns > std::numeric_limits<std::int32_t>::max()) {
    throw UsageError("PAIR: sub-grid " + QuotedBytes(grid.name) + " of '" + input.name +
                     "' has more rows or columns than a 32-bit count holds");
  }
  const LatticeExtent d = ExtentInDegrees(grid);
  GridGeometry g;
  g.nc = static_cast<std::int32_t>(grid.columns);
  g.nr = static_cast<std::int32_t>(grid.rows);
  g.xmin = static_cast<float>(d.west);
  g.ymin = static_cast<float>(d.south);
  g.dx = static_cast<float>(d.lonStep);
  g.dy = static_cast<float>(d.latStep);
  // The far edges are worked out from the narrowed first edge and spacing and the node count, not
  // by rounding d.east and d.north on their own. The geometry's edges, spacings and counts thus
  // describe one and the same lattice.
  const std::optional<float> east = FarEdge(g.nc, g.dx, g.xmin);
  const std::optional<float> north = FarEdge(g.nr, g.dy, g.ymin);
  if (!east || !north) {
    throw UsageError("PAIR: sub-grid " + QuotedBytes(grid.name) + " of '" + input.name +
                     "' has edges that 32-bit reals cannot hold");
  }
  g.xmax = *east;
  g.ymax = *north;
  // One row for each axis, so that both get the same test and message. `exact` is the spacing
  // before narrowing; the edges are the narrowed ones.
  const struct {
    const char* what;
    double exact;
    std::int32_t nodes;
    float first, last;
  } steps[] = {{"longitude", d.lonStep, g.nc, g.xmin, g.xmax},
               {"latitude", d.latStep, g.nr, g.ymin, g.ymax}};
  for (const auto& s : steps) {
    // A spacing can be too fine for its edges: between 128 and 256 neighbouring 32-bit reals lie
    // 2^-16, about 0.000015 degrees, apart, so nodes a millionth of a degree apart near longitude
    // 180 would fall on the same value. An empty answer means that the spacing holds.
    if (const std::string why = CollapsedSpacing(s.exact, s.nodes, s.first, s.last, true);
        !why.empty()) {
      throw UsageError("PAIR: the " + std::string(s.what) + " spacing of sub-grid " +
                       QuotedBytes(grid.name) + " of '" + input.name + "', " + Shortest(s.exact) +
                       " degrees, is " + why);
    }
  }
  return g;
}

// The farthest that a node of the window moves when the lattice is held in 32-bit reals:
// the differences grow along a row or column, so the window's outer nodes bound them.
double RoundingShift(const OpenedInput& input, std::size_t index, const GridGeometry& g,
                     const ExtractionWindow& w) {
  // The exact positions are computed in doubles from the file's own extent, and the lattice's from
  // its narrowed edge and step. The 32-bit real nearest 0.1 is about 1.5e-9 too large, which 1000
  // steps turn into 1.5e-6 degrees.
  const LatticeExtent d = ExtentInDegrees(input.facts().subGrids[index]);
  double most = 0;
  for (std::int32_t column : {w.firstColumn, w.lastColumn}) {
    // Columns and rows count from 1, so the first one lies on the edge itself.
    const double exact = d.west + static_cast<double>(column - 1) * d.lonStep;
    most = std::max(most, std::fabs(LatticePosition(g.xmin, g.dx, column) - exact));
  }
  for (std::int32_t row : {w.firstRow, w.lastRow}) {
    const double exact = d.south + static_cast<double>(row - 1) * d.latStep;
    most = std::max(most, std::fabs(LatticePosition(g.ymin, g.dy, row) - exact));
  }
  // The largest shift along a single axis, not the two axes combined.
  return most;
}

// The tail of a summary line, empty when the shift is at or below the threshold, which is about a
// tenth of a millimetre on the ground. Written as a negated comparison, the test also leaves out a
// shift that is not a number.
std::string RoundingNote(double shift) {
  if (!(shift > kRoundingNoted)) return "";
  return "; edges and spacings rounded to 32-bit reals move nodes by up to " + Shortest(shift) +
         " degrees";
}

// Used both in the text output and in the summaries. The byte order is added only where the facts
// carry an NTv2 part.
std::string FormText(const OpenedInput& input) {
  const GridFileFacts& facts = input.facts();
  std::string text = std::string(GridFileFormTitle(facts.form));
  if (facts.ntv2) {
    text += facts.ntv2->bigEndian ? ", big-endian" : ", little-endian";
  }
  const std::size_t n = facts.subGrids.size();
  return text + ", " + std::to_string(n) + " sub-grid" + (n == 1 ? "" : "s");
}

// The facts of a GGXF file's header that say what the file is, as the file holds them.
void WriteGgxfHeaderText(std::ostream& text, const GgxfHeader& header) {
  // The labels are padded to the width of the "File:" label in GridFileInfo, so the values line up
  // in one column. An empty value leaves its line out.
  const std::pair<const char*, const std::string*> lines[] = {
      {"Title:           ", &header.title},
      {"Product version: ", &header.productVersion},
      {"Uncertainties:   ", &header.uncertaintyUnit}};
  for (const auto& [label, value] : lines) {
    if (!value->empty()) text << label << QuotedBytes(*value, 200) << "\n";
  }
}

// Names the input in the convert and plot summaries, with the node counts of the whole sub-grid
// even when a window of it is used.
std::string InputText(const OpenedInput& input, std::size_t index, const GridGeometry& g) {
  return input.name + " (" + std::string(GridFileFormTitle(input.facts().form)) + " sub-grid " +
         QuotedBytes(input.facts().subGrids[index].name) + ", " + std::to_string(g.nc) + " x " +
         std::to_string(g.nr) + ")";
}

// The information report's opening for a sub-grid of a grid file, then the table.
void WriteReport(Channels& channels, const OpenedInput& input, std::size_t index,
                 const GridGeometry& g, const std::string& name, const ShiftStatistics& whole) {
  // Static, so the layout is built on the first report only. Its edit descriptors take the values
  // of WriteRecords in order; the two lists must be changed together.
  static const Layout opening(
      "(/, \" File '\", A, \"' is \", A, \", sub-grid '\", A, \"'.\","
      " /, /, \" Number of columns =\", I5, \"    Number of rows =\", I5,"
      " /, /, \" Latitude:   minimum =\", F8.0, \"   maximum =\", F8.0, \"  increment =\", F9.5,"
      " /, \" Longitude:  minimum =\", F8.0, \"   maximum =\", F8.0, \"  increment =\", F9.5)");
  TextOutputFile& report = channels[channels.units().outLat].CreateTextOutput(name);
  const std::string form(GridFileFormTitle(input.facts().form));
  // The report counts longitude positive west, so the edges change sign and swap places: xmin -90
  // and xmax -80 are written as minimum 80 and maximum 90. The increment stays positive.
  WriteRecords(report, opening,
               {std::string_view(input.name), std::string_view(form),
                std::string_view(input.facts().subGrids[index].name), g.nc, g.nr, g.ymin, g.ymax,
                g.dy, -g.xmax, -g.xmin, g.dx});
  WriteShiftStatisticsTable(report, whole);
}

struct Selected {
  std::size_t index;
  GridGeometry geometry;
};

}  // namespace

// Opens the bytes first and then reads them as a grid file, so that the two failures are told
// apart. Both tests count on FatalIoError not returning, since the pointer is used right after.
std::unique_ptr<ShiftGridFile> OpenGridFile(const std::string& name) {
  std::unique_ptr<ByteSource> bytes = OpenFileBytes(name);
  if (!bytes) FatalIoError("open", FileLabel(name), "it cannot be opened for reading");
  OpenedGridFile opened = OpenShiftGridFile(std::move(bytes));
  if (!opened.file) FatalIoError("read", FileLabel(name), opened.error);
  // The explicit move is needed: a member of a local object is not moved from on its own when
  // returned, and a unique_ptr cannot be copied.
  return std::move(opened.file);
}

// Decides whether the argument is a grid file or a pair. A name ending in one of the four
// extensions is ruled out before the disk is looked at, even if such a file exists. The error_code
// form keeps a failed lookup from throwing; it then counts as no file.
bool NamesGridFile(const std::string& pair) {
  for (const std::string_view extension : {".las", ".los", ".laa", ".loa"}) {
    if (pair.size() > extension.size() && pair.ends_with(extension)) return false;
  }
  std::error_code error;
  return std::filesystem::is_regular_file(pair, error);
}

int GridFileInfo(const GridFileRequest& request, const std::string& reportName, bool json,
                 std::ostream& out, std::ostream& err) {
  const UnitTable units;
  Channels channels(units);
  const OpenedInput input = OpenInput(request.file);
  const GridFileFacts& facts = input.facts();
  // A window or a report is of one sub-grid; otherwise every sub-grid (or the one asked for).
  std::vector<std::size_t> chosen;
  // Any of the three options narrows the choice to a single sub-grid. The text passed as `need`
  // shows only when no name was given, so the last alternative merely completes the expression.
  if (!request.subgrid.empty() || request.limits || !reportName.empty()) {
    chosen.push_back(OneSubGrid(input, request.subgrid,
                                request.limits        ? "--window"
                                : !reportName.empty() ? "--report"
                                                      : "--subgrid"));
  } else {
    for (std::size_t k = 0; k < facts.subGrids.size(); ++k) chosen.push_back(k);
  }
  // A report name that names a folder was refused by Info before the file was opened, by the
  // same check as for a pair.
  if (!reportName.empty()) RefuseReplacingInput("--report", reportName, input.name, "", "file");
  struct Listed {
    std::size_t index;
    GridGeometry geometry;
    ExtractionWindow window;
  };
  // A first pass settles the geometry and window of every chosen sub-grid before any statistics
  // are gathered. It gives the progress bar its total, and a sub-grid that 32-bit reals cannot
  // hold stops the run before any output.
  std::vector<Listed> listed;
  std::int64_t rows = 0;
  for (std::size_t index : chosen) {
    const GridGeometry g = Geometry32(input, index);
    const ExtractionWindow window = InfoWindow(g, request.limits);
    listed.push_back({index, g, window});
    rows += InfoRows(g, window, !reportName.empty());
  }
  ProgressBar bar(rows, ShowsProgress(request.quiet));
  nlohmann::json array = nlohmann::json::array();
  // Text and JSON are both gathered in memory and one of them is printed at the end, so an error
  // while a later sub-grid is read leaves no partial listing on standard output.
  std::ostringstream text;
  text << "File:            " << input.name << " (" << FormText(input) << ")\n";
  if (facts.ggxf) WriteGgxfHeaderText(text, *facts.ggxf);
  double rounding = 0;
  for (const Listed& l : listed) {
    const SubGridFacts& grid = facts.subGrids[l.index];
    // This reader hides the row total of the same name, which has already gone into the bar.
    GridFileRows rows(*input.file, l.index, input.name);
    const ExtractionWindow& w = l.window;
    const ShiftStatistics statistics = GatherShiftStatistics(rows, l.geometry, w, &bar);
    // A report name leaves just one sub-grid in the list, so the report is created once. It prints
    // the edges of the whole sub-grid, hence the rounding is measured over the whole grid even
    // when a window was given.
    if (!reportName.empty()) {
      WriteReport(channels, input, l.index, l.geometry, reportName,
                  ReportStatistics(rows, l.geometry, w, statistics, &bar));
      rounding = std::max(rounding,
                          RoundingShift(input, l.index, l.geometry, WholeGridWindow(l.geometry)));
    }
    // The JSON takes its edges in degrees from the file's own values, not from the 32-bit geometry
    // that the statistics run on.
    const LatticeExtent d = ExtentInDegrees(grid);
    nlohmann::json j;
    // Names in the file and the file's own name are bytes; JSON strings are UTF-8.
    j["name"] = AsUtf8(grid.name);
    j["parent"] =
        grid.parent.empty() ? nlohmann::json(nullptr) : nlohmann::json(AsUtf8(grid.parent));
    j["columns"] = grid.columns;
    j["rows"] = grid.rows;
    j["west"] = JsonNumber(d.west);
    j["east"] = JsonNumber(d.east);
    j["south"] = JsonNumber(d.south);
    j["north"] = JsonNumber(d.north);
    j["dx"] = JsonNumber(d.lonStep);
    j["dy"] = JsonNumber(d.latStep);
    j["accuracies"] = grid.hasAccuracy;
    if (request.limits) {
      j["window"] = WindowJson(w);
    }
    j["statistics"] = StatisticsJson(statistics);
    array.push_back(std::move(j));

    const bool seconds = grid.unit == AngleUnit::kArcSeconds;
    const char* unit = seconds ? " seconds of arc" : " degrees";
    // The text shows the extent in the unit the file uses, unlike the JSON, so an edge of 40
    // degrees held in seconds of arc reads 144000.
    const LatticeExtent& e = grid.extent;
    text << "\nSub-grid:        " << grid.name
         << " (parent: " << (grid.parent.empty() ? std::string("none") : grid.parent) << ")\n"
         << "Columns x rows:  " << grid.columns << " x " << grid.rows << " ("
         << grid.columns * grid.rows << " nodes)\n"
         << "Latitudes:       " << Shortest(Edge(e.south)) << " .. " << Shortest(Edge(e.north))
         << unit << " (north-positive), spacing " << Shortest(e.latStep) << "\n"
         << "Longitudes:      " << Shortest(Edge(e.west)) << " .. " << Shortest(Edge(e.east))
         << unit << " (east-positive), spacing " << Shortest(e.lonStep) << "\n";
    WriteStatisticsText(text, request.limits ? &w : nullptr, statistics);
  }
  // The bar is taken off before anything is printed, so that its line does not mix with the
  // results.
  bar.Erase();
  if (json) {
    nlohmann::json j;
    j["schemaVersion"] = kInfoSchemaVersion;
    j["form"] = GridFileFormWord(facts.form);
    j["file"] = AsUtf8(input.name);
    j["longitudePositive"] = "west";
    j["subGrids"] = std::move(array);
    out << j.dump(2) << "\n";
  } else {
    out << text.str();
  }
  // Standard output is flushed and the report closed before the summary, which therefore speaks of
  // finished output.
  FlushStandardOutput(out);
  CloseAll(channels);
  if (!request.quiet) {
    err << input.name << " (" << FormText(input) << ")";
    if (request.limits) {
      // The first entry is the only one here, because a window forces a single sub-grid.
      const ExtractionWindow& w = listed[0].window;
      err << ": sub-grid '" << facts.subGrids[listed[0].index].name << "', "
          << EdgesText(w.south, w.north, w.west, w.east) << ", " << NodesText(w);
    }
    if (!reportName.empty()) err << "; report " << reportName << RoundingNote(rounding);
    err << "\n";
  }
  return 0;
}

// Takes one of three ways: an exporter given every sub-grid, an exporter given a window of one, or
// the output path that works on a 32-bit lattice. The first applies only when neither a sub-grid
// nor a window was asked for.
int GridFileConvert(const GridFileRequest& request, const OutputKindRow& kind,
                    const std::string& basename, ShiftUnits units, const ExportOptions& options,
                    std::ostream& err) {
  const UnitTable unitTable;
  Channels channels(unitTable);
  const OpenedInput input = OpenInput(request.file);
  const GridFileFacts& facts = input.facts();
  const PairExtensions& extensions = ExtensionsIn(kind, units);
  const std::string latName = basename + std::string(extensions.lat);
  // An output kind without a second extension is a single file, and the empty name stands for that
  // in the checks and summary below.
  const std::string lonName =
      extensions.lon.empty() ? std::string() : basename + std::string(extensions.lon);
  // Tested before any output is created, because creating one over the input would destroy the
  // data still to be read.
  if (DenotesInputFile(latName, input.name, "") ||
      (!lonName.empty() && DenotesInputFile(lonName, input.name, ""))) {
    throw UsageError("-o: '" + basename + "' would replace the input file '" + input.name + "'");
  }
  const GridFileExporter exporter = kind.gridFileExport;

  // The exports of the whole file: every sub-grid with its parent, in the input's order.
  if (exporter != nullptr && request.subgrid.empty() && !request.limits) {
    // The parts follow the file's order. Geometry32 is not called on this path, so its limits on
    // counts, edges and spacings do not apply.
    std::vector<SubGridPart> parts;
    std::int64_t rows = 0;
    for (std::size_t k = 0; k < facts.subGrids.size(); ++k) {
      parts.push_back(WholeSubGrid(facts, k));
      rows += facts.subGrids[k].rows;
    }
    ProgressBar bar(rows, ShowsProgress(request.quiet));
    exporter(*input.file, input.name, parts, channels, latName, options, &bar);
    bar.Erase();
    CloseAll(channels);
    if (!request.quiet) {
      err << input.name << " (" << FormText(input) << ") -> " << latName << " (" << kind.title
          << "), every sub-grid whole\n";
    }
    return 0;
  }

  // Reached by kinds without an exporter, and by exporters when a sub-grid or window was named. A
  // file with a single sub-grid needs no --subgrid here.
  const std::size_t index = OneSubGrid(input, request.subgrid, "--to " + std::string(kind.word));
  // Needed for exporters too, since the window is chosen on this lattice. A sub-grid that it
  // cannot hold is therefore refused here even where the whole-file export would take it.
  const GridGeometry g = Geometry32(input, index);
  RequireColumns(kind, g);
  const ExtractionWindow window = ConvertWindow(g, kind, request.limits);
  GridFileRows rows(*input.file, index, input.name);
  // Both ends belong to the window: rows 11 to 20 are 10 rows.
  const std::int64_t windowRows = window.lastRow - window.firstRow + 1;
  // Stays empty for an exporter, whose positions are not narrowed.
  std::string note;
  // The part counts from 0 and includes its last row and column, while the window counts from 1:
  // rows 11 to 20 become 10 to 19.
  if (exporter != nullptr) {
    // A window of one sub-grid, in the input's own positions (nothing narrowed).
    const SubGridPart part{index,
                           window.firstRow - 1,
                           window.lastRow - 1,
                           window.firstColumn - 1,
                           window.lastColumn - 1,
                           false};
    ProgressBar bar(windowRows, ShowsProgress(request.quiet));
    exporter(*input.file, input.name, std::span(&part, 1), channels, latName, options, &bar);
    bar.Erase();
  } else {
    // The callback supplies the report opening for a sub-grid, which names the file, its form and
    // the sub-grid. It writes to latName from the statistics it is handed.
    WriteConvertOutput(kind, rows, channels,
                       {g, window, units, latName, lonName, &options, request.threads},
                       request.quiet, [&](const ShiftStatistics& whole) {
                         WriteReport(channels, input, index, g, latName, whole);
                       });
    note = RoundingNote(RoundingShift(input, index, g, window));
  }
  // Closing comes before the summary, so the line naming the outputs is written only once they are
  // complete.
  CloseAll(channels);
  if (!request.quiet) {
    err << ConvertSummary(InputText(input, index, g), PairText(latName, lonName), kind, units,
                          window)
        << note << "\n";
  }
  return 0;
}

// Dresses one sub-grid as an InputPair so that DrawPlot can draw it as it draws a pair. The one
// file stands for both halves: only latName is set, and both identifications are the same.
int GridFilePlot(const GridFileRequest& request, const std::string& outputName, ShiftUnits units,
                 int width, std::ostream& err) {
  const UnitTable unitTable;
  Channels channels(unitTable);
  const OpenedInput input = OpenInput(request.file);
  const std::size_t index = OneSubGrid(input, request.subgrid, "plot");
  InputPair pair;
  pair.latName = input.name;
  pair.geometry = Geometry32(input, index);
  // The picture's title names the file and its sub-grid.
  pair.identification =
      MakeFixedText<56>(std::filesystem::path(input.name).filename().string() + " (" +
                        std::string(GridFileFormTitle(input.facts().form)) + " sub-grid '" +
                        input.facts().subGrids[index].name + "')");
  pair.latIdentification = pair.identification;
  // A reference into `pair`, so the window, the plot and the rounding note all use the same
  // geometry.
  const GridGeometry& g = pair.geometry;
  // The pair's rows are read from the open grid file, so `input` has to stay alive until DrawPlot
  // is done.
  pair.input = SubGridInput(*input.file, index, input.name);
  const ExtractionWindow window = PlotWindow(g, request.limits);
  // The picture's format is taken from the output name, and the summary reads it back from the
  // request.
  const PlotRequest plot{pair, window, units, width, PlotFormatOf(outputName), outputName};
  DrawPlot(channels, plot, request.quiet);
  if (!request.quiet) {
    err << PlotSummary(InputText(input, index, g), outputName, plot.format, units, window)
        << RoundingNote(RoundingShift(input, index, g, window)) << "\n";
  }
  return 0;
}

}  // namespace kestov::cli
