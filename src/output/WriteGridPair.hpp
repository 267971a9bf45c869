// The writer: copies the window of the input pair into the output pair (binary, ASCII transfer
// or graphics, in seconds of arc or metres), row by row, south to north.
#pragma once

#include <cstdint>

#include "input/InputPair.hpp"
#include "io/Channels.hpp"
#include "io/Console.hpp"
#include "output/ChooseOutput.hpp"
#include "stats/ShiftStatistics.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

// Writes the chosen output (nothing for the report, which its dialogue writes); the graphics z
// range comes from `statistics`.
void WriteGridPair(Console& console, Channels& channels, const InputPair& input,
                   const OutputChoice& output, const ExtractionWindow& window,
                   const ShiftStatistics& statistics);

}  // namespace kestov
