/*
 * Checks how a window of grid rows is passed to a callback, first over a counting source and then
 * over real pairs in both file forms. NumberedRows supplies values that name their own node, and
 * Pass drives ForEachWindowRow and gathers copies of what the callback received. Begin has to come
 * before ReadNext, since it sets the row from which ReadNext counts on. The last test writes a
 * pair, opens it and compares two passes over it with the formula that made the shifts.
 */
#include "gridfiles/GridInput.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using test::InputHeader;
using test::OpenInputPair;
using test::TempDir;
using test::WriteInputPair;

// A source whose node (column k, row i) holds i * 1000 + k and -(i * 1000 + k); it records how
// it was asked.
class NumberedRows final : public RowSource {
 public:
  explicit NumberedRows(std::int64_t columns) : columns_(columns) {}
  void Begin(std::int64_t firstRow) override {
    begins.push_back(firstRow);
    next_ = firstRow;
  }
  void ReadNext(std::span<float> lat, std::span<float> lon) override {
    // A source is asked for whole rows even when the window is narrower, so the spans must have
    // the grid's full width.
    EXPECT_EQ(static_cast<std::int64_t>(lat.size()), columns_);
    for (std::size_t k = 0; k < lat.size(); ++k) {
      lat[k] = static_cast<float>(next_ * 1000 + static_cast<std::int64_t>(k) + 1);
      // The opposite sign makes a swap of the two spans visible: row 3, column 2 gives 3002 and
      // -3002.
      lon[k] = -lat[k];
    }
    ++next_;
  }
  std::vector<std::int64_t> begins;

 private:
  std::int64_t columns_;
  std::int64_t next_ = 0;
};

class CountingProgress final : public RowProgress {
 public:
  void RowDone() override { ++rows; }
  int rows = 0;
};

struct Seen {
  std::int64_t row;
  std::vector<float> lat;
  std::vector<float> lon;
};

std::vector<Seen> Pass(RowSource& source, const RowWindow& window, RowProgress* progress) {
  std::vector<Seen> seen;
  ForEachWindowRow(
      source, window,
      [&](std::int64_t row, std::span<float> lat, std::span<float> lon) {
        // Copies keep the recorded values independent of the buffers behind the spans, which the
        // next row may overwrite.
        seen.push_back({row, {lat.begin(), lat.end()}, {lon.begin(), lon.end()}});
      },
      progress);
  return seen;
}

TEST(RowPass, HandsTheWindowsColumnsOfEachRowSouthToNorth) {
  NumberedRows source(7);
  CountingProgress progress;
  // The window gives first row, last row, first column, last column and the grid's column count.
  // Both ranges include their ends, so 3 to 5 is three rows.
  const std::vector<Seen> seen = Pass(source, {3, 5, 2, 4, 7}, &progress);
  EXPECT_EQ(source.begins, std::vector<std::int64_t>{3});
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const std::int64_t row = 3 + static_cast<std::int64_t>(i);
    EXPECT_EQ(seen[i].row, row);
    const float first = static_cast<float>(row * 1000 + 2);
    EXPECT_EQ(seen[i].lat, (std::vector<float>{first, first + 1, first + 2}));
    EXPECT_EQ(seen[i].lon, (std::vector<float>{-first, -first - 1, -first - 2}));
  }
  EXPECT_EQ(progress.rows, 3);
}

TEST(RowPass, AnEmptyRangeOfRowsReadsNothing) {
  NumberedRows source(7);
  // Last row 4 lies before first row 5, so not even Begin may be called.
  EXPECT_TRUE(Pass(source, {5, 4, 1, 7, 7}, nullptr).empty());
  EXPECT_TRUE(source.begins.empty());
}

// Both TERVAL forms of one asymmetric grid (binary rows hold at least 23 columns) give the same
// facts and the same rows, also on a second pass (an ASCII transfer pair is rewound).
TEST(PairInput, BothFormsGiveTheHeadersFactsAndTheSameRowsOnEveryPass) {
  TempDir dir;
  const GridHeader header = InputHeader(25, 4, -100.5f, 0.25f, 30.0f, 0.5f);
  // Eighths and halves are exact in a float and have few decimals, so the text form can carry them
  // without loss. Column 3, row 2 gives 2.375 and -3.
  const auto shifts = [](std::int32_t k, std::int32_t i) {
    return std::pair{0.125f * static_cast<float>(k) + static_cast<float>(i),
                     -0.5f * static_cast<float>(k * i)};
  };
  SubGrid expected;
  expected.south = 30.0;
  // 30 + 3 x 0.5; the east edge is likewise -100.5 + 24 x 0.25, one spacing fewer than there are
  // columns.
  expected.north = 31.5;
  expected.west = -100.5;
  expected.east = -94.5;
  expected.latSpacing = 0.5;
  expected.lonSpacing = 0.25;
  expected.rows = 4;
  expected.columns = 25;
  std::vector<std::vector<Seen>> passes;
  for (const InputForm form : {InputForm::kBinary, InputForm::kAscii}) {
    SCOPED_TRACE(static_cast<int>(form));
    WriteInputPair(form, dir / "grid", header, shifts);
    const UnitTable units;
    Channels channels(units);
    const InputPair pair = OpenInputPair(channels, form, dir / "grid");
    ASSERT_NE(pair.input, nullptr);
    ASSERT_EQ(pair.input->subGrids().size(), 1u);
    EXPECT_EQ(pair.input->subGrids()[0], expected);
    passes.push_back(Pass(pair.rows(), {2, 4, 3, 8, 25}, nullptr));
    const std::vector<Seen> again = Pass(pair.rows(), {2, 4, 3, 8, 25}, nullptr);
    ASSERT_EQ(again.size(), passes.back().size());
    for (std::size_t i = 0; i < again.size(); ++i) {
      EXPECT_EQ(again[i].lat, passes.back()[i].lat);
      EXPECT_EQ(again[i].lon, passes.back()[i].lon);
    }
  }
  ASSERT_EQ(passes[0].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto row = static_cast<std::int32_t>(passes[0][i].row);
    EXPECT_EQ(row, 2 + static_cast<std::int32_t>(i));
    EXPECT_EQ(passes[1][i].row, row);
    for (std::int32_t k = 3; k <= 8; ++k) {
      const auto [lat, lon] = shifts(k, row);
      // Index 0 of a window row is grid column 3, the window's first.
      EXPECT_EQ(passes[0][i].lat[static_cast<std::size_t>(k - 3)], lat);
      EXPECT_EQ(passes[0][i].lon[static_cast<std::size_t>(k - 3)], lon);
    }
    EXPECT_EQ(passes[1][i].lat, passes[0][i].lat);
    EXPECT_EQ(passes[1][i].lon, passes[0][i].lon);
  }
}

}  // namespace
}  // namespace kestov
