// The binary grid file: fixed-length records of L = 4 x (nc + 1) bytes, record 1 the header
// (96 bytes, then zero bytes up to L), record i + 1 row i (a leading word, then nc reals).
// Integers and reals are 32 bits, little-endian on any host.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridHeader.hpp"
#include "io/Files.hpp"

namespace kestov {

inline constexpr std::size_t kBinaryHeaderBytes = 96;

// Record length of a grid of nc columns, in bytes (64-bit: it cannot overflow).
inline std::int64_t BinaryRecordLength(std::int32_t nc) { return 4 * (std::int64_t{nc} + 1); }

// Header fields to and from their 96 bytes.
std::array<std::uint8_t, kBinaryHeaderBytes> EncodeBinaryHeader(const GridHeader& header);
GridHeader DecodeBinaryHeader(std::span<const std::uint8_t, kBinaryHeaderBytes> bytes);

// Reads the header from the first 96 bytes of the file; a file shorter than that ends the run.
GridHeader ReadBinaryHeader(RecordFile& file);

// Ends the run, with the same message as BinaryRowReader::ReadRow, when the file does not hold
// row i (record i + 1) completely. Readers call it for the first row they will read before they
// allocate buffers of the row's size, so that a header claiming huge rows in a small file fails
// at that read and not at the allocation.
void RequireBinaryRow(RecordFile& file, std::int32_t i);

// Reads the rows of one binary file; holds the byte buffer of one record.
class BinaryRowReader {
 public:
  explicit BinaryRowReader(std::int32_t nc);
  // Reads row i (record i + 1) into row[0 .. nc): the leading word is dropped. A record that the
  // file does not hold completely ends the run.
  void ReadRow(RecordFile& file, std::int32_t i, std::span<float> row);

 private:
  std::int32_t nc_;
};

// Writes a binary file: the header as record 1, rows as records 2, 3, ...
class BinaryGridWriter {
 public:
  explicit BinaryGridWriter(std::int32_t nc);
  // Record 1: the 96 header bytes and zero bytes up to L. A grid of 22 columns or fewer has
  // records shorter than its header; the caller refuses such a grid before creating the file.
  void WriteHeader(RecordFile& file, const GridHeader& header);
  // Record n: four zero bytes, then the values (nc of them) in column order.
  void WriteRow(RecordFile& file, std::int64_t n, std::span<const float> values);

 private:
  std::int32_t nc_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kestov
