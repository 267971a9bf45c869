// A picture of a whole set of sub-grids: one picture over the parts taken (SubGridRaster.hpp),
// each child drawn over its parent, every sub-grid outlined and named, the colour bars over
// the nodes of them all; laid out and drawn as a picture of one grid is.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gridfiles/GridInput.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "picture/PlotPair.hpp"
#include "picture/SubGridRaster.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

struct SetPlotRequest {
  GridInput& set;
  std::span<const SubGridPart> parts;  // in set order, at least one
  std::string_view title;              // the picture's title
  std::string_view edges;              // the outermost nodes taken, as the caption prints them
  ShiftUnits units = ShiftUnits::kArcSeconds;
  int width = 1400;
  PlotFormat format = PlotFormat::kPng;
  std::string_view name;  // the picture's file
};

// What the picture shows besides its cells: the title, a caption naming the sub-grids (and the
// parent of each child), the extent of the parts' cells and their outlines. Where the parts'
// cells leave some of that extent uncovered at `width`, the legend's grey says so.
PlotContent SetPlotContent(const SetPlotRequest& request);

// The outlines of the parts' cells, in the parts' order, each named by its sub-grid.
std::vector<SubGridOutline> OutlinesOf(std::span<const SubGrid> subGrids,
                                       std::span<const SubGridPart> parts);

// Reads each part's rows once and writes the picture on outLat; it takes its name when the
// channel is closed. A failed write ends the run. Returns the layout drawn.
PlotLayout PlotSubGridSet(Channels& channels, const SetPlotRequest& request, RowProgress* progress);

}  // namespace kestov
