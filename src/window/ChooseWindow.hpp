// The window dialogue: for kind I the whole grid, silently; otherwise explanation, limit entry,
// summary and confirmation, then the row and column ranges of the accepted window.
#pragma once

#include <cstdint>

#include "input/GridGeometry.hpp"
#include "run/Console.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

void ChooseWindow(Console& console, const GridGeometry& geometry, std::int32_t outputKind,
                  ExtractionWindow& window);

}  // namespace kestov
