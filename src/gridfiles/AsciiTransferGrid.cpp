#include "gridfiles/AsciiTransferGrid.hpp"

#include <array>
#include <string>

#include "run/Fatal.hpp"
#include "textrec/EditOutput.hpp"

namespace kestov {
namespace {

const Layout& Line1Layout() {
  static const Layout layout("(A56, A8)");
  return layout;
}
const Layout& Line2Layout() {
  static const Layout layout("(3I4, 5F12.5)");
  return layout;
}
const Layout& ScratchCharLayout() {
  static const Layout layout("(A1)");
  return layout;
}
const Layout& ValueLayout() {
  static const Layout layout("(F12.6)");
  return layout;
}
const Layout& RowLineLayout() {
  static const Layout layout("(6F12.6)");
  return layout;
}

[[noreturn]] void FailedRead(const TextInputFile& file, const char* what, ReadResult result) {
  FatalIoError(
      what, FileLabel(file.name()),
      result == ReadResult::kEndOfInput ? "unexpected end of file" : "a field is not a number");
}

}  // namespace

void ReadAsciiHeaderLine1(TextInputFile& file, Identification& identification, Software& software) {
  const ReadResult result = ReadRecords(
      file, Line1Layout(), {std::span<char>(identification), std::span<char>(software)});
  if (result != ReadResult::kOk) FailedRead(file, "read of header line 1", result);
}

bool ReadAsciiHeaderLine2(TextInputFile& file, GridHeader& header) {
  return ReadRecords(file, Line2Layout(),
                     {header.nc, header.nr, header.nz, header.xmin, header.dx, header.ymin,
                      header.dy, header.angle}) == ReadResult::kOk;
}

void SkipAsciiLine(TextInputFile& file) {
  float scratch = 0;
  const ReadResult result = ReadRecords(file, ValueLayout(), {scratch});
  if (result != ReadResult::kOk) FailedRead(file, "read of a row line (skipping)", result);
}

void ReadAsciiRowLine(TextInputFile& file, std::span<float> values) {
  const ReadResult result = ReadRecords(file, RowLineLayout(), {values});
  if (result != ReadResult::kOk) FailedRead(file, "read of a row line", result);
}

void WriteAsciiHeader(RecordSink& file, const GridHeader& header) {
  WriteRecords(file, Line1Layout(), {View(header.identification), View(header.software)});
  // Line 2 in the (3I4, 5F12.5) columns, each real written so that it reads back as the same
  // 32-bit value (a spacing of 1/120 degree needs more than five decimals).
  std::string& record = file.Scratch();
  record.clear();
  for (std::int32_t count : {header.nc, header.nr, header.nz}) AppendInteger(record, count, 4);
  for (float real : {header.xmin, header.dx, header.ymin, header.dy, header.angle}) {
    AppendRealReadBack(record, real, 12, 5);
  }
  file.PutRecord(record);
}

void WriteAsciiRowLine(RecordSink& file, std::span<const float> values) {
  WriteRecords(file, RowLineLayout(), {values});
}

void WriteAsciiRow(RecordSink& file, std::span<const float> values) {
  std::size_t k = 0;
  while (values.size() - k >= 6) {
    WriteAsciiRowLine(file, values.subspan(k, 6));
    k += 6;
  }
  WriteAsciiRowLine(file, values.subspan(k));
}

AsciiPairReader::AsciiPairReader(TextInputFile& lat, TextInputFile& lon, std::int32_t nc)
    : lat_(lat), lon_(lon), nc_(nc) {}

void AsciiPairReader::PositionAt(std::int32_t firstRow) {
  lat_.Rewind();
  lon_.Rewind();
  std::array<char, 1> scratch{};
  for (int line = 1; line <= 2; ++line) {
    for (TextInputFile* file : {&lat_, &lon_}) {
      const ReadResult result = ReadRecords(*file, ScratchCharLayout(), {std::span<char>(scratch)});
      if (result != ReadResult::kOk) FailedRead(*file, "read of a header line", result);
    }
  }
  const std::int64_t skip = (std::int64_t{firstRow} - 1) * AsciiLinesPerRow(nc_);
  for (std::int64_t line = 0; line < skip; ++line) {
    SkipAsciiLine(lat_);
    SkipAsciiLine(lon_);
  }
}

void AsciiPairReader::ReadRow(std::span<float> latRow, std::span<float> lonRow) {
  const std::size_t nc = static_cast<std::size_t>(nc_);
  std::size_t k = 0;
  while (nc - k >= 6) {
    ReadAsciiRowLine(lat_, latRow.subspan(k, 6));
    ReadAsciiRowLine(lon_, lonRow.subspan(k, 6));
    k += 6;
  }
  ReadAsciiRowLine(lat_, latRow.subspan(k, nc - k));
  ReadAsciiRowLine(lon_, lonRow.subspan(k, nc - k));
}

}  // namespace kestov
