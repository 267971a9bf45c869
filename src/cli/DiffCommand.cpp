/*
 * Compares two shift grids and reports how B differs from A, as text or as JSON, and on request as
 * a picture. RunDiff checks the options, opens both inputs and lets ModeOf choose the comparison;
 * two sets of several sub-grids go to RunSets, everything else is compared as one grid of A
 * against one grid or the whole set of B. Each input is a DiffInput, whose Take must choose a
 * sub-grid before its lattice, rows or description are used for a result. Results are flushed to
 * `out` before the summary goes to `err`, and the return value tells whether the inputs differ.
 */
#include "cli/DiffCommand.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "apply/PointShifts.hpp"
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

// Thrown from two places in RunDiff: for the latitudes as soon as they are read, and for the
// longitudes once A's numbering of them is known.
constexpr const char* kNotInOrder =
    "--window: the limits are not in order (south before north, west before east)";

// One input of the comparison: a grid set (a TERVAL pair on channels of its own, or a grid
// file) and the sub-grid compared.
struct DiffInput {
  // Declared before `set`, which is opened over them: members are destroyed in reverse order, so
  // the channels outlast the set.
  Channel lat, lon;
  GridSet set;
  // Stays 0, and the description empty, until Take is called. In applied mode Take is never called
  // on B, so its texts there use SetText() and not the description.
  std::size_t index = 0;
  std::string description;
  const SubGrid& lattice() const { return set.subGrids()[index]; }
  RowSource& rows() { return set.grids->Rows(index); }
  std::size_t SubGrids() const { return set.subGrids().size(); }
  // The sub-grid compared: `index`, and the description that names it.
  void Take(std::size_t i) {
    // May be called again to move to another sub-grid, as RunSets does for each pair. The index
    // and the description must change together, or a report would name one sub-grid and show the
    // numbers of another.
    index = i;
    description = InputText(set, i);
  }
  // The whole set: "n.gsb (NTv2, little-endian, 2 sub-grids)".
  std::string SetText() const { return set.name + " (" + FormText(set) + ")"; }
  // A pair, or node values from text: one grid without a name, which --subgrid does not name.
  bool Unnamed() const {
    return set.IsPair() || (SubGrids() == 1 && set.subGrids()[0].name.empty());
  }
  // The unit the file states for the compared sub-grid's accuracies; empty where it states none.
  std::string AccuracyUnit() const {
    // set.file is consulted only where the set is not a pair; a pair states no unit here.
    return set.IsPair() ? std::string() : set.file->facts().subGrids[index].accuracyUnit;
  }
};

// Accuracies are compared where both grids hold them in one unit: both state the same, or
// neither states one (two files of one form). Otherwise they are not, and `why` says so.
bool AccuraciesComparable(const DiffInput& a, const DiffInput& b, std::string& why) {
  const std::string ua = a.AccuracyUnit(), ub = b.AccuracyUnit();
  // Also true when one side has no accuracies at all: there is then no conflict of units to
  // explain, and `why` is left as it was. Whether accuracies were in fact compared is read later
  // from the comparison's own result.
  if (!a.lattice().accuracies || !b.lattice().accuracies || ua == ub) return true;
  const auto said = [](const std::string& unit) {
    return unit.empty() ? std::string("in no stated unit") : "in " + QuotedBytes(unit);
  };
  // With A's unit "metre" and none stated in B, the text says that A's are in 'metre' and B's in
  // no stated unit.
  why = "accuracies not compared: A's are " + said(ua) + ", B's " + said(ub);
  return false;
}

// How the two inputs are compared.
enum class DiffMode {
  kGrids,    // one sub-grid of each, node by node or B interpolated at A's nodes
  kApplied,  // A one grid, B a set of several applied as PROJ applies it
  kSets,     // both sets of several: sub-grid by sub-grid, paired by name
};

// The rule: --subgrid, or one grid on each side, compares two grids; one grid against a set of
// several applies the set; two sets of several are paired by name. A set of several against
// one grid needs --subgrid to say which of A's sub-grids (SelectSubGrid refuses it).
DiffMode ModeOf(const DiffInput& a, const DiffInput& b, const std::string& subGrid) {
  // Without --subgrid, one grid against four gives kApplied, three against four kSets, and three
  // against one kGrids. Any --subgrid gives kGrids, whatever the counts.
  if (!subGrid.empty() || b.SubGrids() == 1) return DiffMode::kGrids;
  return a.SubGrids() == 1 ? DiffMode::kApplied : DiffMode::kSets;
}

