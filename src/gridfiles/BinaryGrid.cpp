/*
 * Turns grid headers and rows into records of a fixed length and back. One pair of functions
 * builds and takes apart the header bytes at matching offsets; ReadRow has the file fill the
 * caller's floats directly, while WriteRow assembles each record in a buffer the writer keeps. Row
 * i is record i + 1 throughout, and a row record held only in part ends the run through
 * RowNotHeld.
 */
#include "gridfiles/BinaryGrid.hpp"

#include <bit>
#include <cstring>
#include <string>

#include "io/Fatal.hpp"

namespace kestov {
namespace {

// Lowest byte first, by shifts, so the host's own byte order plays no part: 96 becomes the bytes
// 60 00 00 00 in hexadecimal.
void PutWord(std::uint8_t* out, std::uint32_t word) {
  out[0] = static_cast<std::uint8_t>(word);
  out[1] = static_cast<std::uint8_t>(word >> 8);
  out[2] = static_cast<std::uint8_t>(word >> 16);
  out[3] = static_cast<std::uint8_t>(word >> 24);
}

// Each byte is widened to an unsigned 32-bit value before its shift, so a high top byte cannot run
// into the sign of an int.
std::uint32_t GetWord(const std::uint8_t* in) {
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
         std::uint32_t{in[3]} << 24;
}

void PutInt(std::uint8_t* out, std::int32_t v) { PutWord(out, static_cast<std::uint32_t>(v)); }
// The bits are carried over, not the value converted: 1.0 is the word 3F800000.
void PutReal(std::uint8_t* out, float v) { PutWord(out, std::bit_cast<std::uint32_t>(v)); }
std::int32_t GetInt(const std::uint8_t* in) { return static_cast<std::int32_t>(GetWord(in)); }
float GetReal(const std::uint8_t* in) { return std::bit_cast<float>(GetWord(in)); }

// The row number is widened before 1 is added, so the largest 32-bit row cannot overflow.
[[noreturn]] void RowNotHeld(const RecordFile& file, std::int32_t i) {
  FatalIoError(
      "read of row " + std::to_string(i) + " (record " + std::to_string(std::int64_t{i} + 1) + ")",
      FileLabel(file.name()), "the file does not hold the whole record");
}

}  // namespace

// The offsets leave no gaps: 56 + 8 characters, three counts from 64 and five reals from 76 end at
// 96. DecodeBinaryHeader must use the same ones.
std::array<std::uint8_t, kBinaryHeaderBytes> EncodeBinaryHeader(const GridHeader& header) {
  std::array<std::uint8_t, kBinaryHeaderBytes> bytes{};
  std::memcpy(bytes.data(), header.identification.data(), 56);
  std::memcpy(bytes.data() + 56, header.software.data(), 8);
  PutInt(bytes.data() + 64, header.nc);
  PutInt(bytes.data() + 68, header.nr);
  PutInt(bytes.data() + 72, header.nz);
  PutReal(bytes.data() + 76, header.xmin);
  PutReal(bytes.data() + 80, header.dx);
  PutReal(bytes.data() + 84, header.ymin);
  PutReal(bytes.data() + 88, header.dy);
  PutReal(bytes.data() + 92, header.angle);
  return bytes;
}

// Copies the fields without judging them, so counts may come out zero, negative or huge.
GridHeader DecodeBinaryHeader(std::span<const std::uint8_t, kBinaryHeaderBytes> bytes) {
  GridHeader header;
  std::memcpy(header.identification.data(), bytes.data(), 56);
  std::memcpy(header.software.data(), bytes.data() + 56, 8);
  header.nc = GetInt(bytes.data() + 64);
  header.nr = GetInt(bytes.data() + 68);
  header.nz = GetInt(bytes.data() + 72);
  header.xmin = GetReal(bytes.data() + 76);
  header.dx = GetReal(bytes.data() + 80);
  header.ymin = GetReal(bytes.data() + 84);
  header.dy = GetReal(bytes.data() + 88);
  header.angle = GetReal(bytes.data() + 92);
  return header;
}

GridHeader ReadBinaryHeader(RecordFile& file) {
  std::array<std::uint8_t, kBinaryHeaderBytes> bytes{};
  // Record 1 starts at the first byte whatever the record length, so it can be read before nc is
  // known.
  if (!file.ReadRecord(1, bytes)) {
    FatalIoError("read of the header (record 1)", FileLabel(file.name()),
                 "the file is shorter than its 96-byte header");
  }
  return DecodeBinaryHeader(bytes);
}

void RequireBinaryRow(RecordFile& file, std::int32_t i) {
  if (!file.HoldsRecord(std::int64_t{i} + 1)) RowNotHeld(file, i);
}

BinaryRowReader::BinaryRowReader(std::int32_t nc) : nc_(nc) {}

// The values are read straight into the row, the leading word dropped.
void BinaryRowReader::ReadRow(RecordFile& file, std::int32_t i, std::span<float> row) {
  // The length comes from nc, not from the row's size, so `row` must hold at least nc floats; 100
  // columns take 400 bytes.
  const std::span<std::uint8_t> values(reinterpret_cast<std::uint8_t*>(row.data()),
                                       static_cast<std::size_t>(nc_) * 4);
  if (!file.ReadRecord(std::int64_t{i} + 1, values, 4)) RowNotHeld(file, i);
}

// The buffer is sized once for a full record, 404 bytes for 100 columns, and reused for every row.
BinaryGridWriter::BinaryGridWriter(std::int32_t nc)
    : nc_(nc), bytes_(static_cast<std::size_t>(BinaryRecordLength(nc))) {}

void BinaryGridWriter::WriteHeader(RecordFile& file, const GridHeader& header) {
  const auto bytes = EncodeBinaryHeader(header);
  file.WriteRecord(1, bytes);
}

// Here `n` is the record number, not the row: row 1 goes to record 2.
void BinaryGridWriter::WriteRow(RecordFile& file, std::int64_t n, std::span<const float> values) {
  std::uint8_t* out = bytes_.data();
  PutWord(out, 0);
  // Values beyond nc are dropped, which keeps the copy inside the buffer.
  const std::size_t count = std::min(values.size(), static_cast<std::size_t>(nc_));
  std::memcpy(out + 4, values.data(), count * 4);
  file.WriteRecord(n, std::span<const std::uint8_t>(bytes_.data(), 4 + count * 4));
}

}  // namespace kestov
