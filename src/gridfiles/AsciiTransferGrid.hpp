// The ASCII transfer grid file: header line 1 (A56, A8), header line 2 (3I4, 5F12.5), then each
// row as P = nc / 6 + 1 lines of 6F12.6 (full lines of six values, then a line of the remaining
// 0 to 5 values, empty when nc is a multiple of 6).
#pragma once

#include <cstdint>
#include <span>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridHeader.hpp"
#include "io/Files.hpp"
#include "textrec/Records.hpp"

namespace kestov {

// Lines per row of a grid of nc columns.
inline std::int64_t AsciiLinesPerRow(std::int32_t nc) { return std::int64_t{nc} / 6 + 1; }

// Header line 1 into identification and software; the end of the file ends the run.
void ReadAsciiHeaderLine1(TextInputFile& file, Identification& identification, Software& software);
// Header line 2 into the counts, edges, spacings and angle of `header`; false when the line is
// missing or a field is not a number (the caller offers a retry).
bool ReadAsciiHeaderLine2(TextInputFile& file, GridHeader& header);

// Reads one row line of exactly values.size() values (0 to 6; none: the empty line that ends a
// row whose nc is a multiple of 6) into `values`. The values stand in the 12-column F12.6 fields
// from column 1, none of them blank, and only blanks follow them. A missing line, a line holding
// more or fewer values, or a field that is not a number ends the run with a message naming the
// file and the line ("line 57: 6 values expected, 5 found").
void ReadAsciiRowLine(TextInputFile& file, std::span<float> values);

// Writes both header lines.
void WriteAsciiHeader(RecordSink& file, const GridHeader& header);
// Writes one row line of 0 to 6 values (no values: an empty line).
void WriteAsciiRowLine(RecordSink& file, std::span<const float> values);
// Writes a whole row: full lines of six values, then the line of the remaining 0 to 5 values.
void WriteAsciiRow(RecordSink& file, std::span<const float> values);

// Reads whole rows of an ASCII transfer pair, the two files in step read by read.
class AsciiPairReader {
 public:
  AsciiPairReader(TextInputFile& lat, TextInputFile& lon, std::int32_t nc);
  // Rewinds both files, skips their header lines and reads past the rows before `firstRow`
  // (1-based), which must be as well formed as the rows the window takes.
  void PositionAt(std::int32_t firstRow);
  // Reads the next row of each file into positions 0 .. nc - 1.
  void ReadRow(std::span<float> latRow, std::span<float> lonRow);

 private:
  TextInputFile& lat_;
  TextInputFile& lon_;
  std::int32_t nc_;
};

}  // namespace kestov
