#include "gridfiles/AsciiTransferGrid.hpp"

#include <array>
#include <string>

#include "io/Fatal.hpp"
#include "textrec/EditInput.hpp"
#include "textrec/EditOutput.hpp"

namespace kestov {
namespace {

// Like the three layouts below, built on the first call and kept for the rest of the run.
const Layout& Line1Layout() {
  static const Layout layout("(A56, A8)");
  return layout;
}
const Layout& Line2Layout() {
  static const Layout layout("(3I4, 5F12.5)");
  return layout;
}
// One character is enough to step over a header line whose content is not wanted.
const Layout& ScratchCharLayout() {
  static const Layout layout("(A1)");
  return layout;
}
const Layout& RowLineLayout() {
  static const Layout layout("(6F12.6)");
  return layout;
}

// Must stay equal to the field width in RowLineLayout: rows are written through that layout but
// read by cutting the line at this width.
constexpr std::size_t kValueWidth = 12;  // the F12.6 fields of a row line

// An empty field counts as blank too, and so does one of tabs.
bool IsBlankField(std::string_view field) {
  return field.find_first_not_of(" \t") == std::string_view::npos;
}

// Ends the run for a row line that does not hold what the layout says: "line 57: 6 values
// expected, 5 found".
[[noreturn]] void RowLineFailure(const TextInputFile& file, std::int64_t line, std::size_t expected,
                                 std::string_view found) {
  std::string reason = "line " + std::to_string(line) + ": ";
  if (expected == 0) {
    reason.append("an empty line expected (the end of a row), ");
  } else {
    reason.append(std::to_string(expected));
    reason.append(expected == 1 ? " value expected, " : " values expected, ");
  }
  reason.append(found);
  FatalIoError("read", FileLabel(file.name()), reason);
}

// To be called only with a failed result: whatever is not the end of the input is reported as a
// field that is not a number.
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

// Checks the fields of the whole line before converting any, so that a missing value is reported
// by its count and not as a bad number.
void ReadAsciiRowLine(TextInputFile& file, std::span<float> values) {
  const std::size_t expected = values.size();
  std::string_view record;
  if (!file.NextRecord(record)) {
    // No line was read, so the missing one is numbered one past the last line read.
    RowLineFailure(file, file.lineNumber() + 1, expected, "the end of the file found");
  }
  // The values stand in 12-column fields from column 1, none of them blank; nothing follows them
  // but blanks.
  std::size_t found = 0;
  bool misplaced = false;
  for (std::size_t pos = 0, k = 0; pos < record.size(); pos += kValueWidth, ++k) {
    const bool blank = IsBlankField(record.substr(pos, kValueWidth));
    if (!blank) ++found;
    // Wrong are a blank field among the first `expected` and a filled one after them. With 2
    // expected and fields 1 and 3 filled, the count is right but both fields 2 and 3 are
    // misplaced.
    if (blank == (k < expected)) misplaced = true;
  }
  if (found != expected || misplaced) {
    std::string what = std::to_string(found);
    // The noun is left out where the expected count has already named it: "6 values expected, 5
    // found", but "an empty line expected (the end of a row), 3 values found".
    if (expected == 0 || found == expected) what.append(found == 1 ? " value" : " values");
    what.append(found == expected ? " found, not all in their columns" : " found");
    RowLineFailure(file, file.lineNumber(), expected, what);
  }
  for (std::size_t k = 0; k < expected; ++k) {
    // The check above guarantees that each of these fields starts inside the record; the last one
    // may be shorter than 12 characters when the line ends early.
    const std::string_view field = record.substr(k * kValueWidth, kValueWidth);
    // The general parser is tried only on a field the fast one turns down; the run ends when both
    // refuse it.
    if (!ParseRealFieldFast(field, 6, values[k]) && !ParseRealFieldGeneral(field, 6, values[k])) {
      std::string reason = "line " + std::to_string(file.lineNumber()) + ": value " +
                           std::to_string(k + 1) + " is not a number";
      FatalIoError("read", FileLabel(file.name()), reason);
    }
  }
}

void WriteAsciiHeader(RecordSink& file, const GridHeader& header) {
  WriteRecords(file, Line1Layout(), {View(header.identification), View(header.software)});
  // Line 2 in the (3I4, 5F12.5) columns, each real written so that it reads back as the same
  // 32-bit value (a spacing of 1/120 degree needs more than five decimals).
  std::string& record = file.Scratch();
  // The scratch string belongs to the sink and may hold an earlier record, and the calls below
  // only append.
  record.clear();
  // The order of the counts and reals must match the list in ReadAsciiHeaderLine2.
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
  // Written even when nothing is left, because the readers expect it: 14 values give lines of 6, 6
  // and 2, and 12 values give 6, 6 and an empty line.
  WriteAsciiRowLine(file, values.subspan(k));
}

AsciiPairReader::AsciiPairReader(TextInputFile& lat, TextInputFile& lon, std::int32_t nc)
    : lat_(lat), lon_(lon), nc_(nc) {}

void AsciiPairReader::PositionAt(std::int32_t firstRow) {
  // Starting over from the top lets a later call go back to an earlier row.
  lat_.Rewind();
  lon_.Rewind();
  std::array<char, 1> scratch{};
  for (int line = 1; line <= 2; ++line) {
    for (TextInputFile* file : {&lat_, &lon_}) {
      const ReadResult result = ReadRecords(*file, ScratchCharLayout(), {std::span<char>(scratch)});
      if (result != ReadResult::kOk) FailedRead(*file, "read of a header line", result);
    }
  }
  // The rows before the window are read like every other row, so that a malformed one ends the
  // run here too, six values at a time.
  std::array<float, 6> scratch6{};
  // The same split into lines as in ReadRow, and the two must agree: 14 columns are 2 full lines
  // and a rest of 2.
  const std::int64_t fullLines = nc_ / 6;
  const std::size_t rest = static_cast<std::size_t>(nc_ % 6);
  for (std::int64_t row = 1; row < firstRow; ++row) {
    for (std::int64_t line = 0; line < fullLines; ++line) {
      ReadAsciiRowLine(lat_, scratch6);
      ReadAsciiRowLine(lon_, scratch6);
    }
    ReadAsciiRowLine(lat_, std::span<float>(scratch6).first(rest));
    ReadAsciiRowLine(lon_, std::span<float>(scratch6).first(rest));
  }
}

// Both spans must hold at least nc values.
void AsciiPairReader::ReadRow(std::span<float> latRow, std::span<float> lonRow) {
  const std::size_t nc = static_cast<std::size_t>(nc_);
  std::size_t k = 0;
  while (nc - k >= 6) {
    ReadAsciiRowLine(lat_, latRow.subspan(k, 6));
    ReadAsciiRowLine(lon_, lonRow.subspan(k, 6));
    k += 6;
  }
  // With nc = 12 this reads the empty line that closes the row; left unread, it would be taken for
  // the first line of the next row.
  ReadAsciiRowLine(lat_, latRow.subspan(k, nc - k));
  ReadAsciiRowLine(lon_, lonRow.subspan(k, nc - k));
}

}  // namespace kestov
