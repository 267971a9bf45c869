// The window dialogue: for kind I the whole grid, silently; otherwise explanation, limit entry,
// summary and confirmation, then the row and column ranges of the accepted window.
#pragma once

#include <cstdint>

#include "input/GridGeometry.hpp"
#include "io/Console.hpp"
#include "window/ExtractionWindow.hpp"
#include "window/LimitEntry.hpp"

namespace kestov {

// The window of edges already moved out and clipped (degrees, longitudes east-positive), with
// the rows and columns of their nearest nodes.
ExtractionWindow WindowFromEdges(const GridGeometry& geometry, AxisEdges latitudes,
                                 AxisEdges longitudes);
// The whole grid, as the report takes it.
ExtractionWindow WholeGridWindow(const GridGeometry& geometry);

// The window the user accepts for the output (the whole grid, silently, for the report).
ExtractionWindow ChooseWindow(Console& console, const GridGeometry& geometry,
                              const OutputKindRow& output);

}  // namespace kestov
