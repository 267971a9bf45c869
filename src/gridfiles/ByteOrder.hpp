// Numbers as the grid forms store them: unsigned integers and IEEE reals of 4 or 8 bytes, in
// either byte order, read from bytes of any alignment.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace kestov {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

// The unsigned number of the `size` bytes (at most 8) at `at`, most significant first when
// `bigEndian`.
inline std::uint64_t UnsignedAt(const std::uint8_t* at, int size, bool bigEndian) {
  std::uint64_t v = 0;
  for (int k = 0; k < size; ++k) v = (v << 8) | at[bigEndian ? k : size - 1 - k];
  return v;
}
inline std::uint32_t Uint32At(const std::uint8_t* at, bool bigEndian) {
  return static_cast<std::uint32_t>(UnsignedAt(at, 4, bigEndian));
}
inline float FloatAt(const std::uint8_t* at, bool bigEndian) {
  return std::bit_cast<float>(Uint32At(at, bigEndian));
}
inline double DoubleAt(const std::uint8_t* at, bool bigEndian) {
  return std::bit_cast<double>(UnsignedAt(at, 8, bigEndian));
}

}  // namespace kestov
