/*
 * Draws a set of sub-grids as one picture of two panels, in seconds of arc or metres. The content
 * (title, caption, extent, outlines) comes first and is laid out once to learn the size of the
 * cell raster. The rows are then sampled into that raster, and their ranges go back into the
 * content for the second layout, the one drawn. Pixels that no part covers are found before
 * sampling, and that finding has to outlast the replacing of the ranges.
 */
#include "picture/PlotSet.hpp"

#include <algorithm>

#include "geodesy/ShiftToMetres.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

constexpr std::size_t kNamedInCaption = 12;

// The raster of the cells of a layout over the content's extent.
RasterExtent RasterOf(const PlotContent& content, const PlotLayout& layout) {
  // The first panel's size stands for both, since one raster and one map of pixel owners serve the
  // two panels.
  return {content.west,  content.east,           content.south,
          content.north, layout.panels[0].width, layout.panels[0].height};
}

}  // namespace

std::vector<SubGridOutline> OutlinesOf(std::span<const SubGrid> subGrids,
                                       std::span<const SubGridPart> parts) {
  std::vector<SubGridOutline> outlines;
  outlines.reserve(parts.size());
  for (const SubGridPart& part : parts) {
    const SubGrid& g = subGrids[part.index];
    // The sides are those of the nodes taken, so a part cut by a window is outlined at the cut.
    const CellSides c = CellSidesOf(g, part.nodes);
    // Names need not be UTF-8; the picture's texts must be.
    outlines.push_back(
        {g.name.empty() ? "(no name)" : AsUtf8(g.name), c.west, c.east, c.south, c.north});
  }
  return outlines;
}

PlotContent SetPlotContent(const SetPlotRequest& r) {
  const std::span<const SubGrid> grids = r.set.subGrids();
  PlotContent content;
  content.identifications = {std::string(r.title)};
  content.unit = r.units == ShiftUnits::kMetres ? "metres" : "seconds of arc";
  content.outlines = OutlinesOf(grids, r.parts);
  std::string parts;
  for (std::size_t p = 0; p < r.parts.size(); ++p) {
    const SubGrid& g = grids[r.parts[p].index];
    const RowWindow& n = r.parts[p].nodes;
    // Outlines keep the order of the parts, so index p fits both, and the name is already UTF-8 or
    // "(no name)".
    const std::string& name = content.outlines[p].name;
    // A set of many sub-grids names the first of them in the caption, all of them on the cells.
    if (p == kNamedInCaption) parts += ", and " + std::to_string(r.parts.size() - p) + " more";
    // With 15 parts, p = 12 adds ", and 3 more" and p = 13 and 14 add nothing.
    if (p >= kNamedInCaption) continue;
    parts += (p == 0 ? "" : ", ") + name +
             (g.parent.empty() ? std::string() : " in " + AsUtf8(g.parent)) + " (" +
             std::to_string(n.lastColumn - n.firstColumn + 1) + " x " +
             std::to_string(n.lastRow - n.firstRow + 1) + ")";
  }
  const CellSides all = CellSidesOf(grids, r.parts);
  content.west = all.west;
  content.east = all.east;
  content.south = all.south;
  content.north = all.north;
  content.caption = "Nodes " + std::string(r.edges) + ", " + std::to_string(r.parts.size()) +
                    (r.parts.size() == 1 ? " sub-grid: " : " sub-grids: ") + parts +
                    "; shifts in " + content.unit + "; cells to scale in degrees";
  // Where no sub-grid covers some of the extent, its grey is said in the legend.
  const PlotLayout sizes = ComputePlotLayout(content, r.width);
  const std::vector<std::int32_t> owners = PixelOwners(grids, r.parts, RasterOf(content, sizes));
  if (std::find(owners.begin(), owners.end(), -1) != owners.end()) {
    content.legend = "no sub-grid / NaN";
    for (PanelRange& range : content.panels) range.anyNotANumber = true;
  }
  return content;
}

PlotLayout PlotSubGridSet(Channels& channels, const SetPlotRequest& request,
                          RowProgress* progress) {
  PlotContent content = SetPlotContent(request);
  // Read now because the sampled ranges overwrite this flag below; it was set on both panels
  // alike, so the first answers for both.
  const bool uncovered = content.panels[0].anyNotANumber;
  // The cells' size does not depend on the values, which are known only after the rows.
  const PlotLayout sizes = ComputePlotLayout(content, request.width);
  PanelPixels panels[2];
  PartRowTransform toMetres;
  if (request.units == ShiftUnits::kMetres) {
    toMetres = [](std::size_t, const SubGrid& grid, std::int64_t row, std::span<float> lat,
                  std::span<float> lon) {
      // Rows arrive counted from 1 and latitudes are indexed from 0. The factors depend on
      // latitude alone, so one set serves the whole row.
      const MetresFactors factors = RowFactors(grid.Latitude(row - 1));
      for (std::size_t k = 0; k < lat.size(); ++k) {
        // Both shifts are converted before either is overwritten, as the row is changed in place.
        const ShiftMetres metres = ShiftToMetres(factors, lat[k], lon[k]);
        lat[k] = metres.north;
        lon[k] = metres.alongParallel;
      }
    };
  }
  const RasterExtent raster = RasterOf(content, sizes);
  SampleSubGrids(request.set, request.parts, raster,
                 PixelOwners(request.set.subGrids(), request.parts, raster), toMetres, panels,
                 progress);
  for (int panel = 0; panel < 2; ++panel) {
    content.panels[panel] = panels[panel].range;
    // Without the earlier flag, a set with gaps but no NaN nodes would lose the legend for its
    // grey.
    content.panels[panel].anyNotANumber = content.panels[panel].anyNotANumber || uncovered;
  }
  const PlotLayout layout = ComputePlotLayout(content, request.width);
  DrawPlot(channels[channels.units().outLat], layout, panels, {}, request.format, request.name);
  return layout;
}

}  // namespace kestov
