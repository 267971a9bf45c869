// The writer: copies the window of the input pair into the output pair (binary, ASCII transfer
// or graphics, in seconds of arc or metres), row by row, south to north.
#pragma once

#include <cstdint>

#include "input/GridGeometry.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "io/FixedText.hpp"
#include "stats/ShiftStatistics.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

void WriteGridPair(Console& console, Channels& channels, const GridGeometry& geometry,
                   const ShiftStatistics& statistics, InputForm inputKind, OutputKind outputKind,
                   const ExtractionWindow& window, const FileName& outLatName,
                   const FileName& outLonName, ShiftUnits shiftUnits);

}  // namespace kestov