// The shortest text that reads back as the value rounded to a 32-bit real.
std::string Short(double value) {
  // The shortest form of a 32-bit value takes about 15 characters at its longest, such as
  // -1.17549435e-38, so the buffer always suffices and the error code is not looked at. to_chars
  // writes no terminating zero, which is why the string is built from the two ends.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
  return std::string(text, end);
}

// Only a count of 1 is singular; 0 gives "0 nodes".
std::string Nodes(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " node" : " nodes");
}

// Positions on a grid printed in its own precision: a pair's 32-bit nodes as 32-bit values, a
// grid file's 64-bit nodes in their own shortest form.
std::string DegreesOn(const DiffInput& grid, double value, bool latitude) {
  // A pair's value arrives here widened to 64 bits. Casting it back recovers the stored value and
  // so its short digits: 0.10000000149011612 becomes 0.1 again.
  return grid.set.IsPair() ? DegreesText(static_cast<float>(value), latitude)
                           : NodeDegreesText(value, latitude);
}

// The order is south, north, west, east, while --window is given as S,N,W,E and the `grid`
// argument decides only the precision of the digits.
std::string EdgesOn(const DiffInput& grid, double south, double north, double west, double east) {
  return DegreesOn(grid, south, true) + ".." + DegreesOn(grid, north, true) + ", " +
         DegreesOn(grid, west, false) + ".." + DegreesOn(grid, east, false);
}

std::string PositionText(const DiffInput& a, double latitude, double longitude) {
  return DegreesOn(a, latitude, true) + ", " + DegreesOn(a, longitude, false);
}

