/*
 * Builds the bytes of NTv2 records in a growing buffer, in the byte order given at construction.
 * Integer, Text and Real each append one 16-byte record and Row appends one per node, so the
 * buffer holds whole records between calls. The caller takes them from bytes() and starts afresh
 * with Clear().
 */
#include "gridfiles/Ntv2Grid.hpp"

#include <bit>
#include <cstring>
#include <limits>

namespace kestov {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

void Ntv2Records::Label(std::string_view text) {
  // An 8-character field, blank-padded (longer text cut).
  for (std::size_t k = 0; k < 8; ++k) {
    bytes_.push_back(static_cast<std::uint8_t>(k < text.size() ? text[k] : ' '));
  }
}

void Ntv2Records::Put(std::uint64_t value, int size) {
  for (int k = 0; k < size; ++k) {
    // For 4 bytes the shifts run 24, 16, 8, 0 in big-endian order and 0, 8, 16, 24 in
    // little-endian order.
    const int shift = 8 * (big_ ? size - 1 - k : k);
    bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void Ntv2Records::Integer(std::string_view label, std::int32_t value) {
  Label(label);
  Put(static_cast<std::uint32_t>(value), 4);
  Put(0, 4);
}

void Ntv2Records::Text(std::string_view label, std::string_view value) {
  Label(label);
  Label(value);
}

void Ntv2Records::Real(std::string_view label, double value) {
  Label(label);
  Put(std::bit_cast<std::uint64_t>(value), 8);
}

void Ntv2Records::Row(std::span<const float> lat, std::span<const float> lon,
                      std::span<const float> latAccuracy, std::span<const float> lonAccuracy) {
  // Only latAccuracy is tested: lonAccuracy must come with it, and both must be as long as `lat`.
  const bool accuracies = !latAccuracy.empty();
  const std::uint32_t unknown = std::bit_cast<std::uint32_t>(-1.0f);
  // The test comes before the decrement, so the unsigned index stops after node 0 and an empty row
  // writes nothing.
  for (std::size_t k = lat.size(); k-- > 0;) {  // east to west
    Put(std::bit_cast<std::uint32_t>(lat[k]), 4);
    Put(std::bit_cast<std::uint32_t>(lon[k]), 4);
    Put(accuracies ? std::bit_cast<std::uint32_t>(latAccuracy[k]) : unknown, 4);
    Put(accuracies ? std::bit_cast<std::uint32_t>(lonAccuracy[k]) : unknown, 4);
  }
}

std::array<std::uint8_t, kNtv2RecordBytes> Ntv2EndRecord() {
  std::array<std::uint8_t, kNtv2RecordBytes> bytes{};
  std::memcpy(bytes.data(), "END     ", 8);
  return bytes;
}

}  // namespace kestov
