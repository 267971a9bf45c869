// The checks on the two headers of an input pair: do they describe the same grid, and is that
// grid one the rest of the program can work with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridHeader.hpp"

namespace kestov {

// True when the latitude file's and the longitude file's headers agree in nc, nr, nz, xmin,
// ymin, dx, dy and angle (exact equality of the stored 32-bit values, no tolerance), and the
// longitude file's z count is 1 and its angle 0.0. Identification and software take no part.
bool HeadersAgree(const GridHeader& lat, const GridHeader& lon);

// The first field, in the order nc, nr, nz, xmin, ymin, dx, dy, angle, whose stored values
// differ between the two headers (compared as HeadersAgree compares them), with both values;
// none when every one of them agrees.
struct HeaderDifference {
  const char* field = "";  // "nc", "nr", "nz", "xmin", "ymin", "dx", "dy" or "angle"
  bool count = false;      // nc, nr and nz are whole numbers, the others 32-bit reals
  double lat = 0;          // the latitude file's value
  double lon = 0;          // the longitude file's value
};
std::optional<HeaderDifference> FirstHeaderDifference(const GridHeader& lat, const GridHeader& lon);

// The edge of the last column or row: (count - 1) x spacing + first edge, evaluated in extended
// precision and rounded to a 32-bit real; none when the result is not a finite 32-bit real.
std::optional<float> FarEdge(std::int32_t count, float spacing, float firstEdge);

// True when the rows and columns of the header can be read and placed: nc and nr at least 1;
// a row record of 4 x (nc + 1) bytes that a 32-bit signed count holds (nc <= 536870910);
// dx and dy finite and positive; xmin and ymin finite; the east and north edges (FarEdge)
// finite; and every row between 90 degrees south and 90 degrees north (ymin >= -90,
// north edge <= 90).
bool HeaderIsUsable(const GridHeader& header);

// Why the headers of a pair in `form` are incorrect, in words for a message; empty when they
// are not. Besides HeadersAgree and HeaderIsUsable, the pair must have the form's fewest columns
// (minColumns): a binary pair's 96-byte header must fit its first record of 4 x (nc + 1) bytes,
// which takes at least 23 columns; with fewer, the first rows would be read from inside the
// header.
std::string HeaderProblem(const GridHeader& lat, const GridHeader& lon, const InputFormRow& form);

}  // namespace kestov
