// Positions and spacings in degrees as the command line and the pictures show them: each 32-bit
// value as the shortest decimal that reads back as that same value, so that a printed edge typed
// back names exactly that edge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestov {

// The shortest decimal, without exponent, that reads back (as a 32-bit real) as `value`:
// 0.25f gives "0.25", 100.0375f "100.0375", -20.005001f "-20.005001", 1/12 "0.083333336".
// NaN and the infinities give "NaN", "Infinity" and "-Infinity".
std::string DecimalText(float value);

// A longitude brought into -180..180 by whole turns: 185 gives -175, -190 gives 170; 180 and
// -180 stay. Exact: the result is a 32-bit real (for |value| below 2^27 degrees).
float LongitudeWithinHalfTurn(float value);

// A position with its hemisphere letter: the DecimalText of its magnitude, a longitude first
// brought into -180..180 ("35 N", "120.5 W", 185 gives "175 W"; 0 has no letter).
std::string DegreesText(float value, bool latitude);

// "29 N..42 N, 92 W..79 W": a window's edges, longitudes east-positive.
std::string EdgesText(float south, float north, float west, float east);

// The same for limits as typed, which are quoted as they were given: a longitude is not turned
// (-200 shows as "200 W").
std::string LimitsText(float south, float north, float west, float east);

// Degrees written in degrees, minutes and seconds, without sign or hemisphere letter: whole
// degrees followed by "d", "°" or ":", then minutes (with decimals when no seconds follow),
// optionally followed by "'" (or "′") or ":" and seconds (with decimals), optionally ending in
// '"' (or "″"): 45d28'30", 45°28'30", 45:28:30, 45d28.5'. Minutes and seconds are below 60.
// Empty for any other text, a plain decimal number included (read that as its own precision).
std::optional<double> SexagesimalDegrees(std::string_view text);

// The same for a node's position in 64 bits (an NTv2 or GeoTIFF lattice): the shortest decimal
// within four units in the last place of `value`, which the sum that placed the node may carry
// from its rounding (-5.5 + 101 x 0.1 gives "4.6", a GeoTIFF's 55.300000000000004 "55.3"). Every
// comparison of a limit with a 64-bit node takes that text as the node (kOnNodeDegrees).
std::string NodeDecimalText(double value);
std::string NodeDegreesText(double value, bool latitude);
std::string NodeEdgesText(double south, double north, double west, double east);

}  // namespace kestov
