// The NTv2 grid shift file (.gsb) of one sub-grid, little-endian: records of 16 bytes, each an
// 8-character blank-padded label and an 8-byte value (a 32-bit integer and 4 zero bytes, 8
// characters, or a 64-bit real); 11 overview records, 11 sub-grid records, the grid records,
// and the record "END     ". Angles are seconds of arc, longitudes positive west.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestov {

inline constexpr std::size_t kNtv2RecordBytes = 16;
inline constexpr std::size_t kNtv2HeaderRecords = 22;

struct Ntv2Header {
  std::string_view systemFrom;  // SYSTEM_F, at most 8 characters
  std::string_view systemTo;    // SYSTEM_T
  double majorFrom = 0;         // MAJOR_F, MINOR_F: ellipsoid semi-axes, metres
  double minorFrom = 0;
  double majorTo = 0;  // MAJOR_T, MINOR_T
  double minorTo = 0;
  std::string_view subName;  // SUB_NAME
  std::string_view created;  // CREATED, UPDATED: 8 characters each
  std::string_view updated;
  double southLat = 0;  // S_LAT, N_LAT: seconds of arc, north-positive
  double northLat = 0;
  double eastLong = 0;  // E_LONG, W_LONG: seconds of arc, west-positive (W_LONG > E_LONG)
  double westLong = 0;
  double latIncrement = 0;  // LAT_INC, LONG_INC: seconds of arc
  double longIncrement = 0;
  std::int32_t count = 0;  // GS_COUNT: rows x columns
};

// The 22 header records, overview then sub-grid.
std::array<std::uint8_t, kNtv2HeaderRecords * kNtv2RecordBytes> EncodeNtv2Header(
    const Ntv2Header& header);

// The grid records of one row (rows go south to north): its nodes EAST TO WEST, the reverse of
// `lat` and `lon` (west to east), each as four 32-bit reals: the latitude shift and the
// longitude shift (seconds of arc, positive west, bit for bit) and their accuracies (-1,
// unknown). `bytes` holds 16 x lat.size() bytes.
void EncodeNtv2Row(std::span<const float> lat, std::span<const float> lon,
                   std::span<std::uint8_t> bytes);

// The last record: "END     " and 8 zero bytes.
std::array<std::uint8_t, kNtv2RecordBytes> Ntv2EndRecord();

}  // namespace kestov
