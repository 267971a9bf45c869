// Values a text output cannot hold: found from the window's statistics before any output file
// exists, so that no file is written full of asterisks or of values its reader refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stats/ShiftStatistics.hpp"

namespace kestov {

// What cannot be written, and why, in words for the screen and the failure message.
struct UnwritableValue {
  std::string what;  // "the minimum latitude shift of the window, -12345.678000 seconds of arc"
  std::string why;   // "it does not fit the 12 columns of its field"
};

// The first value of the window that the output kind cannot write, if any. ASCII transfer
// output (-1) holds finite values that F12.6 shows without asterisks (-9999.999999 to
// 99999.999999); graphics output (-2) the same range in its units (seconds of arc 1, metres -1),
// but NaN and infinities are written as text. Binary output and the report hold every value.
std::optional<UnwritableValue> FindUnwritableValue(const ShiftStatistics& statistics,
                                                   OutputKind outputKind, ShiftUnits shiftUnits);

}  // namespace kestov
