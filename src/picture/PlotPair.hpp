// A picture of a window of a grid pair: the latitude and the longitude shifts side by side, the
// nodes as cells coloured by value (viridis), each panel with its colour bar, axes in degrees
// with hemisphere letters, and a title; the two panels stacked for a wide window. Drawn with
// Cairo from the layout of PlotLayout.hpp, written as PNG or SVG.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "input/InputPair.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
#include "picture/PlotLayout.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

enum class PlotFormat { kPng, kSvg };

// SVG when the name ends in ".svg" (any case), PNG otherwise.
PlotFormat PlotFormatOf(std::string_view name);

using Rgb = std::array<std::uint8_t, 3>;

// The viridis colour map, 256 entries from low to high.
const std::array<Rgb, 256>& Viridis();
// The grey of NaN and infinite nodes.
inline constexpr Rgb kNotANumberGrey = {150, 150, 150};

// The colour of a value on a colour bar from `minimum` to `maximum`: the nearest of the 256
// entries; a constant field (minimum == maximum) takes the middle entry; NaN and infinities the
// grey.
Rgb ColourOf(float value, float minimum, float maximum);

// What the picture of a window shows besides its cells: the identifications of the pair (both
// when the files' differ), the caption, the unit and the outer sides of the window's cells.
// The panels' values are left unknown.
// `edges` are the window's nodes as the title prints them (empty: from the pair's 32-bit
// geometry; a grid file's 64-bit nodes print in their own shortest form). A `title` that is not
// empty stands in place of the identifications.
PlotContent PlotContentOf(const InputPair& pair, const ExtractionWindow& window, ShiftUnits units,
                          std::string_view edges = {}, std::string_view title = {});

// The layout and the smallest width of PlotLayout.hpp, with the texts measured in the
// picture's font.
PlotLayout ComputePlotLayout(const PlotContent& content, int width);
int SmallestPlotWidth(const PlotContent& content);

struct PlotRequest {
  const InputPair& pair;
  const ExtractionWindow& window;
  ShiftUnits units = ShiftUnits::kArcSeconds;
  int width = 1400;
  PlotFormat format = PlotFormat::kPng;
  std::string_view name;   // the picture's file
  std::string_view edges;  // the window's nodes as the title prints them; empty: the pair's own
  std::string_view title;  // printable UTF-8 in place of the identifications; empty: those
};

// One panel's values, one per pixel of its cell raster (rows from the north), with the finite
// extremes of the nodes.
struct PanelPixels {
  std::vector<float> values;
  PanelRange range{false, std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity(), false};
};

// The rows of a window turned into the two panels' pixels as they stream past: each pixel
// takes its nearest node. The memory is that of the picture.
class PlotSampler {
 public:
  // Cell rasters of panelWidth x panelHeight pixels for a window of rows x columns nodes.
  PlotSampler(int panelWidth, int panelHeight, std::int64_t rows, std::int64_t columns);
  // The window's row `fromTop` (0 the northernmost), both components, `columns` values each.
  void AddRow(std::int64_t fromTop, std::span<const float> lat, std::span<const float> lon);
  // After the last row: the ranges completed (anyNumber set).
  void Finish();
  PanelPixels panels[2];

 private:
  int width_;
  std::vector<std::int64_t> columnOf_;
  std::vector<int> firstPixelRow_;
};

// How the cells and colour bars are coloured: viridis from the minimum to the maximum, or a
// diverging scheme centred on zero (blue below, white at zero, red above) over a range the caller
// makes symmetric, with marks across the bars at -marks and +marks when marks > 0.
struct PlotColouring {
  bool diverging = false;
  double marks = 0;
};

// The diverging colour of a value on a bar from -extent to +extent; NaN and infinities grey.
Rgb DivergingColourOf(float value, float extent);

// Draws the picture of this layout and these panels and writes it on `output` (as PNG or SVG);
// it takes its name when the channel is closed. A failed drawing or write ends the run.
void DrawPlot(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
              const PlotColouring& colouring, PlotFormat format, std::string_view name);

// Draws the picture of this layout and these panels as DrawPlot does, on an image surface in
// memory that is then dropped: for drawing without a file (the fuzz target). False when Cairo
// could not make the surface or draw on it.
bool DrawPlotInMemory(const PlotLayout& layout, const PanelPixels (&panels)[2],
                      const PlotColouring& colouring);

// Reads the window's rows once (each pixel takes its nearest node; the rows are streamed, the
// memory is that of the picture) and writes the picture on outLat; it takes its name when the
// channel is closed. A failed write ends the run. Returns the layout drawn.
PlotLayout PlotPair(Channels& channels, const PlotRequest& request, RowProgress* progress);

}  // namespace kestov
