// Positions in degrees as messages and pictures show them: at most six significant digits and a
// hemisphere letter ("35 N", "120.5 W"; 0 has none).
#pragma once

#include <string>

namespace kestov {

std::string DegreesText(double value, bool latitude);

// "29 N..42 N, 92 W..79 W": a window's edges, longitudes east-positive.
std::string EdgesText(double south, double north, double west, double east);

}  // namespace kestov
