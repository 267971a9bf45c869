#include "cli/VectorsCommand.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/CommandOutput.hpp"
#include "cli/ProgressBar.hpp"
#include "picture/PlotSet.hpp"
#include "picture/PlotVectors.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov::cli {
namespace {

// The nodes a picture takes, as "columns x rows".
std::string ColumnsByRows(const RowWindow& w) {
  return std::to_string(w.lastColumn - w.firstColumn + 1) + " x " +
         std::to_string(w.lastRow - w.firstRow + 1);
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
  // The whole set as plot draws it without --vectors: every sub-grid the window reaches, in set
  // order; else the one sub-grid chosen.
  std::vector<SubGridPart> parts;
  std::string edges, note;
  std::optional<CommandWindow> chosen;
  if (PlotsWholeSet(set, common.subgrid)) {
    SetWindow taken = SetWindowFor(set.subGrids(), common.window);
    parts = std::move(taken.parts);
    edges = std::move(taken.edges);
    note = std::move(taken.note);
  } else {
    const std::size_t index = SelectSubGrid(set, common.subgrid, "plot");
    const SubGrid& lattice = set.subGrids()[index];
    // The covering nodes are found on the 64-bit lattice (a pair's nodes as 32-bit reals).
    const GridGeometry noGeometry{};
    chosen = CommandWindowFor(
        {lattice, set.IsPair() ? set.named.pair.geometry : noGeometry, set.IsPair()},
        WindowUse::kPicture, nullptr, common.window);
    const ExtractionWindow& e = chosen->window;
    parts = {{index, {e.firstRow, e.lastRow, e.firstColumn, e.lastColumn, lattice.columns}}};
    edges = chosen->edges;
    note = chosen->note;
  }
  std::int64_t nodeCount = 0;
  std::int64_t rowCount = 0;
  for (const SubGridPart& part : parts) {
    const RowWindow& w = part.nodes;
    rowCount += w.lastRow - w.firstRow + 1;
    nodeCount += (w.lastRow - w.firstRow + 1) * (w.lastColumn - w.firstColumn + 1);
  }

  const bool one = parts.size() == 1;
  const std::string counts =
      one ? ColumnsByRows(parts[0].nodes) + " nodes"
          : std::to_string(parts.size()) + " sub-grids, " + std::to_string(nodeCount) + " nodes";
  // Titled as the picture of both shifts is: one sub-grid as PairView names it, a set whole.
  const std::vector<std::string> identifications =
      chosen ? PlotContentOf(PairView(set, parts[0].index), chosen->window, ShiftUnits::kMetres)
                   .identifications
             : std::vector<std::string>{WholeSetTitle(set)};
  std::string input;
  std::string inLat = set.name, inLon;
  if (set.IsPair()) {
    inLat = set.named.pair.latName;
    inLon = set.named.pair.lonName;
    input = InputText(set, 0);
  } else {
    input = one ? InputText(set, parts[0].index) : set.name + " (" + FormText(set) + ")";
  }
  const std::string caption =
      "Nodes " + edges + " (" +
      (one ? ColumnsByRows(parts[0].nodes) : counts + ", each sub-grid over its parent") +
      "); the shift's magnitude in metres on GRS 80 as colour, its direction on the ground as "
      "arrows; cells to scale in degrees";
  // The picture covers the cells of the sub-grids taken; a child lies in its parent.
  const CellSides cells = CellSidesOf(set.subGrids(), parts);
  PlotContent content =
      VectorPlotContent(title ? std::vector<std::string>{*title} : identifications, caption,
                        cells.west, cells.east, cells.south, cells.north);
  // A set's sub-grids outlined and named over the cells, as in its picture of both shifts.
  if (!one) content.outlines = OutlinesOf(set.subGrids(), parts);

  RefusePictureName("-o", picture.name, inLat, inLon);
  RequirePictureWidth(width, SmallestVectorWidth(content, PlotTextMeasure()));
  ProgressBar bar(rowCount, ShowsProgress(common.quiet));
  PlotVectors(channels, {*set.grids, parts, content, width, picture.format, picture.name}, &bar);
  bar.Erase();
  CloseAll(channels);
  if (!common.quiet) {
    err << input << " -> " << picture.name << " ("
        << (picture.format == PlotFormat::kSvg ? "SVG" : "PNG")
        << " picture of the shift vectors, metres), window " << edges << ", " << counts << note
        << "\n";
  }
}

}  // namespace kestov::cli
