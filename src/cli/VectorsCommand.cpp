#include "cli/VectorsCommand.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "cli/CommandOutput.hpp"
#include "cli/ProgressBar.hpp"
#include "picture/PlotVectors.hpp"
#include "textrec/Utf8Text.hpp"
#include "window/DegreesText.hpp"

namespace kestov::cli {
namespace {

// A sub-grid's window as the picture takes it.
struct TakenGrid {
  VectorGrid grid;
  CommandWindow taken;
};

// Every chosen sub-grid that shares a node with the window, in the set's order.
std::vector<TakenGrid> TakenGrids(const Common& common, const GridSet& set) {
  std::vector<TakenGrid> taken;
  std::optional<UsageError> refusal;
  const GridGeometry noGeometry{};
  for (const std::size_t index : SelectSubGrids(set, common.subgrid, "plot", true)) {
    const SubGrid& lattice = set.subGrids()[index];
    // The covering nodes are found on the 64-bit lattice (a pair's nodes as 32-bit reals).
    const GridGeometry& geometry = set.IsPair() ? set.named.pair.geometry : noGeometry;
    try {
      const CommandWindow w = CommandWindowFor({lattice, geometry, set.IsPair()},
                                               WindowUse::kPicture, nullptr, common.window);
      const ExtractionWindow& e = w.window;
      taken.push_back(
          {{index, lattice, {e.firstRow, e.lastRow, e.firstColumn, e.lastColumn, lattice.columns}},
           w});
    } catch (const UsageError& error) {
      if (!refusal) refusal = error;
    }
  }
  if (taken.empty()) throw *refusal;
  return taken;
}

struct Extent {
  double west = std::numeric_limits<double>::infinity();
  double east = -std::numeric_limits<double>::infinity();
  double south = std::numeric_limits<double>::infinity();
  double north = -std::numeric_limits<double>::infinity();
};

// The outer nodes of a sub-grid's window, or (`cells`) the outer sides of its cells.
Extent ExtentOf(const VectorGrid& g, bool cells) {
  const SubGrid& l = g.lattice;
  const double halfX = cells ? l.lonSpacing / 2 : 0;
  const double halfY = cells ? l.latSpacing / 2 : 0;
  return {l.Longitude(g.window.firstColumn - 1) - halfX,
          l.Longitude(g.window.lastColumn - 1) + halfX, l.Latitude(g.window.firstRow - 1) - halfY,
          l.Latitude(g.window.lastRow - 1) + halfY};
}

void Widen(Extent& e, const Extent& by) {
  e.west = std::min(e.west, by.west);
  e.east = std::max(e.east, by.east);
  e.south = std::min(e.south, by.south);
  e.north = std::max(e.north, by.north);
}

}  // namespace

void CheckVectorsOptions(const std::string& units) {
  if (units == "seconds") {
    throw UsageError("--units: the picture of --vectors is in metres; give --units metres or none");
  }
}

void PlotVectorsOf(const Common& common, const GridSet& set, Channels& channels,
                   const PictureName& picture, int width, const std::optional<std::string>& title,
                   std::ostream& err) {
  const std::vector<TakenGrid> taken = TakenGrids(common, set);
  const std::vector<std::optional<std::size_t>> parents = ParentsOf(set.subGrids());
  // The picture covers the cells of the sub-grids taken whose parents are not: a child lies in
  // its parent, and is drawn over it.
  Extent cells, nodes;
  std::int64_t nodeCount = 0;
  std::int64_t rowCount = 0;
  std::vector<VectorGrid> grids;
  for (const TakenGrid& t : taken) {
    const std::optional<std::size_t> parent = parents[t.grid.index];
    const bool top = !parent || std::none_of(taken.begin(), taken.end(), [&](const TakenGrid& o) {
      return o.grid.index == *parent;
    });
    if (top) Widen(cells, ExtentOf(t.grid, true));
    Widen(nodes, ExtentOf(t.grid, false));
    const RowWindow& w = t.grid.window;
    rowCount += w.lastRow - w.firstRow + 1;
    nodeCount += (w.lastRow - w.firstRow + 1) * (w.lastColumn - w.firstColumn + 1);
    grids.push_back(t.grid);
  }

  const bool one = taken.size() == 1;
  const CommandWindow& first = taken.front().taken;
  std::vector<std::string> identifications;
  std::string edges =
      one ? first.edges : NodeEdgesText(nodes.south, nodes.north, nodes.west, nodes.east);
  std::string counts =
      one ? NodesText(first.window)
          : std::to_string(taken.size()) + " sub-grids, " + std::to_string(nodeCount) + " nodes";
  std::string input;
  std::string inLat = set.name, inLon;
  if (set.IsPair()) {
    const InputPair& pair = set.named.pair;
    identifications = PlotContentOf(pair, first.window, ShiftUnits::kMetres).identifications;
    inLat = pair.latName;
    inLon = pair.lonName;
    input = InputText(set, 0);
  } else {
    const std::string subGrid = one && set.subGrids().size() > 1
                                    ? " sub-grid '" + set.subGrids()[grids[0].index].name + "'"
                                    : std::string();
    identifications = {AsUtf8(std::filesystem::path(set.name).filename().string()) + " (" +
                       FormText(set) + ")" + subGrid};
    input = one ? InputText(set, grids[0].index) : set.name + " (" + FormText(set) + ")";
  }
  const std::string caption =
      "Nodes " + edges + " (" +
      (one ? std::to_string(first.window.lastColumn - first.window.firstColumn + 1) + " x " +
                 std::to_string(first.window.lastRow - first.window.firstRow + 1)
           : counts + ", each sub-grid over its parent") +
      "); the shift's magnitude in metres on GRS 80 as colour, its direction on the ground as "
      "arrows; cells to scale in degrees";
  if (title) identifications = {*title};
  const PlotContent content = VectorPlotContent(std::move(identifications), caption, cells.west,
                                                cells.east, cells.south, cells.north);

  RefusePictureName("-o", picture.name, inLat, inLon);
  RequirePictureWidth(width, SmallestVectorWidth(content, PlotTextMeasure()));
  ProgressBar bar(rowCount, ShowsProgress(common.quiet));
  PlotVectors(channels, {*set.grids, grids, content, width, picture.format, picture.name}, &bar);
  bar.Erase();
  CloseAll(channels);
  if (!common.quiet) {
    err << input << " -> " << picture.name << " ("
        << (picture.format == PlotFormat::kSvg ? "SVG" : "PNG")
        << " picture of the shift vectors, metres), window " << edges << ", " << counts
        << first.note << "\n";
  }
}

}  // namespace kestov::cli
