/*
 * Encodes the parts of an NTv2 file with a single top-level sub-grid: the header, each row of
 * nodes and the end record. Everything is built in memory as 16-byte records with little-endian
 * numbers, and writing them out in that order is left to the caller. Values are stored as given,
 * so the header's extents, increments and node count must already agree with the rows.
 */
#include "gridfiles/Ntv2Grid.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace kestov {
namespace {

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

void PutUint32(std::uint8_t* at, std::uint32_t v) {
  // Shifting puts the lowest byte first whatever the host's byte order.
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

void PutUint64(std::uint8_t* at, std::uint64_t v) {
  for (int k = 0; k < 8; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// An 8-character field, blank-padded (longer text cut).
void PutText(std::uint8_t* at, std::string_view text) {
  // The blanks go in first, so a short text is padded by what the copy leaves: "NONE" is followed
  // by four blanks.
  std::memset(at, ' ', 8);
  if (!text.empty()) std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), 8));
}

// A cursor over the header buffer: each call writes an 8-byte label and an 8-byte value, then
// moves on one record. It does not check the end, so the buffer must have room for every call.
class Records {
 public:
  explicit Records(std::uint8_t* at) : at_(at) {}
  void Integer(std::string_view label, std::int32_t value) {
    PutText(at_, label);
    PutUint32(at_ + 8, static_cast<std::uint32_t>(value));
    // A 32-bit integer fills half of the value field; these four bytes pad the record to 16.
    std::memset(at_ + 12, 0, 4);
    at_ += kNtv2RecordBytes;
  }
  void Text(std::string_view label, std::string_view value) {
    PutText(at_, label);
    PutText(at_ + 8, value);
    at_ += kNtv2RecordBytes;
  }
  void Real(std::string_view label, double value) {
    PutText(at_, label);
    PutUint64(at_ + 8, std::bit_cast<std::uint64_t>(value));
    at_ += kNtv2RecordBytes;
  }

 private:
  std::uint8_t* at_;
};

}  // namespace

std::array<std::uint8_t, kNtv2HeaderRecords * kNtv2RecordBytes> EncodeNtv2Header(
    const Ntv2Header& h) {
  std::array<std::uint8_t, kNtv2HeaderRecords * kNtv2RecordBytes> bytes{};
  Records r(bytes.data());
  // Call order is record order: 11 overview records, then 11 for the sub-grid from SUB_NAME on,
  // which are the counts stated in NUM_OREC and NUM_SREC.
  r.Integer("NUM_OREC", 11);
  r.Integer("NUM_SREC", 11);
  r.Integer("NUM_FILE", 1);
  r.Text("GS_TYPE", "SECONDS");
  r.Text("VERSION", "NTv2.0");
  r.Text("SYSTEM_F", h.systemFrom);
  r.Text("SYSTEM_T", h.systemTo);
  r.Real("MAJOR_F", h.majorFrom);
  r.Real("MINOR_F", h.minorFrom);
  r.Real("MAJOR_T", h.majorTo);
  r.Real("MINOR_T", h.minorTo);
  r.Text("SUB_NAME", h.subName);
  r.Text("PARENT", "NONE");
  r.Text("CREATED", h.created);
  r.Text("UPDATED", h.updated);
  r.Real("S_LAT", h.southLat);
  r.Real("N_LAT", h.northLat);
  r.Real("E_LONG", h.eastLong);
  r.Real("W_LONG", h.westLong);
  r.Real("LAT_INC", h.latIncrement);
  r.Real("LONG_INC", h.longIncrement);
  r.Integer("GS_COUNT", h.count);
  return bytes;
}

void EncodeNtv2Row(std::span<const float> lat, std::span<const float> lon,
                   std::span<std::uint8_t> bytes) {
  // Both accuracy fields of every node hold -1, meaning that no accuracy is given.
  const std::uint32_t unknown = std::bit_cast<std::uint32_t>(-1.0f);
  const std::size_t n = lat.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::uint8_t* at = bytes.data() + kNtv2RecordBytes * k;
    // Input rows run west to east, so with three columns the records take columns 2, 1 and 0.
    // `lon` must be as long as `lat`, and `bytes` must hold 16 for each node.
    const std::size_t column = n - 1 - k;  // east to west
    PutUint32(at, std::bit_cast<std::uint32_t>(lat[column]));
    PutUint32(at + 4, std::bit_cast<std::uint32_t>(lon[column]));
    PutUint32(at + 8, unknown);
    PutUint32(at + 12, unknown);
  }
}

std::array<std::uint8_t, kNtv2RecordBytes> Ntv2EndRecord() {
  // The value half stays zero; only the label half is blank-padded.
  std::array<std::uint8_t, kNtv2RecordBytes> bytes{};
  PutText(bytes.data(), "END");
  return bytes;
}

}  // namespace kestov
