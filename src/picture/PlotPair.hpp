// A picture of a window of a grid pair: the latitude and the longitude shifts side by side, the
// nodes as cells coloured by value (viridis), each panel with its colour bar, axes in degrees
// with hemisphere letters, and a title. Drawn with Cairo, written as PNG or SVG.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "input/InputPair.hpp"
#include "io/Channels.hpp"
#include "io/Progress.hpp"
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

// Where things are in the picture, in pixels from its top-left corner. Both panels keep the
// grid's aspect in degrees: one degree of longitude is as wide as one degree of latitude is
// tall (no cos(latitude) correction). Each node is a cell of one spacing centred on it.
struct PlotLayout {
  int width = 0;  // of the picture
  int height = 0;
  double panelLeft[2] = {};  // latitude panel, longitude panel
  double panelTop = 0;
  int panelWidth = 0;  // the cell raster of a panel, pixels
  int panelHeight = 0;
  double pixelsPerDegree = 0;
  double westEdge = 0;   // degrees, east-positive: the west side of the westernmost cells
  double northEdge = 0;  // the north side of the northernmost cells
};
PlotLayout ComputePlotLayout(const GridGeometry& geometry, const ExtractionWindow& window,
                             int width);

struct PlotRequest {
  const InputPair& pair;
  const ExtractionWindow& window;
  ShiftUnits units = ShiftUnits::kArcSeconds;
  int width = 1400;
  PlotFormat format = PlotFormat::kPng;
  std::string_view name;  // the picture's file
};

// Reads the window's rows once (each pixel takes its nearest node; the rows are streamed, the
// memory is that of the picture) and writes the picture on outLat; it takes its name when the
// channel is closed. A failed write ends the run.
void PlotPair(Channels& channels, const PlotRequest& request, RowProgress* progress);

}  // namespace kestov