// Serves both the shifts and the accuracies. `axis.largest` is empty when no node had numbers on
// both sides; the mean and RMS are then left out, but the count of nodes beyond the tolerance is
// printed all the same.
void WriteAxis(std::ostream& out, const DiffInput& a, const char* title,
               const AxisDifferences& axis) {
  out << title << ", B - A (seconds of arc; metres on GRS 80 at the node):\n";
  if (!axis.largest) {
    out << "  no node where both hold numbers\n";
  } else {
    const AxisDifferences::Largest& l = *axis.largest;
    out << "  largest  " << Short(l.difference) << " (" << Short(l.metres) << " m)";
    // A largest difference of zero was not reached at any one node in particular, so no position
    // is given. Rows and columns are held from 0 and printed from 1.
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

// The last node's index is one less than the count: 61 columns run from 0 to 60. The edge is
// therefore the last node itself and not a spacing beyond it.
double East(const SubGrid& g) { return g.Longitude(g.columns - 1); }
double North(const SubGrid& g) { return g.Latitude(g.rows - 1); }

// `g` need not be the sub-grid that `grid` has taken: RunSets lists added and removed sub-grids
// this way without calling Take. `grid` only tells which precision to print in.
std::string LatticeText(const DiffInput& grid, const SubGrid& g) {
  const auto spacing = [&](double v) { return grid.set.IsPair() ? Short(v) : NodeDecimalText(v); };
  return EdgesOn(grid, g.south, North(g), g.west, East(g)) + ", rows " + spacing(g.latSpacing) +
         " and columns " + spacing(g.lonSpacing) + " degrees apart";
}

std::string LatticeText(const DiffInput& grid) { return LatticeText(grid, grid.lattice()); }

// A tolerance is shown in metres or seconds of arc and not as typed: 1cm comes out as "0.01 m
// horizontally".
std::string ToleranceText(const DiffTolerance& tolerance) {
  return Short(tolerance.value) + (tolerance.metres ? " m horizontally" : " seconds of arc");
}

// B's sub-grids as PROJ chose them at A's nodes: "'PARENT1' 26 nodes, 'CHILD1' 4 nodes".
std::string UsedText(const DiffInput& b, const GridComparison& c) {
  // `subGridNodes` runs parallel to B's sub-grids, in the same order, so its index also finds the
  // name. Sub-grids that served no node are passed over, and "none" stands for an empty list.
  std::string text;
  for (std::size_t g = 0; g < c.subGridNodes.size(); ++g) {
    if (c.subGridNodes[g] == 0) continue;
    if (!text.empty()) text += ", ";
    text += QuotedBytes(b.set.subGrids()[g].name) + " " + Nodes(c.subGridNodes[g]);
  }
  return text.empty() ? "none" : text;
}

void WriteText(std::ostream& out, const DiffInput& a, const DiffInput& b, const GridComparison& c,
               const DiffTolerance& tolerance, DiffMode mode) {
  // All positions below are nodes of A, even in applied mode, so A's lattice turns the row and
  // column numbers into degrees.
  const SubGrid& la = a.lattice();
  const NodeRange& n = c.nodes;
  out << "A:          " << a.description << ": " << LatticeText(a) << "\n";
  // In this mode B has no single lattice to describe; the set's text and the sub-grids actually
  // used take its place.
  if (mode == DiffMode::kApplied) {
    out << "B:          " << b.SetText() << ", applied as PROJ applies it\n"
        << "Lattices:   B's sub-grids as PROJ chooses them at A's nodes (the innermost that holds "
           "the node; among siblings the first in file order)\n"
        << "Used:       " << UsedText(b, c) << "\n";
  } else {
    out << "B:          " << b.description << ": " << LatticeText(b) << "\n"
        << "Lattices:   "
        << (c.sameLattice ? "the same; compared node by node"
                          : "different; B interpolated bilinearly at A's nodes")
        << "\n";
  }
  // The edges come from the nodes chosen and not from the limits typed, so they can differ from
  // what --window said.
  out << "Window:     "
      << EdgesOn(a, la.Latitude(n.firstRow), la.Latitude(n.lastRow), la.Longitude(n.firstColumn),
                 la.Longitude(n.lastColumn))
      << " (rows " << n.firstRow + 1 << "-" << n.lastRow + 1 << ", columns " << n.firstColumn + 1
      << "-" << n.lastColumn + 1 << " of A)\n"
      << "Nodes:      " << c.compared << " compared, " << c.outside << " outside B";
  if (c.notNumber > 0) out << ", " << c.notNumber << " with a NaN or an infinity";
  out << "\n"
      << "Tolerance:  " << ToleranceText(tolerance) << "; " << Nodes(c.beyond)
      << (c.beyond == 1 ? " differs" : " differ") << " by more\n";
  WriteAxis(out, a, "Latitude shifts", c.latitude);
  WriteAxis(out, a, "Longitude shifts", c.longitude);
  // The horizontal size has its own count and its own largest node, which need not be the largest
  // of either component.
  out << "Horizontal size of the differences (metres on GRS 80):\n";
  if (!c.horizontal.largest) {
    out << "  no node where both hold numbers\n";
  } else {
    const HorizontalDifferences::Largest& l = *c.horizontal.largest;
    out << "  largest  " << Short(l.metres) << " m";
    if (l.metres != 0) {
      out << " at " << PositionText(a, l.latitude, l.longitude) << " (row " << l.row + 1
          << ", column " << l.column + 1 << " of A)";
    }
    out << "\n  RMS      " << Short(c.horizontal.rms) << " m\n";
  }
  for (const Finding& f : c.findings) out << f.text << "\n";
  // The accuracy sections appear only when the comparison looked at accuracies, so their absence
  // is not the same as finding no difference.
  if (c.accuracies) {
    out << "Accuracies: " << Nodes(c.accuracyBeyond)
        << (c.accuracyBeyond == 1 ? " differs" : " differ") << " by more\n";
    WriteAxis(out, a, "Latitude accuracies", c.latitudeAccuracy);
    WriteAxis(out, a, "Longitude accuracies", c.longitudeAccuracy);
  }
}

// Numbers go out in full 64-bit precision here, unlike the text, and a value that is not finite
// becomes null.
nlohmann::json LatticeJson(const SubGrid& g) {
  return {{"columns", g.columns},           {"rows", g.rows},
          {"west", JsonNumber(g.west)},     {"east", JsonNumber(East(g))},
          {"south", JsonNumber(g.south)},   {"north", JsonNumber(North(g))},
          {"dx", JsonNumber(g.lonSpacing)}, {"dy", JsonNumber(g.latSpacing)}};
}

nlohmann::json GridJson(const DiffInput& grid) {
  nlohmann::json j = LatticeJson(grid.lattice());
  // A description names files, whose names are bytes; JSON strings are UTF-8.
  j["grid"] = AsUtf8(grid.description);
  return j;
}

// `largest`, `mean` and `rms` are present in every case and null when no node had numbers on both
// sides, so a reader finds the same keys each time. Unlike the text, the position is given even
// for a difference of zero.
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

nlohmann::json SubGridJson(const SubGrid& g) {
  nlohmann::json j = LatticeJson(g);
  j["name"] = AsUtf8(g.name);
  // A sub-grid without a parent gets null and not an empty string, which sets a top-level sub-grid
  // apart from one with a name.
  j["parent"] = g.parent.empty() ? nlohmann::json(nullptr) : nlohmann::json(AsUtf8(g.parent));
  return j;
}

// Names pass through AsUtf8 because the JSON library throws when it dumps a string that is not
// valid UTF-8.
nlohmann::json SetJson(const DiffInput& input) {
  nlohmann::json names = nlohmann::json::array();
  for (const SubGrid& g : input.set.subGrids()) names.push_back(AsUtf8(g.name));
  return {{"grid", AsUtf8(input.SetText())}, {"subGrids", names}};
}

void ToleranceJson(nlohmann::json& j, const DiffTolerance& tolerance) {
  // Written as the 64-bit value without rounding. ParseTolerance lets only finite numbers through
  // and its factors are at most 1, so this needs no null.
  j["tolerance"] = tolerance.value;
  j["toleranceUnit"] = tolerance.metres ? "metres" : "arcSeconds";
}

// Builds the object for one comparison. RunSets calls it with kGrids once per pair and then adds
// the pair's name and result, so the keys used here must stay clear of `name` and `differs`.
nlohmann::json ComparisonJson(const DiffInput& a, const DiffInput& b, const GridComparison& c,
                              const DiffTolerance& tolerance, DiffMode mode) {
  const SubGrid& la = a.lattice();
  const NodeRange& n = c.nodes;
  nlohmann::json j;
  j["comparison"] = mode == DiffMode::kApplied ? "applied" : "grids";
  j["a"] = GridJson(a);
  // `subGridsUsed` exists only in applied mode, where `b` describes a whole set and has no lattice
  // keys.
  if (mode == DiffMode::kApplied) {
    j["b"] = SetJson(b);
    j["subGridsUsed"] = nlohmann::json::array();
    for (std::size_t g = 0; g < c.subGridNodes.size(); ++g) {
      if (c.subGridNodes[g] == 0) continue;
      j["subGridsUsed"].push_back(
          {{"name", AsUtf8(b.set.subGrids()[g].name)}, {"nodes", c.subGridNodes[g]}});
    }
  } else {
    j["b"] = GridJson(b);
  }
  j["sameLattice"] = c.sameLattice;
  // Rows and columns count from 1, as in the text, although the NodeRange holds them from 0.
  j["window"] = {{"south", JsonNumber(la.Latitude(n.firstRow))},
                 {"north", JsonNumber(la.Latitude(n.lastRow))},
                 {"west", JsonNumber(la.Longitude(n.firstColumn))},
                 {"east", JsonNumber(la.Longitude(n.lastColumn))},
                 {"firstRow", n.firstRow + 1},
                 {"lastRow", n.lastRow + 1},
                 {"firstColumn", n.firstColumn + 1},
                 {"lastColumn", n.lastColumn + 1}};
  ToleranceJson(j, tolerance);
  j["nodes"] = {{"compared", c.compared},
                {"outsideB", c.outside},
                {"notANumber", c.notNumber},
                {"beyondTolerance", c.beyond}};
  j["latitude"] = AxisJson(c.latitude);
  j["longitude"] = AxisJson(c.longitude);
  // Starts with nulls that are replaced only when some node had numbers on both sides.
  j["horizontal"] = {{"nodes", c.horizontal.nodes}, {"largest", nullptr}, {"rms", nullptr}};
  if (c.horizontal.largest) {
    const HorizontalDifferences::Largest& l = *c.horizontal.largest;
    j["horizontal"]["largest"] = {{"metres", JsonNumber(l.metres)},
                                  {"latitude", JsonNumber(l.latitude)},
                                  {"longitude", JsonNumber(l.longitude)},
                                  {"row", l.row + 1},
                                  {"column", l.column + 1}};
    j["horizontal"]["rms"] = JsonNumber(c.horizontal.rms);
  }
  if (c.accuracies) {
    j["accuracies"] = {{"beyondTolerance", c.accuracyBeyond},
                       {"latitude", AxisJson(c.latitudeAccuracy)},
                       {"longitude", AxisJson(c.longitudeAccuracy)}};
  } else {
    j["accuracies"] = nullptr;
  }
  j["findings"] = nlohmann::json::array();
  for (const Finding& f : c.findings) {
    j["findings"].push_back({{"component", f.latitude ? "latitude" : "longitude"},
                             {"factor", f.factor},
                             {"text", AsUtf8(f.text)}});
  }
  return j;
}

}  // namespace

// The parser stores references to the members of `options`, so the struct must outlive the
// parsing. Little is checked at this stage; the tolerance, for one, is kept as text and read in
// RunDiff.
void DeclareDiffOptions(CLI::App& command, DiffOptions& options) {
  CLI::App* diff = &command;
  diff->add_option("A", options.a, "the grid whose nodes are compared")->required();
  diff->add_option("B", options.b, "the grid compared with A")->required();
  diff->add_option("--window", options.window,
                   "S,N,W,E: only A's nodes inside, decimal degrees, east-positive or with "
                   "N/S/E/W letters")
      ->check(EmptyWindowProblem);
  diff->add_option("--subgrid", options.subGrid,
                   "the sub-grid of each NTv2, GeoTIFF or GGXF input compared (without it a set of "
                   "several is applied as PROJ applies it, or two such sets paired by name)");
  diff->add_option("--tolerance", options.tolerance,
                   "what a difference may reach (default 0: any difference that 32-bit values "
                   "can hold counts): seconds of arc, or with a unit: 0.0003arcsec, 1cm, 5mm, "
                   "0.01m (the horizontal size)");
  diff->add_option("--plot", options.plot,
                   "also draw the differences as a picture, FILE.png or FILE.svg");
  AddFromOptions(*diff, options.from, options.text);
  diff->add_flag("--json", options.json, "print one JSON object instead of text");
  diff->add_flag("--quiet", options.quiet, "no messages on stderr but errors");
}

// Gives no value for text it cannot read in full. " 5 mm " is trimmed to "5 mm", the number 5 is
// taken, the blank before the unit is dropped, and the factor 0.001 makes it 0.005 metres.
std::optional<DiffTolerance> ParseTolerance(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars ignores the locale and takes neither leading blanks nor a plus sign, so the blanks
  // are removed first and "+5" is refused. It also fails on empty text, which is why RunDiff
  // handles a missing option before calling.
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  // "nan" and "inf" are valid numbers to from_chars, so they have to be refused here, along with
  // anything below zero. Zero itself is allowed.
  if (error != std::errc() || !std::isfinite(value) || !(value >= 0)) return std::nullopt;
  std::string_view unit(rest, static_cast<std::size_t>(end - rest));
  while (!unit.empty() && blank(unit.front())) unit.remove_prefix(1);
  struct Unit {
    std::string_view name;
    double factor;
    bool metres;
  };
  // A bare number matches the first row and means seconds of arc. Names must match exactly, so
  // "CM" or trailing words find no row and the whole text is refused.
  constexpr Unit kUnits[] = {
      {"", 1, false}, {"arcsec", 1, false}, {"m", 1, true}, {"cm", 0.01, true}, {"mm", 0.001, true},
  };
  for (const Unit& u : kUnits) {
    if (unit == u.name) return DiffTolerance{value * u.factor, u.metres};
  }
  return std::nullopt;
}

namespace {

// Two sets of several sub-grids: each of A's sub-grids compared with B's of the same name, the
// others listed as removed (in A only) or added (in B only).
int RunSets(DiffInput& a, DiffInput& b, const DiffTolerance& tolerance, const DiffOptions& options,
            std::ostream& out, std::ostream& err) {
  // Each pair holds an index into A's sub-grids and one into B's; the same position in
  // `comparisons` later holds its result, so the two lists must stay in step.
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<std::size_t> removed, added;
  const std::span<const SubGrid> inA = a.set.subGrids(), inB = b.set.subGrids();
  // A plain search from the start: if a name occurs twice in a set, the first one in file order is
  // found.
  auto find = [](std::span<const SubGrid> in,
                 const std::string& name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i].name == name) return i;
    }
    return std::nullopt;
  };
  // Only paired sub-grids are read, so only their rows in A count towards the bar.
  std::int64_t rows = 0;
  for (std::size_t i = 0; i < inA.size(); ++i) {
    if (const std::optional<std::size_t> j = find(inB, inA[i].name)) {
      pairs.emplace_back(i, *j);
      rows += inA[i].rows;
    } else {
      removed.push_back(i);
    }
  }
  for (std::size_t j = 0; j < inB.size(); ++j) {
    if (!find(inA, inB[j].name)) added.push_back(j);
  }

  // One request serves all pairs; the nodes and the accuracies flag are set afresh for each, while
  // the tolerance is common to them all.
  CompareRequest request;
  request.tolerance = tolerance.value;
  request.toleranceInMetres = tolerance.metres;
  ProgressBar bar(rows, ShowsProgress(options.quiet));
  std::vector<GridComparison> comparisons;
  for (const auto& [i, j] : pairs) {
    // Both must be taken before the next lines, which read the lattices and rows through the
    // current index.
    a.Take(i);
    b.Take(j);
    request.nodes = AllNodes(a.lattice());
    std::string why;
    request.accuracies = AccuraciesComparable(a, b, why);
    comparisons.push_back(
        CompareGrids({a.lattice(), a.rows()}, {b.lattice(), b.rows()}, request, &bar));
  }
  bar.Erase();

  std::vector<std::string> changed, unchanged;
  // The names are taken from A; B's are equal, since that is how the pairs were made.
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    (comparisons[p].Differs() ? changed : unchanged).push_back(inA[pairs[p].first].name);
  }
  // An added or removed sub-grid is a difference in itself, so two sets can differ although every
  // pair agrees within the tolerance.
  const bool differ = !changed.empty() || !added.empty() || !removed.empty();
  auto names = [](const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& name : list) text += (text.empty() ? "" : ", ") + QuotedBytes(name);
    return text;
  };

  if (options.json) {
    nlohmann::json j;
    j["comparison"] = "sets";
    j["a"] = SetJson(a);
    j["b"] = SetJson(b);
    ToleranceJson(j, tolerance);
    j["added"] = nlohmann::json::array();
    for (const std::size_t k : added) j["added"].push_back(SubGridJson(inB[k]));
    j["removed"] = nlohmann::json::array();
    for (const std::size_t k : removed) j["removed"].push_back(SubGridJson(inA[k]));
    j["changed"] = nlohmann::json::array();
    for (const std::string& name : changed) j["changed"].push_back(AsUtf8(name));
    j["unchanged"] = nlohmann::json::array();
    for (const std::string& name : unchanged) j["unchanged"].push_back(AsUtf8(name));
    j["pairs"] = nlohmann::json::array();
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      // The loop of comparisons left both inputs at the last pair, so each pair has to be taken
      // again before its lattice and description are written.
      a.Take(pairs[p].first);
      b.Take(pairs[p].second);
      nlohmann::json pair = ComparisonJson(a, b, comparisons[p], tolerance, DiffMode::kGrids);
      pair["name"] = AsUtf8(inA[pairs[p].first].name);
      pair["differs"] = comparisons[p].Differs();
      j["pairs"].push_back(std::move(pair));
    }
    j["differs"] = differ;
    out << j.dump(2) << "\n";
  } else {
    // Prints straight from the set by index, so it neither needs nor changes the sub-grid
    // currently taken.
    auto listed = [&](const char* title, const DiffInput& from,
                      const std::vector<std::size_t>& which) {
      const std::span<const SubGrid> in = from.set.subGrids();
      for (const std::size_t k : which) {
        out << title << QuotedBytes(in[k].name);
        // The parent is shown only where there is one, which tells a nested sub-grid from a
        // top-level one.
        if (!in[k].parent.empty()) out << " (in " << QuotedBytes(in[k].parent) << ")";
        out << ": " << LatticeText(from, in[k]) << "\n";
      }
    };
    out << "A:          " << a.SetText() << "\n"
        << "B:          " << b.SetText() << "\n"
        << "Sub-grids:  " << pairs.size() << " paired by name, " << added.size() << " added, "
        << removed.size() << " removed\n";
    listed("Added:      ", b, added);
    listed("Removed:    ", a, removed);
    out << "Tolerance:  " << ToleranceText(tolerance) << "; " << changed.size() << " of "
        << pairs.size() << " paired sub-grids differ by more"
        << (changed.empty() ? "" : " (" + names(changed) + ")") << "\n";
    for (std::size_t p = 0; p < pairs.size(); ++p) {
      a.Take(pairs[p].first);
      b.Take(pairs[p].second);
      out << "\nSub-grid " << QuotedBytes(inA[pairs[p].first].name) << ":\n";
      WriteText(out, a, b, comparisons[p], tolerance, DiffMode::kGrids);
    }
  }
  // A failed write ends the run here, before the summary can report a result that never reached
  // its reader.
  FlushStandardOutput(out);
  if (!options.quiet) {
    err << a.SetText() << " vs " << b.SetText() << ": " << pairs.size()
        << " sub-grids paired by name, " << added.size() << " added, " << removed.size()
        << " removed; " << (changed.empty() ? std::string("none") : std::to_string(changed.size()))
        << " beyond the tolerance of " << ToleranceText(tolerance) << "\n";
  }
  // The status rests on `differ`, so it covers added and removed sub-grids too, while the
  // tolerance count in the summary covers only the pairs.
  return differ ? kExitDifferent : 0;
}

}  // namespace

