/*
 * Opens an NTv2 file and serves the rows of its sub-grids with their 32-bit values unchanged. Open
 * finds the byte order, checks the overview, then walks the file from sub-grid to sub-grid:
 * CheckSubGrid tests each header and adds its facts, and the size of the grid just added tells
 * where the next header starts. The offsets noted on the way let ReadRow go straight to a row, so
 * it needs an Open that succeeded. A refusal at any step is returned as text, and OpenNtv2File
 * then hands out no reader.
 */
#include "gridfiles/Ntv2Reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "gridfiles/ByteOrder.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/Ntv2Grid.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

// Stored bits are taken over as floats and doubles, which gives the file's values only where these
// are IEC 60559 types.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

constexpr std::size_t kRecord = kNtv2RecordBytes;
constexpr std::size_t kOverviewRecords = 11;
constexpr std::size_t kSubGridRecords = 11;
constexpr std::int64_t kOverviewBytes = kOverviewRecords * kRecord;
constexpr std::int64_t kSubGridHeaderBytes = kSubGridRecords * kRecord;
// 90 and 360 degrees in seconds of arc: the widest a lattice on the sphere can reach.
constexpr double kQuarterTurn = 324000.0;
constexpr double kFullTurn = 1296000.0;

// A view of consecutive records in one byte order. It does not own the bytes, which must outlive
// it, and it does not check `n`, which must stay below the number of records held. Record n starts
// at byte 16 * n with its value 8 bytes on, so Real(4) reads bytes 72 to 79.
class Records {
 public:
  Records(const std::uint8_t* bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}
  std::string_view Label(std::size_t n) const { return TrimmedField(At(n), 8); }
  std::uint32_t Unsigned(std::size_t n) const { return Uint32(At(n) + 8); }
  std::int32_t Integer(std::size_t n) const { return static_cast<std::int32_t>(Unsigned(n)); }
  std::string Text(std::size_t n) const { return std::string(TrimmedField(At(n) + 8, 8)); }
  double Real(std::size_t n) const { return DoubleAt(At(n) + 8, big_); }
  // Takes an address rather than a record number, because a grid record holds four 32-bit values
  // and no label.
  std::uint32_t Uint32(const std::uint8_t* at) const { return Uint32At(at, big_); }

 private:
  const std::uint8_t* At(std::size_t n) const { return bytes_ + n * kRecord; }
  const std::uint8_t* bytes_;
  bool big_;
};

std::string Quoted(double value) { return ShortestText(value); }

// Ends a sentence the caller has begun with the span, such as "N_LAT - S_LAT of ... (3700) is not
// a whole number of LAT_INC (900)". Any error other than kTooMany gets this second wording.
std::string StepsProblem(const Steps& steps, const char* field, double step, const char* what) {
  if (steps.error == Steps::kTooMany) {
    return std::string("gives more than 2147483647 ") + what;
  }
  return std::string("is not a whole number of ") + field + " (" + Quoted(step) + ")";
}

class Ntv2File final : public ShiftGridFile {
 public:
  explicit Ntv2File(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}

  // Reads and checks every header; an empty result is success.
  std::string Open();

  bool ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) override {
    // A sub-grid index out of range throws here, while a row out of range or spans of the wrong
    // length return false with error_ set.
    const SubGridFacts& grid = facts_.subGrids.at(subGrid);
    const auto columns = static_cast<std::size_t>(grid.columns);
    if (row < 0 || row >= grid.rows || out.lat.size() != columns || out.lon.size() != columns) {
      error_ = "row " + std::to_string(row + 1) + " is not a row of " + SubGridLabel(subGrid);
      return false;
    }
    buffer_.resize(columns * kRecord);
    // Rows are stored without gaps: with 5 columns, row 2 starts 2 * 5 * 16 = 160 bytes after the
    // sub-grid's first grid record.
    const std::int64_t offset =
        recordsAt_[subGrid] + row * grid.columns * static_cast<std::int64_t>(kRecord);
    if (!bytes_->ReadAt(offset, buffer_)) {
      error_ =
          "the file does not hold row " + std::to_string(row + 1) + " of " + SubGridLabel(subGrid);
      return false;
    }
    const Records records(buffer_.data(), facts_.ntv2->bigEndian);
    // Accuracies are filled only when the caller gives both spans, which must then be as long as
    // `lat`.
    const bool accuracy = !out.latAccuracy.empty() && !out.lonAccuracy.empty();
    for (std::size_t k = 0; k < columns; ++k) {
      const std::uint8_t* at = buffer_.data() + kRecord * k;
      const std::size_t column = columns - 1 - k;  // stored east to west
      // The bits are taken over with no arithmetic, so each float is the file's own 32-bit value.
      out.lat[column] = std::bit_cast<float>(records.Uint32(at));
      out.lon[column] = std::bit_cast<float>(records.Uint32(at + 4));
      if (accuracy) {
        out.latAccuracy[column] = std::bit_cast<float>(records.Uint32(at + 8));
        out.lonAccuracy[column] = std::bit_cast<float>(records.Uint32(at + 12));
      }
    }
    return true;
  }

 private:
  // Names a sub-grid for messages. One with a blank name is numbered from 1, so index 0 reads
  // "sub-grid 1".
  std::string SubGridLabel(std::size_t index) const {
    const std::string& name = facts_.subGrids[index].name;
    return name.empty() ? "sub-grid " + std::to_string(index + 1) : "sub-grid " + QuotedBytes(name);
  }
  std::string CheckSubGrid(std::size_t index, const Records& r);

  std::unique_ptr<ByteSource> bytes_;
  std::vector<std::int64_t> recordsAt_;  // byte offset of each sub-grid's first grid record
  std::vector<std::uint8_t> buffer_;
};

