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
#include "cli/GridFileCommands.hpp"
#include "cli/Messages.hpp"
#include "cli/ProgressBar.hpp"
#include "cli/Requests.hpp"
#include "cli/Tables.hpp"
#include "compare/CompareGrids.hpp"
#include "compare/PairGridRows.hpp"
#include "compare/SubGridRows.hpp"
#include "gridfiles/ShiftGridFile.hpp"
#include "io/Channels.hpp"
#include "io/Fatal.hpp"
#include "io/FileNames.hpp"
#include "output/OutputNames.hpp"
#include "picture/PlotDifferences.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"
#include "window/GridLongitudes.hpp"

namespace kestov::cli {
namespace {

constexpr const char* kNotInOrder =
    "--window: the limits are not in order (south before north, west before east)";

bool Exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(name, ignored);
}

// True when `name` ends in one of the extensions of a pair form.
bool HasPairExtension(const std::string& name) {
  for (const InputFormRow& form : CommandLineForms()) {
    for (const std::string_view x : {form.extensions.lat, form.extensions.lon}) {
      if (!x.empty() && name.size() > x.size() &&
          name.compare(name.size() - x.size(), x.size(), x) == 0) {
        return true;
      }
    }
  }
  return false;
}

// Opens the pair named by `name` on the two channels; refusals name the argument (A or B).
NamedPair OpenNamedPair(Channel& lat, Channel& lon, const std::string& name, const char* which) {
  if (!HasPairExtension(name)) {
    std::vector<const InputFormRow*> present;
    for (const InputFormRow& form : CommandLineForms()) {
      const PairExtensions& e = form.extensions;
      if (Exists(name + std::string(e.lat)) ||
          (!e.lon.empty() && Exists(name + std::string(e.lon)))) {
        present.push_back(&form);
      }
    }
    if (present.size() > 1) {
      std::string named = WithArticle(present[0]->title);
      std::string files = name;
      files.append(present[0]->extensions.lat);
      for (std::size_t i = 1; i < present.size(); ++i) {
        named.append(i + 1 == present.size() ? " and " : ", ");
        named.append(WithArticle(present[i]->title));
        files.append(" or ");
        files.append(name);
        files.append(present[i]->extensions.lat);
      }
      throw UsageError(std::string(which) + ": both " + named + " pair are named '" + name +
                       "'; name one of its files (" + files + ")");
    }
  }
  try {
    return OpenPairNamed(lat, lon, name, "");
  } catch (const UsageError& e) {
    const std::string message = e.what();
    constexpr std::string_view prefix = "PAIR:";
    if (message.compare(0, prefix.size(), prefix) == 0) {
      throw UsageError(std::string(which) + ":" + message.substr(prefix.size()));
    }
    throw;
  }
}

std::string SubGridNames(const GridFileFacts& facts) {
  std::string names;
  for (const SubGridFacts& g : facts.subGrids)
    names += (names.empty() ? "" : ", ") + QuotedBytes(g.name);
  return names;
}

// The sub-grid of a grid file that is compared: the one named by --subgrid, or the only one
// (whatever its name: grids of different makers name theirs differently).
std::size_t ChooseSubGrid(const GridFileFacts& facts, const std::string& wanted,
                          const std::string& name, const char* which) {
  for (std::size_t i = 0; i < facts.subGrids.size(); ++i) {
    if (!wanted.empty() && facts.subGrids[i].name == wanted) return i;
  }
  if (facts.subGrids.size() == 1) return 0;
  if (!wanted.empty()) {
    throw UsageError("--subgrid: " + std::string(which) + ", '" + name + "', has no sub-grid " +
                     QuotedBytes(wanted) + " (its sub-grids: " + SubGridNames(facts) + ")");
  }
  throw UsageError(std::string(which) + ": '" + name + "' holds " +
                   std::to_string(facts.subGrids.size()) + " sub-grids (" + SubGridNames(facts) +
                   "); choose one with --subgrid");
}

// One input of the comparison: a TERVAL pair on channels of its own, or a grid file.
struct DiffInput {
  Channel lat, lon;
  std::string files[2];  // the files read (a grid file: one)
  std::unique_ptr<ShiftGridFile> file;
  std::unique_ptr<GridRows> rows;
};

// A name that is not a grid file by NamesGridFile is a TERVAL pair. A grid file that cannot be
// opened or whose headers are refused ends the run (exit status 1), as for the other commands.
// Returns true for a grid file.
bool OpenInput(DiffInput& input, const std::string& name, const char* which,
               const std::string& subGrid) {
  if (!NamesGridFile(name)) {
    const NamedPair pair = OpenNamedPair(input.lat, input.lon, name, which);
    input.files[0] = pair.pair.latName;
    input.files[1] = pair.pair.lonName;
    input.rows = std::make_unique<PairGridRows>(pair.pair, InputText(pair));
    return false;
  }
  input.file = OpenGridFile(name);
  input.files[0] = name;
  const GridFileFacts& facts = input.file->facts();
  const std::size_t chosen = ChooseSubGrid(facts, subGrid, name, which);
  const SubGridFacts& g = facts.subGrids[chosen];
  std::string description = name + " (" + std::string(GridFileFormTitle(facts.form));
  if (facts.subGrids.size() > 1 || !g.name.empty())
    description += ", sub-grid " + QuotedBytes(g.name);
  description += ", " + std::to_string(g.columns) + " x " + std::to_string(g.rows) + ")";
  input.rows = std::make_unique<SubGridRows>(*input.file, chosen, name, description);
  return true;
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

std::string PositionText(double latitude, double longitude) {
  return DegreesText(latitude, true) + ", " + DegreesText(longitude, false);
}

void WriteAxis(std::ostream& out, const char* title, const AxisDifferences& axis) {
  out << title << " shifts, B - A (seconds of arc; metres on GRS 80 at the node):\n";
  if (!axis.largest) {
    out << "  no node where both hold numbers\n";
  } else {
    const AxisDifferences::Largest& l = *axis.largest;
    out << "  largest  " << Short(l.difference) << " (" << Short(l.metres) << " m)";
    if (l.difference != 0) {
      out << " at " << PositionText(l.latitude, l.longitude) << " (row " << l.row + 1 << ", column "
          << l.column + 1 << " of A): A " << Short(l.a) << ", B " << Short(l.b);
    }
    out << "\n"
        << "  mean     " << Short(axis.mean) << " (" << Short(axis.meanMetres) << " m)\n"
        << "  RMS      " << Short(axis.rms) << " (" << Short(axis.rmsMetres) << " m)\n";
  }
  out << "  beyond   " << Nodes(axis.beyond) << "\n";
}

std::string LatticeText(const GridLattice& g) {
  return EdgesText(g.south, g.North(), g.west, g.East()) + ", rows " + Short(g.dy) +
         " and columns " + Short(g.dx) + " degrees apart";
}

void WriteText(std::ostream& out, const GridRows& a, const GridRows& b, const GridComparison& c,
               double tolerance) {
  const GridLattice& la = a.lattice();
  const NodeRange& n = c.nodes;
  out << "A:          " << a.Description() << ": " << LatticeText(la) << "\n"
      << "B:          " << b.Description() << ": " << LatticeText(b.lattice()) << "\n"
      << "Lattices:   "
      << (c.sameLattice ? "the same; compared node by node"
                        : "different; B interpolated bilinearly at A's nodes")
      << "\n"
      << "Window:     "
      << EdgesText(la.Latitude(n.firstRow), la.Latitude(n.lastRow), la.Longitude(n.firstColumn),
                   la.Longitude(n.lastColumn))
      << " (rows " << n.firstRow + 1 << "-" << n.lastRow + 1 << ", columns " << n.firstColumn + 1
      << "-" << n.lastColumn + 1 << " of A)\n"
      << "Nodes:      " << c.compared << " compared, " << c.outside << " outside B";
  if (c.notNumber > 0) out << ", " << c.notNumber << " with a NaN or an infinity";
  out << "\n"
      << "Tolerance:  " << Short(tolerance) << " seconds of arc; " << Nodes(c.beyond)
      << (c.beyond == 1 ? " differs" : " differ") << " by more\n";
  WriteAxis(out, "Latitude", c.latitude);
  WriteAxis(out, "Longitude", c.longitude);
  for (const Finding& f : c.findings) out << f.text << "\n";
}

nlohmann::json GridJson(const GridRows& grid) {
  const GridLattice& g = grid.lattice();
  // A description names files, whose names are bytes; JSON strings are UTF-8.
  return {{"grid", AsUtf8(grid.Description())},
          {"columns", g.columns},
          {"rows", g.rows},
          {"west", JsonNumber(g.west)},
          {"east", JsonNumber(g.East())},
          {"south", JsonNumber(g.south)},
          {"north", JsonNumber(g.North())},
          {"dx", JsonNumber(g.dx)},
          {"dy", JsonNumber(g.dy)}};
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

nlohmann::json ComparisonJson(const GridRows& a, const GridRows& b, const GridComparison& c,
                              double tolerance) {
  const GridLattice& la = a.lattice();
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

CLI::App* AddDiffCommand(CLI::App& app, DiffOptions& options) {
  CLI::App* diff = app.add_subcommand("diff", "compare two grids at the nodes of the first");
  diff->add_option("A", options.a, "the grid whose nodes are compared")->required();
  diff->add_option("B", options.b, "the grid compared with A")->required();
  diff->add_option("--window", options.window,
                   "S,N,W,E: only A's nodes inside, decimal degrees, east-positive or with "
                   "N/S/E/W letters")
      ->check(EmptyWindowProblem);
  diff->add_option("--subgrid", options.subGrid,
                   "the sub-grid of an NTv2, GeoTIFF or GGXF input (needed where it has several)");
  diff->add_option("--tolerance", options.tolerance,
                   "seconds of arc a difference may reach (default 0: any difference counts)");
  diff->add_option("--plot", options.plot,
                   "also draw the differences as a picture, FILE.png or FILE.svg");
  diff->add_flag("--json", options.json, "print one JSON object instead of text");
  diff->add_flag("--quiet", options.quiet, "no messages on stderr but errors");
  return diff;
}

int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err) {
  if (!(options.tolerance >= 0) || !std::isfinite(options.tolerance)) {
    throw UsageError("--tolerance: " + Short(options.tolerance) +
                     " is not a finite number of seconds of arc, at least 0");
  }
  const bool windowed = !options.window.empty();
  WindowLimits limits = windowed ? ParseWindow(options.window) : WindowLimits{};
  // A west limit east of the east limit may cross 180 degrees: that is known once A is open.
  if (windowed && limits.south > limits.north) throw UsageError(kNotInOrder);

  // The picture's name is checked before any file is opened; whether it would replace an input
  // only after.
  std::optional<PictureName> picture;
  if (!options.plot.empty()) {
    picture = PictureNameFor(options.plot, "--plot");
    RefusePictureName("--plot", picture->name, "", "");
  }

  DiffInput inputA, inputB;
  const bool fileA = OpenInput(inputA, options.a, "A", options.subGrid);
  const bool fileB = OpenInput(inputB, options.b, "B", options.subGrid);
  if (!options.subGrid.empty() && !fileA && !fileB) {
    throw UsageError("--subgrid: neither A nor B is a grid file with sub-grids");
  }
  GridRows& a = *inputA.rows;
  GridRows& b = *inputB.rows;

  CompareRequest request;
  request.tolerance = options.tolerance;
  request.nodes = AllNodes(a.lattice());
  if (windowed) {
    // Longitudes as A numbers them, across 180 degrees where A runs beyond it (175, -175 on a
    // grid from 165 to 185 is 175 to 185), as the other commands take them.
    GridGeometry onA;
    onA.xmin = static_cast<float>(a.lattice().west);
    onA.xmax = static_cast<float>(a.lattice().East());
    const AxisEdges placed = LongitudesOnGrid(onA, {limits.west, limits.east});
    limits.west = placed.low;
    limits.east = placed.high;
    if (limits.west > limits.east) throw UsageError(kNotInOrder);
    const std::optional<NodeRange> inside =
        NodesInside(a.lattice(), {limits.south, limits.north, limits.west, limits.east});
    if (!inside) {
      const GridLattice& g = a.lattice();
      throw UsageError(
          "--window: " + EdgesText(limits.south, limits.north, limits.west, limits.east) +
          " holds no node of A, which covers " + EdgesText(g.south, g.North(), g.west, g.East()));
    }
    request.nodes = *inside;
  }

  if (NodesInsideB(a.lattice(), request.nodes, b.lattice()) == 0) {
    const GridLattice& ga = a.lattice();
    const GridLattice& gb = b.lattice();
    throw UsageError(std::string(windowed ? "--window" : "B") + ": B, " +
                     EdgesText(gb.south, gb.North(), gb.west, gb.East()) +
                     ", covers none of A's nodes" + (windowed ? " in the window" : "") +
                     " (A: " + EdgesText(ga.south, ga.North(), ga.west, ga.East()) + ")");
  }

  if (picture) {
    for (const DiffInput* in : {&inputA, &inputB}) {
      RefusePictureName("--plot", picture->name, in->files[0], in->files[1]);
    }
  }

  ProgressBar bar(request.nodes.Rows(), ShowsProgress(options.quiet));
  std::optional<DifferencePlot> plot;
  DifferenceRowSink sink;
  if (picture) {
    const GridLattice& g = a.lattice();
    const NodeRange& n = request.nodes;
    plot.emplace(DifferencePlotRequest{a.Description(), b.Description(), g.Longitude(n.firstColumn),
                                       g.Longitude(n.lastColumn), g.Latitude(n.firstRow),
                                       g.Latitude(n.lastRow), g.dx, g.dy, n.Rows(), n.Columns(),
                                       options.tolerance, 1400, picture->format, picture->name});
    sink = [&plot, lastRow = n.lastRow](const DifferenceRow& row) {
      plot->AddRow(lastRow - row.row, row.lat, row.lon);
    };
  }
  const GridComparison comparison = CompareGrids(a, b, request, &bar, sink);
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
    err << a.Description() << " vs " << b.Description() << ": " << comparison.compared
        << " nodes compared, " << comparison.outside << " outside B; "
        << (comparison.beyond == 0 ? std::string("none") : std::to_string(comparison.beyond))
        << " beyond the tolerance of " << Short(options.tolerance) << " seconds of arc";
    if (picture) err << "; picture " << picture->name;
    err << "\n";
  }
  return comparison.beyond == 0 ? 0 : kExitDifferent;
}

}  // namespace kestov::cli