// The checks run from cheap to costly: the option texts first, then the opening of the inputs,
// then the window and the overlap, and last the reading of all rows. A refusal thus comes before
// the comparison starts.
int RunDiff(const DiffOptions& options, std::ostream& out, std::ostream& err) {
  // An option not given takes the default tolerance and does not pass through ParseTolerance,
  // which would refuse the empty text.
  const std::optional<DiffTolerance> given =
      options.tolerance.empty() ? DiffTolerance{} : ParseTolerance(options.tolerance);
  if (!given) {
    throw UsageError("--tolerance: " + QuotedBytes(options.tolerance) +
                     " is not a tolerance: a finite number at least 0, of seconds of arc, or "
                     "followed by a unit (0.0003arcsec, 1cm, 5mm, 0.01m)");
  }
  const DiffTolerance tolerance = *given;
  CheckTextInputOptions(options.from, options.text);
  const bool windowed = !options.window.empty();
  // The limits in both precisions: they are compared with A's nodes in A's own.
  const WindowLimits limits32 = windowed ? ParseWindow(options.window) : WindowLimits{};
  // Not const: the longitudes, and for a pair all four limits, are replaced once A is open.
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
  // The same --from and text options apply to both inputs; the letter lets the opening tell A from
  // B.
  a.set = OpenOneOfSeveral(a.lat, a.lon, options.a, options.from, options.text, "A");
  b.set = OpenOneOfSeveral(b.lat, b.lon, options.b, options.from, options.text, "B");
  SayNote(a.set, err);
  SayNote(b.set, err);
  // Depends only on the numbers of sub-grids and on --subgrid, so it can be settled before any
  // sub-grid is taken.
  const DiffMode mode = ModeOf(a, b, options.subGrid);
  if (mode == DiffMode::kSets) {
    // A window or a picture belongs to one grid of A, and here there would be one per pair. If
    // both options are given, the message names --window.
    if (windowed || picture) {
      throw UsageError(std::string(windowed ? "--window" : "--plot") +
                       ": two sets of several sub-grids are compared sub-grid by sub-grid; name "
                       "one with --subgrid");
    }
    return RunSets(a, b, tolerance, options, out, err);
  }
  // A pair, or text, has no sub-grid to name.
  a.Take(SelectSubGrid(a.set, a.Unnamed() ? "" : options.subGrid, "diff"));
  // In applied mode B is used as a whole and no sub-grid of it is taken.
  if (mode == DiffMode::kGrids) {
    b.Take(SelectSubGrid(b.set, b.Unnamed() ? "" : options.subGrid, "diff"));
  }
  // Each unnamed input was selected above without the name. With one such input the name still
  // applies to the other; with two it would have been ignored without a word, so it is refused.
  if (!options.subGrid.empty() && a.Unnamed() && b.Unnamed()) {
    throw UsageError("--subgrid: neither A nor B is a grid file with sub-grids");
  }

  CompareRequest request;
  request.tolerance = tolerance.value;
  request.toleranceInMetres = tolerance.metres;
  // All of A's nodes to begin with; a window narrows the range below.
  request.nodes = AllNodes(a.lattice());
  if (windowed) {
    // Longitudes as A numbers them, across 180 degrees where A runs beyond it (175, -175 on a
    // grid from 165 to 185 is 175 to 185), as the other commands take them.
    if (a.set.IsPair()) limits = {limits32.south, limits32.north, limits32.west, limits32.east};
    const LongitudeLimits placed =
        LongitudesOverGrid(a.lattice().west, East(a.lattice()), {limits.west, limits.east});
    limits.west = placed.west;
    limits.east = placed.east;
    // Only now can the order be judged: 175 to -175 looks reversed, but on a grid from 165 to 185
    // it has become 175 to 185 and passes.
    if (limits.west > limits.east) throw UsageError(kNotInOrder);
    // A's nodes that cover the window, compared with it in A's own precision.
    const SubGrid& la = a.lattice();
    // The last member tells whether A is a pair, so that the nodes are compared with the limits in
    // 32 or 64 bits; a limit typed exactly as a node is printed should hit that node.
    const std::optional<CoveredNodes> rows = CoveringNodes(
        {la.south, la.latSpacing, la.rows, a.set.IsPair()}, limits.south, limits.north);
    const std::optional<CoveredNodes> columns = CoveringNodes(
        {la.west, la.lonSpacing, la.columns, a.set.IsPair()}, limits.west, limits.east);
    // Either direction may lack a node, for instance when the window lies outside A. The message
    // shows the limits as placed on A, beside the edges of A.
    if (!rows || !columns) {
      const SubGrid& g = a.lattice();
      throw UsageError(
          "--window: " + EdgesOn(a, limits.south, limits.north, limits.west, limits.east) +
          " holds no node of A, which covers " + EdgesOn(a, g.south, North(g), g.west, East(g)));
    }
    request.nodes = {rows->first, rows->last, columns->first, columns->last};
  }

  std::int64_t covered = 0;
  if (mode == DiffMode::kApplied) {
    // A node inside both a parent and its child is counted for each, so in this mode the sum can
    // exceed the number of nodes. Only whether it is zero matters.
    for (const SubGrid& gb : b.set.subGrids())
      covered += NodesInsideB(a.lattice(), request.nodes, gb);
  } else {
    covered = NodesInsideB(a.lattice(), request.nodes, b.lattice());
  }
  // Stops before any progress bar or picture is begun, since there would be nothing to compare.
  // The message starts with --window when a window was given and with B otherwise.
  if (covered == 0) {
    const SubGrid& ga = a.lattice();
    const SubGrid& gb = b.lattice();
    const std::string where = mode == DiffMode::kApplied
                                  ? "no sub-grid of B covers any of A's nodes"
                                  : "B, " + EdgesOn(b, gb.south, North(gb), gb.west, East(gb)) +
                                        ", covers none of A's nodes";
    throw UsageError(std::string(windowed ? "--window" : "B") + ": " + where +
                     (windowed ? " in the window" : "") +
                     " (A: " + EdgesOn(a, ga.south, North(ga), ga.west, East(ga)) + ")");
  }

  if (picture) {
    // A pair has two file names to protect and a grid file one. This needs the inputs open, as the
    // names are taken from the opened sets.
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
  // Without --plot the sink stays as it was made and the comparison runs without handing on rows
  // to a picture.
  DifferenceRowSink sink;
  if (picture) {
    const SubGrid& g = a.lattice();
    const NodeRange& n = request.nodes;
    // The picture's colour bars are in seconds of arc: a tolerance in metres is not marked.
    plot.emplace(DifferencePlotRequest{
        a.description, mode == DiffMode::kApplied ? b.SetText() : b.description,
        g.Longitude(n.firstColumn), g.Longitude(n.lastColumn), g.Latitude(n.firstRow),
        g.Latitude(n.lastRow), g.lonSpacing, g.latSpacing, n.Rows(), n.Columns(),
        tolerance.metres ? 0 : tolerance.value, 1400, picture->format, picture->name});
    sink = [&plot, lastRow = n.lastRow](const DifferenceRow& row) {
      // A's rows count northward from the south, and the picture's from the top. With lastRow 20,
      // row 20 becomes 0 and row 10 becomes 10, which puts north at the top.
      plot->AddRow(lastRow - row.row, row.lat, row.lon);
    };
  }
  std::string notCompared;
  // In applied mode the accuracies flag keeps its default. `notCompared` stays empty unless the
  // units conflict, and is then added to the summary.
  if (mode != DiffMode::kApplied) request.accuracies = AccuraciesComparable(a, b, notCompared);
  std::optional<PointShifts> applied;
  // The whole of B is read before A's rows go by.
  if (mode == DiffMode::kApplied) applied.emplace(*b.set.grids);
  // Both branches give the same GridComparison, so everything after this treats the modes alike
  // except for the wording of B. The sink receives A's rows during this call, and the picture is
  // complete only after it.
  const GridComparison comparison =
      mode == DiffMode::kApplied
          ? CompareWithSet({a.lattice(), a.rows()}, *applied, b.SubGrids(), request, &bar, sink)
          : CompareGrids({a.lattice(), a.rows()}, {b.lattice(), b.rows()}, request, &bar, sink);
  // Written after the comparison, which supplies its rows, and closed before any result is
  // printed.
  if (plot) {
    Channel channel;
    plot->Write(channel);
    channel.Close();
  }
  bar.Erase();
  if (options.json) {
    out << ComparisonJson(a, b, comparison, tolerance, mode).dump(2) << "\n";
  } else {
    WriteText(out, a, b, comparison, tolerance, mode);
  }
  // As in RunSets, the results must be out before the summary, so that a failed write is not
  // followed by a line that reads like success.
  FlushStandardOutput(out);
  if (!options.quiet) {
    err << a.description << " vs " << (mode == DiffMode::kApplied ? b.SetText() : b.description)
        << ": " << comparison.compared << " nodes compared, " << comparison.outside
        << " outside B; "
        << (comparison.beyond == 0 ? std::string("none") : std::to_string(comparison.beyond))
        << " beyond the tolerance of " << ToleranceText(tolerance);
    // Accuracies are mentioned only when some lie beyond the tolerance; the count before this one
    // is of the shifts.
    if (comparison.accuracyBeyond > 0) {
      err << "; accuracies of " << Nodes(comparison.accuracyBeyond) << " beyond it";
    }
    if (!notCompared.empty()) err << "; " << notCompared;
    if (picture) err << "; picture " << picture->name;
    err << "\n";
  }
  // The comparison itself decides the status, so the text, the JSON and a --quiet run all return
  // the same value.
  return comparison.Differs() ? kExitDifferent : 0;
}

}  // namespace kestov::cli