std::string Ntv2File::Open() {
  facts_.form = GridFileForm::kNtv2;
  const std::int64_t size = bytes_->Size();
  std::array<std::uint8_t, kOverviewBytes> overview{};
  if (size < kOverviewBytes || !bytes_->ReadAt(0, overview)) {
    return "the overview is truncated: the file has " + std::to_string(size) +
           " bytes, its 11 overview records take 176";
  }
  // The label can be tested before the byte order is known, since characters read the same in
  // both.
  if (TrimmedField(overview.data(), 8) != "NUM_OREC") {
    return "the first record is not NUM_OREC";
  }
  // The byte order is the one in which NUM_OREC reads 11.
  bool big = false;
  // The two orders cannot be confused: an 11 read in the wrong one comes out as 184549376.
  if (Records(overview.data(), false).Unsigned(0) != kOverviewRecords) {
    big = true;
    if (Records(overview.data(), true).Unsigned(0) != kOverviewRecords) {
      return "NUM_OREC is " + std::to_string(Records(overview.data(), false).Integer(0)) +
             ", not 11 in either byte order";
    }
  }
  // `kept` refers into facts_, so what is set through it below is already in place, and ReadRow
  // later takes the byte order from there.
  Ntv2Overview& kept = facts_.ntv2.emplace();
  kept.bigEndian = big;
  const Records r(overview.data(), big);
  if (r.Integer(1) != static_cast<std::int32_t>(kSubGridRecords)) {
    return "NUM_SREC is " + std::to_string(r.Integer(1)) + ", not 11";
  }
  const std::int32_t count = r.Integer(2);
  // Each sub-grid takes at least its header: a count the file cannot hold is refused before
  // anything is kept for it.
  const std::int64_t room = (size - kOverviewBytes) / kSubGridHeaderBytes;
  if (count < 1) return "NUM_FILE is " + std::to_string(count) + ", not a count of sub-grids";
  if (count > room) {
    return "NUM_FILE is " + std::to_string(count) + ", more sub-grids than the file's " +
           std::to_string(size) + " bytes hold";
  }
  const std::string type = r.Text(3);
  if (type == "MINUTES" || type == "DEGREES") {
    return "GS_TYPE is " + type +
           ": only SECONDS grids are read (shifts converted from other units would no longer "
           "be the file's 32-bit values)";
  }
  if (type != "SECONDS") return "GS_TYPE is " + QuotedBytes(type) + ", not SECONDS";
  kept.version = r.Text(4);
  kept.systemFrom = r.Text(5);
  kept.systemTo = r.Text(6);
  // The labels of these two records are kept as found and not compared with a fixed name.
  kept.systemFromLabel = r.Label(5);
  kept.systemToLabel = r.Label(6);
  kept.majorFrom = r.Real(7);
  kept.minorFrom = r.Real(8);
  kept.majorTo = r.Real(9);
  kept.minorTo = r.Real(10);

  std::int64_t offset = kOverviewBytes;
  std::array<std::uint8_t, kSubGridHeaderBytes> header{};
  // At the top of each turn `offset` is the first byte after the sub-grids accepted so far, which
  // is where the next header must start.
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string after = std::to_string(index) + " sub-grid" + (index == 1 ? "" : "s");
    std::array<std::uint8_t, kRecord> label{};
    // Looked for before the size test below. An END record is shorter than a sub-grid header, so
    // at the end of a file that test would report only that the file ends.
    if (bytes_->ReadAt(offset, label) && TrimmedField(label.data(), 8) == "END") {
      return "NUM_FILE is " + std::to_string(count) + ", but the END record follows " + after;
    }
    if (offset + kSubGridHeaderBytes > size || !bytes_->ReadAt(offset, header)) {
      return "NUM_FILE is " + std::to_string(count) + ", but the file ends after " + after;
    }
    const Records s(header.data(), big);
    if (s.Label(0) != "SUB_NAME") {
      // Records are numbered from 1 over the whole file: offset 352 is record 23.
      return "record " + std::to_string(offset / static_cast<std::int64_t>(kRecord) + 1) + " is " +
             QuotedBytes(s.Label(0)) + ", not the SUB_NAME of sub-grid " +
             std::to_string(index + 1);
    }
    if (std::string error = CheckSubGrid(static_cast<std::size_t>(index), s); !error.empty()) {
      return error;
    }
    // CheckSubGrid has just added this grid, so the last entry is the one whose header was read.
    const SubGridFacts& grid = facts_.subGrids.back();
    // CheckSubGrid has matched rows times columns to the 32-bit GS_COUNT, so the byte count stays
    // below 2^35.
    const std::int64_t data = grid.rows * grid.columns * static_cast<std::int64_t>(kRecord);
    if (offset + kSubGridHeaderBytes + data > size) {
      return "the grid records of " + SubGridLabel(facts_.subGrids.size() - 1) +
             " are truncated: they end at byte " +
             std::to_string(offset + kSubGridHeaderBytes + data) + ", the file at byte " +
             std::to_string(size);
    }
    // Keeps recordsAt_ in step with facts_.subGrids, one entry each per sub-grid, so that ReadRow
    // can use one index for both.
    recordsAt_.push_back(offset + kSubGridHeaderBytes);
    offset += kSubGridHeaderBytes + data;
  }
  std::array<std::uint8_t, kRecord> end{};
  const bool endRead =
      offset + static_cast<std::int64_t>(kRecord) <= size && bytes_->ReadAt(offset, end);
  // Another sub-grid where the END record belongs: the overview counts too few.
  if (endRead && TrimmedField(end.data(), 8) == "SUB_NAME") {
    return "NUM_FILE is " + std::to_string(count) + ", but another sub-grid follows sub-grid " +
           std::to_string(count) + " (more sub-grids than the overview says)";
  }
  // Only the label is tested: the value of the END record and any bytes after it are not looked
  // at.
  if (!endRead || TrimmedField(end.data(), 8) != "END") {
    return "the END record is missing after the last sub-grid";
  }
  return {};
}

