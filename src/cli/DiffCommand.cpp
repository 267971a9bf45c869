#include "cli/DiffCommand.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "cli/CommandLine.hpp"
#include "cli/CommandOutput.hpp"
#include "cli/GridSets.hpp"
#include "cli/Messages.hpp"
#include "cli/ProgressBar.hpp"
#include "cli/Requests.hpp"
#include "cli/Tables.hpp"
#include "compare/CompareGrids.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "output/OutputNames.hpp"
#include "picture/PlotDifferences.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"
#include "window/GridLongitudes.hpp"
#include "window/WindowRule.hpp"

namespace kestov::cli {
namespace {

constexpr const char* kNotInOrder =
    "--window: the limits are not in order (south before north, west before east)";

// One input of the comparison: a grid set (a TERVAL pair on channels of its own, or a grid
// file) and the sub-grid compared.
struct DiffInput {
  Channel lat, lon;
  GridSet set;
  std::size_t index = 0;
  std::string description;
  const SubGrid& lattice() const { return set.subGrids()[index]; }
  RowSource& rows() { return set.grids->Rows(index); }
};

// Opens `name` and chooses its sub-grid: the one --subgrid names (a pair has none to name), or
// the only one.
void OpenInput(DiffInput& input, const std::string& name, const char* which,
               const std::string& subGrid) {
  input.set = OpenGridSet(input.lat, input.lon, name, "", "", which);
  input.index = SelectSubGrid(input.set, input.set.IsPair() ? "" : subGrid, "diff");
  input.description = InputText(input.set, input.index);
}

// The shortest text that reads back as the value rounded to a 32-bit real.
std::string Short(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
  return std::string(text, end);
}

std::string Nodes(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " node" : " nodes");
}

// Positions on a grid printed in its own precision: a pair's 32-bit nodes as 32-bit values, a
// grid file's 64-bit nodes in their own shortest form.
std::string DegreesOn(const DiffInput& grid, double value, bool latitude) {
  return grid.set.IsPair() ? DegreesText(static_cast<float>(value), latitude)
                           : NodeDegreesText(value, latitude);
}

std::string EdgesOn(const DiffInput& grid, double south, double north, double west, double east) {
  return DegreesOn(grid, south, true) + ".." + DegreesOn(grid, north, true) + ", " +
         DegreesOn(grid, west, false) + ".." + DegreesOn(grid, east, false);
}

std::string PositionText(const DiffInput& a, double latitude, double longitude) {
  return DegreesOn(a, latitude, true) + ", " + DegreesOn(a, longitude, false);
}

void WriteAxis(std::ostream& out, const DiffInput& a, const char* title,
               const AxisDifferences& axis) {
  out << title << " shifts, B - A (seconds of arc; metres on GRS 80 at the node):\n";
  if (!axis.largest) {
    out << "  no node where both hold numbers\n";
  } else {
    const AxisDifferences::Largest& l = *axis.largest;
    out << "  largest  " << Short(l.difference) << " (" << Short(l.metres) << " m)";
    if (l.difference != 0) {
      out << " at " << PositionText(a, l.latitude, l.longitude) << " (row " << l.row + 1
          << ", column " << l.column + 1 << " of A): A " << Short(l.a) << ", B " << Short(l.b);
    }
    out << "\n"
        << "  mean     " << Short(axis.mean) << " (" << Short(axis.meanMetres) << " m)\n"
        << "  RMS      " << Short(axis.rms) << " (" << Short(axis.rmsMetres) << " m)\n";
  }
  out << "  beyond   " << Nodes(axis.beyond) << "\n";
}

double East(const SubGrid& g) { return g.Longitude(g.columns - 1); }
double North(const SubGrid& g) { return g.Latitude(g.rows - 1); }

std::string LatticeText(const DiffInput& grid) {
  const SubGrid& g = grid.lattice();
  const auto spacing = [&](double v) { return grid.set.IsPair() ? Short(v) : NodeDecimalText(v); };
  return EdgesOn(grid, g.south, North(g), g.west, East(g)) + ", rows " + spacing(g.latSpacing) +
         " and columns " + spacing(g.lonSpacing) + " degrees apart";
}

void WriteText(std::ostream& out, const DiffInput& a, const DiffInput& b, const GridComparison& c,
               double tolerance) {
  const SubGrid& la = a.lattice();
  const NodeRange& n = c.nodes;
  out << "A:          " << a.description << ": " << LatticeText(a) << "\n"
      << "B:          " << b.description << ": " << LatticeText(b) << "\n"
      << "Lattices:   "
      << (c.sameLattice ? "the same; compared node by node"
                        : "different; B interpolated bilinearly at A's nodes")
      << "\n"
      << "Window:     "
      << EdgesOn(a, la.Latitude(n.firstRow), la.Latitude(n.lastRow), la.Longitude(n.firstColumn),
                 la.Longitude(n.lastColumn))
      << " (rows " << n.firstRow + 1 << "-" << n.lastRow + 1 << ", columns " << n.firstColumn + 1
      << "-" << n.lastColumn + 1 << " of A)\n"
      << "Nodes:      " << c.compared << " compared, " << c.outside << " outside B";
  if (c.notNumber > 0) out << ", " << c.notNumber << " with a NaN or an infinity";
  out << "\n"
      << "Tolerance:  " << Short(tolerance) << " seconds of arc; " << Nodes(c.beyond)
      << (c.beyond == 1 ? " differs" : " differ") << " by more\n";
  WriteAxis(out, a, "Latitude", c.latitude);
  WriteAxis(out, a, "Longitude", c.longitude);
  for (const Finding& f : c.findings) out << f.text << "\n";
}

nlohmann::json GridJson(const DiffInput& grid) {
  const SubGrid& g = grid.lattice();
  // A description names files, whose names are bytes; JSON strings are UTF-8.
  return {{"grid", AsUtf8(grid.description)},
          {"columns", g.columns},
          {"rows", g.rows},
          {"west", JsonNumber(g.west)},
          {"east", JsonNumber(East(g))},
          {"south", JsonNumber(g.south)},
          {"north", JsonNumber(North(g))},
          {"dx", JsonNumber(g.lonSpacing)},
          {"dy", JsonNumber(g.latSpacing)}};
}

nlohmann::json AxisJson(const AxisDifferences& axis) {
  nlohmann::json j;
  j["nodes"] = axis.nodes;
  j["beyondTolerance"] = axis.beyond;
  if (axis.largest) {
    const AxisDifferences::Largest& l = *axis.largest;
    j["largest"] = {{"arcSeconds", JsonNumber(l.difference)},
                    {"metres", JsonNumber(l.metres)},
                    {"latitude", JsonNumber(l.latitude)},
                    {"longitude", JsonNumber(l.longitude)},
                    {"row", l.row + 1},
                    {"column", l.column + 1},
                    {"a", JsonNumber(l.a)},
                    {"b", JsonNumber(l.b)}};
    j["mean"] = {{"arcSeconds", JsonNumber(axis.mean)}, {"metres", JsonNumber(axis.meanMetres)}};
    j["rms"] = {{"arcSeconds", JsonNumber(axis.rms)}, {"metres", JsonNumber(axis.rmsMetres)}};
  } else {
    j["largest"] = nullptr;
    j["mean"] = nullptr;
    j["rms"] = nullptr;
  }
  return j;
}

nlohmann::json ComparisonJson(const DiffInput& a, const DiffInput& b, const GridComparison& c,
                              double tolerance) {
  const SubGrid& la = a.lattice();
  const NodeRange& n = c.nodes;
  nlohmann::json j;
  j["a"] = GridJson(a);
  j["b"] = GridJson(b);
  j["sameLattice"] = c.sameLattice;
  j["window"] = {{"south", JsonNumber(la.Latitude(n.firstRow))},
                 {"north", JsonNumber(la.Latitude(n.lastRow))},
                 {"west", JsonNumber(la.Longitude(n.firstColumn))},
                 {"east", JsonNumber(la.Longitude(n.lastColumn))},
                 {"firstRow", n.firstRow + 1},
                 {"lastRow", n.lastRow + 1},
                 {"firstColumn", n.firstColumn + 1},
                 {"lastColumn", n.lastColumn + 1}};
  j["tolerance"] = tolerance;
  j["nodes"] = {{"compared", c.compared},
                {"outsideB", c.outside},
                {"notANumber", c.notNumber},
                {"beyondTolerance", c.beyond}};
  j["latitude"] = AxisJson(c.latitude);
  j["longitude"] = AxisJson(c.longitude);
  j["findings"] = nlohmann::json::array();
  for (const Finding& f : c.findings) {
    j["findings"].push_back({{"component", f.latitude ? "latitude" : "longitude"},
                             {"factor", f.factor},
                             {"text", AsUtf8(f.text)}});
  }
  return j;
}

}  // namespace

