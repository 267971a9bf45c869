// The drawing of a picture with more on its panels than their cells, for the drawings in the
// module that build on the pictures of PlotPair.hpp (Cairo's types, so only they include it).
#pragma once

#include <cairo.h>

#include <functional>
#include <string_view>

#include "io/Channels.hpp"
#include "picture/PlotPair.hpp"

namespace kestov {

// What is drawn over the finished picture; false when it could not be drawn.
using DrawOver = std::function<bool(cairo_t* cr)>;

// DrawPlot, with `over` (when set) drawn last, over everything else.
void WritePlot(Channel& output, const PlotLayout& layout, const PanelPixels (&panels)[2],
               const PlotColouring& colouring, PlotFormat format, std::string_view name,
               const DrawOver& over);

}  // namespace kestov
