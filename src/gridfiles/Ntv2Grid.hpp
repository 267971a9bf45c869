// The records of an NTv2 grid shift file (.gsb): records of 16 bytes, each an 8-character
// blank-padded label and an 8-byte value (a 32-bit integer and 4 zero bytes, 8 characters, or a
// 64-bit real), in either byte order; 11 overview records, then for each sub-grid 11 sub-grid
// records and its grid records, and the record "END     ". Angles are seconds of arc,
// longitudes positive west.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestov {

inline constexpr std::size_t kNtv2RecordBytes = 16;

// Records appended one after another in the byte order of the file.
class Ntv2Records {
 public:
  explicit Ntv2Records(bool bigEndian) : big_(bigEndian) {}
  void Integer(std::string_view label, std::int32_t value);
  void Text(std::string_view label, std::string_view value);  // at most 8 characters kept
  void Real(std::string_view label, double value);
  // The grid records of one row (rows go south to north): its nodes EAST TO WEST, the reverse
  // of `lat` and `lon` (west to east), each as four 32-bit reals: the latitude shift and the
  // longitude shift (seconds of arc, positive west, bit for bit) and their accuracies, -1
  // (unknown) where `latAccuracy` and `lonAccuracy` are empty.
  void Row(std::span<const float> lat, std::span<const float> lon,
           std::span<const float> latAccuracy, std::span<const float> lonAccuracy);
  void Clear() { bytes_.clear(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  void Label(std::string_view text);
  void Put(std::uint64_t value, int size);
  bool big_;
  std::vector<std::uint8_t> bytes_;
};

// The last record: "END     " and 8 zero bytes.
std::array<std::uint8_t, kNtv2RecordBytes> Ntv2EndRecord();

}  // namespace kestov
