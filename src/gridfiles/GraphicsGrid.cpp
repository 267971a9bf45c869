#include "gridfiles/GraphicsGrid.hpp"

#include "textrec/EditOutput.hpp"

namespace kestov {
namespace {

constexpr std::size_t kRowLayoutValues = 1024;

}  // namespace

void WriteGraphicsHeader(RecordSink& file, std::int32_t columns, std::int32_t rows, float west,
                         float east, float south, float north, float zmin, float zmax) {
  static const Layout title("(\"DSAA\")");
  static const Layout counts("(2I12)");
  static const Layout range("(2F12.4)");
  WriteRecords(file, title, {});
  WriteRecords(file, counts, {columns, rows});
  WriteRecords(file, range, {west, east});
  WriteRecords(file, range, {south, north});
  WriteRecords(file, range, {zmin, zmax});
}

void WriteGraphicsRow(RecordSink& file, std::span<const float> values) {
  static const Layout row("(1024F12.6)");
  if (values.size() <= kRowLayoutValues) {
    WriteRecords(file, row, {values});
    return;
  }
  // Reusing (1024F12.6) would break a longer row into several lines; such a row is built as one
  // line of the same fields instead.
  std::string& record = file.Scratch();
  record.clear();
  for (float value : values) AppendReal(record, value, 12, 6);
  file.PutRecord(record);
}

}  // namespace kestov