void DeclareDiffOptions(CLI::App& command, DiffOptions& options) {
  CLI::App* diff = &command;
  diff->add_option("A", options.a, "the grid whose nodes are compared")->required();
  diff->add_option("B", options.b, "the grid compared with A")->required();
  diff->add_option("--window", options.window,
                   "S,N,W,E: only A's nodes inside, decimal degrees, east-positive or with "
                   "N/S/E/W letters")
      ->check(EmptyWindowProblem);
  diff->add_option("--subgrid", options.subGrid,
                   "the sub-grid of an NTv2 or GeoTIFF input (needed where it has several)");
  diff->add_option("--tolerance", options.tolerance,
                   "seconds of arc a difference may reach (default 0: any difference that 32-bit "
                   "values can hold counts)");
  diff->add_option("--plot", options.plot,
                   "also draw the differences as a picture, FILE.png or FILE.svg");
  diff->add_flag("--json", options.json, "print one JSON object instead of text");
  diff->add_flag("--quiet", options.quiet, "no messages on stderr but errors");
}

int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err) {
  if (!(options.tolerance >= 0) || !std::isfinite(options.tolerance)) {
    throw UsageError("--tolerance: " + Short(options.tolerance) +
                     " is not a finite number of seconds of arc, at least 0");
  }
  const bool windowed = !options.window.empty();
  // The limits in both precisions: they are compared with A's nodes in A's own.
  const WindowLimits limits32 = windowed ? ParseWindow(options.window) : WindowLimits{};
  WindowDegrees limits = windowed ? ParseWindowDegrees(options.window) : WindowDegrees{};
  // A west limit east of the east limit may cross 180 degrees: that is known once A is open.
  if (windowed && limits.south > limits.north) throw UsageError(kNotInOrder);

  // The picture's name is checked before any file is opened; whether it would replace an input
  // only after.
  std::optional<PictureName> picture;
  if (!options.plot.empty()) {
    picture = PictureNameFor(options.plot, "--plot");
    RefusePictureName("--plot", picture->name, "", "");
  }

  DiffInput a, b;
  OpenInput(a, options.a, "A", options.subGrid);
  OpenInput(b, options.b, "B", options.subGrid);
  if (!options.subGrid.empty() && a.set.IsPair() && b.set.IsPair()) {
    throw UsageError("--subgrid: neither A nor B is a grid file with sub-grids");
  }

  CompareRequest request;
  request.tolerance = options.tolerance;
  request.nodes = AllNodes(a.lattice());
  if (windowed) {
    // Longitudes as A numbers them, across 180 degrees where A runs beyond it (175, -175 on a
    // grid from 165 to 185 is 175 to 185), as the other commands take them.
    if (a.set.IsPair()) limits = {limits32.south, limits32.north, limits32.west, limits32.east};
    const LongitudeLimits placed =
        LongitudesOverGrid(a.lattice().west, East(a.lattice()), {limits.west, limits.east});
    limits.west = placed.west;
    limits.east = placed.east;
    if (limits.west > limits.east) throw UsageError(kNotInOrder);
    // A's nodes that cover the window, compared with it in A's own precision.
    const SubGrid& la = a.lattice();
    const std::optional<CoveredNodes> rows = CoveringNodes(
        {la.south, la.latSpacing, la.rows, a.set.IsPair()}, limits.south, limits.north);
    const std::optional<CoveredNodes> columns = CoveringNodes(
        {la.west, la.lonSpacing, la.columns, a.set.IsPair()}, limits.west, limits.east);
    if (!rows || !columns) {
      const SubGrid& g = a.lattice();
      throw UsageError(
          "--window: " + EdgesOn(a, limits.south, limits.north, limits.west, limits.east) +
          " holds no node of A, which covers " + EdgesOn(a, g.south, North(g), g.west, East(g)));
    }
    request.nodes = {rows->first, rows->last, columns->first, columns->last};
  }

  if (NodesInsideB(a.lattice(), request.nodes, b.lattice()) == 0) {
    const SubGrid& ga = a.lattice();
    const SubGrid& gb = b.lattice();
    throw UsageError(std::string(windowed ? "--window" : "B") + ": B, " +
                     EdgesOn(b, gb.south, North(gb), gb.west, East(gb)) +
                     ", covers none of A's nodes" + (windowed ? " in the window" : "") +
                     " (A: " + EdgesOn(a, ga.south, North(ga), ga.west, East(ga)) + ")");
  }

  if (picture) {
    for (const DiffInput* in : {&a, &b}) {
      if (in->set.IsPair()) {
        RefusePictureName("--plot", picture->name, in->set.named.pair.latName,
                          in->set.named.pair.lonName);
      } else {
        RefusePictureName("--plot", picture->name, in->set.name, "");
      }
    }
  }

  ProgressBar bar(request.nodes.Rows(), ShowsProgress(options.quiet));
  std::optional<DifferencePlot> plot;
  DifferenceRowSink sink;
  if (picture) {
    const SubGrid& g = a.lattice();
    const NodeRange& n = request.nodes;
    plot.emplace(DifferencePlotRequest{
        a.description, b.description, g.Longitude(n.firstColumn), g.Longitude(n.lastColumn),
        g.Latitude(n.firstRow), g.Latitude(n.lastRow), g.lonSpacing, g.latSpacing, n.Rows(),
        n.Columns(), options.tolerance, 1400, picture->format, picture->name});
    sink = [&plot, lastRow = n.lastRow](const DifferenceRow& row) {
      plot->AddRow(lastRow - row.row, row.lat, row.lon);
    };
  }
  const GridComparison comparison =
      CompareGrids({a.lattice(), a.rows()}, {b.lattice(), b.rows()}, request, &bar, sink);
  if (plot) {
    Channel channel;
    plot->Write(channel);
    channel.Close();
  }
  bar.Erase();
  if (options.json) {
    out << ComparisonJson(a, b, comparison, options.tolerance).dump(2) << "\n";
  } else {
    WriteText(out, a, b, comparison, options.tolerance);
  }
  FlushStandardOutput(out);
  if (!options.quiet) {
    err << a.description << " vs " << b.description << ": " << comparison.compared
        << " nodes compared, " << comparison.outside << " outside B; "
        << (comparison.beyond == 0 ? std::string("none") : std::to_string(comparison.beyond))
        << " beyond the tolerance of " << Short(options.tolerance) << " seconds of arc";
    if (picture) err << "; picture " << picture->name;
    err << "\n";
  }
  return comparison.beyond == 0 ? 0 : kExitDifferent;
}

}  // namespace kestov::cli
