// The picture of the horizontal shift as a move on the ground: one panel whose cells are coloured
// by the shift's magnitude in metres on GRS 80 (viridis, one colour bar), with arrows of its
// direction (east and north on the ground) thinned to one per few tens of pixels, and a scale
// arrow of a round length in metres in the legend. A set of several sub-grids is drawn whole:
// each pixel takes its colour from the sub-grid that SubGridRaster.hpp gives it (a child over
// its parent), and an arrow stands on a node of a sub-grid only where that sub-grid shows
// (the arrows on the nodes of each sub-grid, thinned to about one per few tens of pixels). Laid
// out from the layout of PlotLayout.hpp (title, axes, colour bar); the rows of each sub-grid are
// read once and the memory is that of the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gridfiles/GridInput.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "picture/PlotLayout.hpp"
#include "picture/PlotPair.hpp"
#include "picture/SubGridRaster.hpp"

namespace kestov {

// A line from its tail to its head, pixels of the picture.
struct ArrowLine {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The content of a vectors picture: one panel, its unit metres, titled for the shift on the
// ground. `west` .. `north` are the outer sides of the picture's cells (degrees, east-positive).
PlotContent VectorPlotContent(std::vector<std::string> identifications, std::string caption,
                              double west, double east, double south, double north);

// Where the picture of a vectors plot stands: the plot's own layout (one panel), the spacing of
// the arrows' places and the length of the largest arrow, the scale arrow of the legend and its
// label (a text of role kLegend in plot.texts).
struct VectorLayout {
  PlotLayout plot;
  double spacing = 0;  // pixels between the places of two arrows
  double longest = 0;  // pixels: the length the largest arrow is drawn at
  ArrowLine scale;     // the legend's arrow, tail to head (zero length: no arrow drawn)
  std::vector<ArrowLine> arrows;
  bool holds = false;  // the plot's layout holds and the legend fits inside the picture
};

// The layout of a vectors picture `width` pixels wide, without its arrows; `scaleText` is the
// legend's label ("50 m") and `scaleLength` the length of its arrow (pixels, at most `longest`).
VectorLayout ComputeVectorLayout(const PlotContent& content, int width, const MeasureText& measure,
                                 std::string_view scaleText, double scaleLength);

// The smallest width up to kLargestPlotWidth at which the layout holds with a long scale label;
// kLargestPlotWidth + 1 when there is none.
int SmallestVectorWidth(const PlotContent& content, const MeasureText& measure);

// The round length of the scale arrow for arrows whose largest is `largest` metres: the largest
// of 1, 2 or 5 times a power of ten not above it; its text ("0.5 m") and value. Empty text and 0
// when `largest` is not a positive finite number.
struct ScaleLength {
  double metres = 0;
  std::string text;
};
ScaleLength ScaleLengthFor(double largest);

// Every how many nodes of a grid an arrow stands, for nodes `nodePixels` apart and arrows about
// `spacing` pixels apart: at least 1, and the arrows at least three quarters of the spacing apart.
std::int64_t ArrowStride(double nodePixels, double spacing);

// The arrow of a shift of `east` and `north` metres centred on (x, y), pixels of the picture
// (y down), `pixelsPerMetre` long per metre: the head east of the tail for an eastward shift,
// above it for a northward one.
ArrowLine ArrowOf(double x, double y, double east, double north, double pixelsPerMetre);

// An arrow's node and the shift on the ground there.
struct NodeArrow {
  std::size_t part = 0;              // into the parts sampled
  std::int64_t row = 0, column = 0;  // 0-based in the sub-grid's lattice
  double x = 0, y = 0;               // the node's place, pixels from the panel's top-left corner
  double east = 0, north = 0;        // metres on the ground; NaN until the row is read
};

// The nodes that carry arrows on a panel of `extent` (its pixels those of the panel), about
// `spacing` pixels apart: each part's own nodes, every so many of them (every node of a part
// coarser than that), the pattern centred between the nodes whose arrows stay inside the panel;
// a node gives an arrow only where its part owns its pixel (`owners`, from PixelOwners). By
// part, then row.
std::vector<NodeArrow> ArrowNodes(std::span<const SubGrid> subGrids,
                                  std::span<const SubGridPart> parts, const RasterExtent& extent,
                                  std::span<const std::int32_t> owners, double spacing);

// What a vectors picture is drawn from, each part's rows read once: the magnitudes in metres
// (panels[0], of the extent's pixels; panels[1] unused) and the arrows with their shifts.
struct VectorSamples {
  PanelPixels panels[2];
  std::vector<NodeArrow> arrows;
};
VectorSamples SampleVectors(GridInput& set, std::span<const SubGridPart> parts,
                            const RasterExtent& extent, double spacing, RowProgress* progress);

// What a vectors picture is drawn from.
struct VectorRequest {
  GridInput& input;
  std::span<const SubGridPart> parts;  // in set order, at least one
  PlotContent content;                 // from VectorPlotContent
  int width = 1400;
  PlotFormat format = PlotFormat::kPng;
  std::string_view name;
};

// The arrows of the sampled nodes placed on the layout, the largest `longest` pixels long;
// returns the metres of the largest (0 when none is finite).
double PlaceArrows(VectorLayout& layout, const std::vector<NodeArrow>& arrows);

// Reads the rows of each grid once and writes the picture on outLat; it takes its name when the
// channel is closed. A failed write ends the run. Returns the layout drawn.
VectorLayout PlotVectors(Channels& channels, const VectorRequest& request, RowProgress* progress);

// Draws the picture of this layout and these magnitudes (panels[0]) with its arrows and scale,
// and writes it on `output` as DrawPlot does.
void DrawVectorPlot(Channel& output, const VectorLayout& layout, const PanelPixels (&panels)[2],
                    PlotFormat format, std::string_view name);

// The measures of texts in the picture's font (by Cairo, in the module).
MeasureText PlotTextMeasure();

}  // namespace kestov
