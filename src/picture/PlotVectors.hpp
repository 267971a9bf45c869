// The picture of the horizontal shift as a move on the ground: one panel whose cells are coloured
// by the shift's magnitude in metres on GRS 80 (viridis, one colour bar), with arrows of its
// direction (east and north on the ground) thinned to one per few tens of pixels, and a scale
// arrow of a round length in metres in the legend. A set of several sub-grids is drawn whole:
// the finest sub-grid that covers a pixel gives its colour, and the finest that covers an
// arrow's node gives it (the arrows stand on the nodes of each sub-grid, thinned to about one
// per few tens of pixels). Laid out from the layout of
// PlotLayout.hpp (title, axes, colour bar); the rows of each sub-grid are read once and the
// memory is that of the picture.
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

namespace kestov {

// A line from its tail to its head, pixels of the picture.
struct ArrowLine {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One sub-grid as the picture takes it: its lattice and the rows and columns of its window.
struct VectorGrid {
  std::size_t index = 0;  // in the set (GridInput::Rows)
  SubGrid lattice;
  RowWindow window;  // 1-based rows and columns of the lattice; columns = its whole width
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
  std::size_t grid = 0;              // into the grids of the sampler
  std::int64_t row = 0, column = 0;  // 0-based in the grid's lattice
  double x = 0, y = 0;               // the node's place, pixels from the panel's top-left corner
  double east = 0, north = 0;        // metres on the ground; NaN until the row is read
};

// The rows of the sub-grids turned into the picture's pixels and arrows as they stream past.
class VectorSampler {
 public:
  // A panel of panelWidth x panelHeight pixels showing the cells from `west` to `east` and
  // `south` to `north` (degrees, east-positive), arrows about `spacing` pixels apart.
  VectorSampler(std::span<const VectorGrid> grids, double west, double east, double south,
                double north, int panelWidth, int panelHeight, double spacing);
  // Before the rows of grid `k` (in the order given), which then come south to north.
  void Begin(std::size_t k);
  // Row `row` (1-based, of grid k's lattice), the window's columns: the latitude shift (north-
  // positive) and the longitude shift (WEST-positive), seconds of arc.
  void AddRow(std::int64_t row, std::span<const float> lat, std::span<const float> lon);
  // After the last row: the range completed (anyNumber set).
  void Finish();

  PanelPixels panels[2];  // the first the magnitudes, metres; the second unused
  std::vector<NodeArrow> arrows;

 private:
  struct Cover {
    std::vector<std::int64_t> columnOf;  // for each pixel column, the node column or -1
    std::vector<std::int64_t> rowOf;     // for each pixel row, the node row or -1
  };
  Cover CoverOf(const VectorGrid& grid) const;

  std::span<const VectorGrid> grids_;
  double west_, east_, south_, north_;
  int width_, height_;
  std::vector<std::size_t> rank_;     // of each grid: 0 the finest
  std::vector<std::uint32_t> owner_;  // of each pixel: the rank of the grid that gave it
  std::size_t current_ = 0;
  Cover cover_;
  int nextPixelRow_ = 0;            // the southernmost pixel row not yet given
  std::vector<std::size_t> order_;  // the arrows of grid `current_` by row
  std::size_t nextArrow_ = 0;
  std::vector<float> magnitudes_;  // of the row being added
};

// What a vectors picture is drawn from.
struct VectorRequest {
  GridInput& input;
  std::span<const VectorGrid> grids;
  PlotContent content;  // from VectorPlotContent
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