// Checks one sub-grid header and adds its facts to facts_.subGrids, which is left untouched on a
// refusal. The order matters: finite values come first, then positive increments and edges in the
// right order, because the step counts are taken from their differences. `index` serves only to
// name a sub-grid without a name in messages.
std::string Ntv2File::CheckSubGrid(std::size_t index, const Records& s) {
  SubGridFacts grid;
  grid.unit = AngleUnit::kArcSeconds;
  grid.name = s.Text(0);
  grid.parent = s.Text(1);
  // An empty parent marks a sub-grid that has none, so "NONE" and a blank field end up the same.
  if (grid.parent == "NONE") grid.parent.clear();
  grid.created = s.Text(2);
  grid.updated = s.Text(3);
  grid.hasAccuracy = true;
  const std::string label = grid.name.empty() ? "sub-grid " + std::to_string(index + 1)
                                              : "sub-grid " + QuotedBytes(grid.name);
  const double southLat = s.Real(4), northLat = s.Real(5), eastLong = s.Real(6),
               westLong = s.Real(7), latInc = s.Real(8), longInc = s.Real(9);
  const std::pair<const char*, double> reals[] = {{"S_LAT", southLat},  {"N_LAT", northLat},
                                                  {"E_LONG", eastLong}, {"W_LONG", westLong},
                                                  {"LAT_INC", latInc},  {"LONG_INC", longInc}};
  for (const auto& [field, value] : reals) {
    if (!std::isfinite(value)) return std::string(field) + " of " + label + " is not a number";
  }
  // The last two entries of the table are the increments, the only fields that must be positive.
  for (const auto& [field, value] : {reals[4], reals[5]}) {
    if (!(value > 0)) {
      return std::string(field) + " of " + label + " is " + Quoted(value) + ", not positive";
    }
  }
  if (!(northLat > southLat)) {
    return "N_LAT of " + label + " (" + Quoted(northLat) + ") is not north of S_LAT (" +
           Quoted(southLat) + ")";
  }
  if (!(westLong > eastLong)) {
    return "W_LONG of " + label + " (" + Quoted(westLong) +
           ", positive west) is not west of E_LONG (" + Quoted(eastLong) + ")";
  }
  if (southLat < -kQuarterTurn || northLat > kQuarterTurn) {
    return (southLat < -kQuarterTurn ? "S_LAT of " : "N_LAT of ") + label +
           " lies beyond 90 degrees";
  }
  // The west edge within a turn of Greenwich and at most a turn to the east edge, which may lie
  // beyond 360 degrees east (a grid from 99 E to 12 E ends at 372, as a pair from 99 E does).
  if (std::fabs(westLong) > kFullTurn) {
    return "W_LONG of " + label + " (" + Quoted(westLong) + ") lies beyond 360 degrees";
  }
  // A grid from 99 E to 372 E has W_LONG -356400 and E_LONG -1339200. Its span of 982800 passes,
  // although E_LONG alone lies beyond a full turn.
  if (westLong - eastLong > kFullTurn) {
    return "E_LONG and W_LONG of " + label + " span more than 360 degrees";
  }
  const Steps rows = WholeSteps(northLat - southLat, latInc);
  if (rows.error != Steps::kNone) {
    return "N_LAT - S_LAT of " + label + " (" + Quoted(northLat - southLat) + ") " +
           StepsProblem(rows, "LAT_INC", latInc, "rows");
  }
  const Steps columns = WholeSteps(westLong - eastLong, longInc);
  if (columns.error != Steps::kNone) {
    return "W_LONG - E_LONG of " + label + " (" + Quoted(westLong - eastLong) + ") " +
           StepsProblem(columns, "LONG_INC", longInc, "columns");
  }
  // Spacings and edges in seconds of arc; the floor is in degrees.
  const struct {
    const char* field;
    double step;
    std::int64_t nodes;
    double first, last;
  } steps[] = {{"LAT_INC", latInc, rows.count + 1, southLat, northLat},
               {"LONG_INC", longInc, columns.count + 1, eastLong, westLong}};
  // Inside this loop `s` is an entry of the table above and hides the header records of the same
  // name. The divisions by 3600 turn seconds of arc into degrees.
  for (const auto& s : steps) {
    if (const std::string why =
            CollapsedSpacing(s.step / 3600, s.nodes, s.first / 3600, s.last / 3600, false);
        !why.empty()) {
      return std::string(s.field) + " of " + label + " is " + Quoted(s.step) +
             " seconds of arc: " + why;
    }
  }
  // Nodes lie on both edges, so there is one more than there are steps: a span of 3600 at LAT_INC
  // 900 is 4 steps and 5 rows.
  grid.rows = rows.count + 1;
  grid.columns = columns.count + 1;
  const std::int32_t gsCount = s.Integer(10);
  // Row offsets and the start of the next header are worked out from rows and columns, so the
  // stored count has to agree with them: 5 rows of 4 columns need a GS_COUNT of 20.
  if (gsCount != grid.rows * grid.columns) {
    return "GS_COUNT of " + label + " is " + std::to_string(gsCount) + ", not " +
           std::to_string(grid.rows) + " rows x " + std::to_string(grid.columns) +
           " columns = " + std::to_string(grid.rows * grid.columns);
  }
  // E_LONG and W_LONG are positive west: negated exactly.
  grid.extent = {southLat, northLat, -westLong, -eastLong, latInc, longInc};
  // At this point facts_.subGrids holds only the sub-grids that come earlier in the file, not the
  // one being checked.
  if (std::string error = CheckFamily(facts_.subGrids, grid, label, "SUB_NAME", "PARENT");
      !error.empty()) {
    return error;
  }
  facts_.subGrids.push_back(std::move(grid));
  return {};
}

}  // namespace

// The reader takes over the byte source. If Open refuses the file, both are destroyed on return
// and only the message is left.
OpenedGridFile OpenNtv2File(std::unique_ptr<ByteSource> bytes) {
  auto file = std::make_unique<Ntv2File>(std::move(bytes));
  OpenedGridFile opened;
  opened.error = file->Open();
  if (opened.error.empty()) opened.file = std::move(file);
  return opened;
}

}  // namespace kestov
