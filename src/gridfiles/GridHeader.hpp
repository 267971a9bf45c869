// The header of a grid file, the same fields in the binary and the ASCII transfer form.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "io/FixedText.hpp"

namespace kestov {

static_assert(std::numeric_limits<float>::is_iec559, "grid files hold IEEE 754 reals");
// The rows of a binary grid are copied between the file and memory as they are.
static_assert(std::endian::native == std::endian::little,
              "binary grid files are little-endian, and so must the host be");

struct GridHeader {
  Identification identification;  // data identification, blank-filled
  Software software;              // originating software, blank-filled
  std::int32_t nc = 0;            // number of columns (nodes in each row)
  std::int32_t nr = 0;            // number of rows
  std::int32_t nz = 1;            // z count: 1 in every valid grid
  float xmin = 0;                 // longitude of column 1 (west edge), degrees, east-positive
  float dx = 0;                   // column spacing, degrees
  float ymin = 0;                 // latitude of row 1 (south edge), degrees, north-positive
  float dy = 0;                   // row spacing, degrees
  float angle = 0;                // 0.0 in every valid grid
  // Every field as stored: reals compare as 32-bit values (-0.0 equals 0.0, a NaN nothing).
  bool operator==(const GridHeader&) const = default;
};

// The header that KESTOV writes on every output pair: identification "TERVAL EXTRACTED REGION"
// and software "KESTOV", z count 1, angle 0; counts, edges and spacings as given.
GridHeader ExtractedRegionHeader(std::int32_t nc, std::int32_t nr, float xmin, float dx, float ymin,
                                 float dy);

}  // namespace kestov
