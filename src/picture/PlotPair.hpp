// A picture of a window of a grid pair: the latitude and the longitude shifts side by side, the
// nodes as cells coloured by value (viridis), each panel with its colour bar, axes in degrees
// with hemisphere letters, and a title; the two panels stacked for a wide window. Drawn with
// Cairo from the layout of PlotLayout.hpp, written as PNG or SVG.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
PlotContent PlotContentOf(const InputPair& pair, const ExtractionWindow& window, ShiftUnits units);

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
  std::string_view name;  // the picture's file
};

// Reads the window's rows once (each pixel takes its nearest node; the rows are streamed, the
// memory is that of the picture) and writes the picture on outLat; it takes its name when the
// channel is closed. A failed write ends the run. Returns the layout drawn.
PlotLayout PlotPair(Channels& channels, const PlotRequest& request, RowProgress* progress);

}  // namespace kestov
