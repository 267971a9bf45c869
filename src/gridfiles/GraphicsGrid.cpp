#include "gridfiles/GraphicsGrid.hpp"

#include <utility>

#include "textrec/EditOutput.hpp"

namespace kestov {

void WriteGraphicsHeader(RecordSink& file, std::int32_t columns, std::int32_t rows, float west,
                         float east, float south, float north, float zmin, float zmax) {
  static const Layout title("(\"DSAA\")");
  static const Layout counts("(2I12)");
  static const Layout range("(2F12.4)");
  WriteRecords(file, title, {});
  WriteRecords(file, counts, {columns, rows});
  // The edges in the (2F12.4) columns, each written so that it reads back as the same 32-bit
  // value; the z range is plain F12.4.
  for (const auto& [low, high] : {std::pair{west, east}, std::pair{south, north}}) {
    std::string& record = file.Scratch();
    record.clear();
    AppendRealReadBack(record, low, 12, 4);
    AppendRealReadBack(record, high, 12, 4);
    file.PutRecord(record);
  }
  WriteRecords(file, range, {zmin, zmax});
}

// One line of F12.6 fields, as (1024F12.6) writes a row of up to 1024 values, and as long as
// the row for a longer one (which that layout would break into several lines), built in place.
void WriteGraphicsRow(RecordSink& file, std::span<const float> values) {
  AppendReals(file.BeginRecord(), values, 12, 6);
  file.EndRecord();
}

}  // namespace kestov
