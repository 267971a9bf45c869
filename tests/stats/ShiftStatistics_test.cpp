#include "stats/ShiftStatistics.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gridfiles/FormsAndKinds.hpp"
#include "stats/GridPairFixture.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

using test::CaptureTermination;
using test::DescribeDifference;
using test::GeometryOf;
using test::InputHeader;
using test::OpenInputPair;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteInputPair;

// The records of the table as they stand in a file, first character included.
std::vector<std::string> TableRecords(const std::vector<std::string>& dataRows) {
  std::vector<std::string> records = {
      "",
      "                                SHIFT STATISTICS",
      " -----------------------------------------------------------------------",
      "                       Latitude     Longitude     Latitude     Longitude",
      "                           (seconds of arc)             (meters)",
      dataRows[0],
      dataRows[1],
      "",
      dataRows[2],
      dataRows[3],
  };
  return records;
}

// The screen shows each record from its second character on, records separated by CR LF.
std::string Shown(const std::vector<std::string>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += "\r\n";
    if (!records[i].empty()) out += records[i].substr(1);
  }
  return out;
}

std::vector<std::string> Announcement(const char* whichGrids) {
  return {"",
          " KESTOV is now finding the maximum and minimum shift values in the " +
              std::string(whichGrids),
          " This process may take several minutes."};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Pass {
  std::string screen;
  ShiftStatistics statistics;
};

ExtractionWindow Window(std::int32_t c1, std::int32_t c2, std::int32_t r1, std::int32_t r2) {
  ExtractionWindow window;
  window.firstColumn = c1;
  window.lastColumn = c2;
  window.firstRow = r1;
  window.lastRow = r2;
  return window;
}

// The dialogue's pass; `report` also takes the table (the information report).
Pass RunPass(const InputPair& input, const GridGeometry& geometry, RecordSink* report,
             std::int32_t c1, std::int32_t c2, std::int32_t r1, std::int32_t r2) {
  std::istringstream keys;
  std::ostringstream screen;
  Console console(keys, screen);
  Pass pass;
  pass.statistics =
      ComputeShiftStatistics(console, input.rows(), geometry, Window(c1, c2, r1, r2), report);
  pass.screen = screen.str();
  return pass;
}

// The 2 x 2 window of columns 3-4, rows 2-3 of a grid at latitude 40 and up; every node
// outside the window holds 99 / -99, which would show in any extreme taken from outside.
class TwoByTwoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    header_ = InputHeader(25, 4, -131.0f, 0.25f, 40.0f, 0.25f);
    WriteInputPair(InputForm::kBinary, dir_ / "grid", header_, [](std::int32_t k, std::int32_t i) {
      if (i == 2 && k == 3) return std::pair{0.5f, -1.25f};
      if (i == 2 && k == 4) return std::pair{1.0f, -1.0f};
      if (i == 3 && k == 3) return std::pair{1.5f, -0.75f};
      if (i == 3 && k == 4) return std::pair{2.0f, -0.5f};
      return std::pair{99.0f, -99.0f};
    });
    input_ = OpenInputPair(channels_, InputForm::kBinary, dir_ / "grid");
  }

  // Seconds of arc as given; metres at the latitudes of rows 2 and 3 (40.25 and 40.5 degrees).
  const std::vector<std::string> dataRows_ = {
      " Minimum                   .500        -1.250       15.422       -29.542",
      " Maximum                  2.000         -.500       61.691       -11.773",
      " Average                  1.250         -.875       38.557       -20.652",
      " Standard Deviation        .645          .323       19.911         7.653",
  };
  TempDir dir_;
  GridHeader header_;
  UnitTable units_;
  Channels channels_{units_};
  InputPair input_;
};

TEST_F(TwoByTwoWindow, TableOnTheScreenForAGridOutput) {
  const Pass pass = RunPass(input_, GeometryOf(header_), nullptr, 3, 4, 2, 3);
  const std::string expected = Shown(Announcement("new grids.") + TableRecords(dataRows_));
  EXPECT_TRUE(pass.screen == expected) << DescribeDifference(expected, pass.screen);
  EXPECT_EQ(pass.statistics.nodeCount, 4);
  EXPECT_EQ(pass.statistics.arcSeconds.sumSqLat, 0.25 + 1.0 + 2.25 + 4.0);
}

TEST_F(TwoByTwoWindow, ReportGetsTheTableAfterItsOpeningAndTheScreenABlankLine) {
  TextOutputFile& report = channels_[units_.outLat].CreateTextOutput((dir_ / "grid.inf").string());
  report.PutRecord(" OPENING PART");
  const Pass pass = RunPass(input_, GeometryOf(header_), &report, 3, 4, 2, 3);
  channels_[units_.outLat].Close();

  const std::string expectedScreen =
      Shown(Announcement("input grids.") + TableRecords(dataRows_)) + "\r\n";
  EXPECT_TRUE(pass.screen == expectedScreen) << DescribeDifference(expectedScreen, pass.screen);
  std::string expectedReport = " OPENING PART\r\n";
  for (const std::string& record : TableRecords(dataRows_)) expectedReport += record + "\r\n";
  const std::string actualReport = ReadFileBytes(dir_ / "grid.inf");
  EXPECT_TRUE(actualReport == expectedReport) << DescribeDifference(expectedReport, actualReport);
}

TEST_F(TwoByTwoWindow, ASingleNodeHasDeviationZero) {
  const Pass pass = RunPass(input_, GeometryOf(header_), nullptr, 4, 4, 3, 3);
  EXPECT_EQ(pass.statistics.nodeCount, 1);
  for (int unit = 0; unit < 2; ++unit) {
    EXPECT_EQ(pass.statistics.deviationLat[unit], 0.0);
    EXPECT_EQ(pass.statistics.deviationLon[unit], 0.0);
  }
  EXPECT_EQ(pass.statistics.averageLat[0], 2.0);
  EXPECT_NE(
      pass.screen.find("Standard Deviation        .000          .000         .000          .000"),
      std::string::npos)
      << pass.screen;
}

// Nodes of one row: the caller's count, deviations from hand-made sums.
TEST(ShiftStatisticsFormulas, Deviations) {
  struct Case {
    const char* what;
    std::int64_t n;
    double sum;
    double sumSq;
    double expected;
    double average;
  };
  const Case cases[] = {
      {"all 0.5", 7, 3.5, 1.75, 0.0, 0.5},
      // 50000 alternating 0 and 1: n x (n - 1) = 2499950000 does not fit 32 bits.
      {"many nodes", 50000, 25000.0, 25000.0, 0.5000050000750013, 0.5},
      {"one node", 1, 2.0, 4.0, 0.0, 2.0},
      {"1, 2 and 6", 3, 9.0, 41.0, 2.6457513110645907, 3.0},  // the square root of 7
  };
  for (const Case& c : cases) {
    ShiftStatistics s;
    s.arcSeconds.sumLat = c.sum;
    s.arcSeconds.sumSqLat = c.sumSq;
    FinishShiftStatistics(s, c.n);
    EXPECT_DOUBLE_EQ(s.deviationLat[0], c.expected) << c.what;
    EXPECT_DOUBLE_EQ(s.averageLat[0], c.average) << c.what;
  }
}

// 273 equal values whose squares do not add up exactly: the radicand comes out below zero and
// the deviation is 0, not a NaN.
TEST(ShiftStatisticsFormulas, RoundingBelowZeroGivesDeviationZero) {
  const float value = std::bit_cast<float>(0xc21e6e7du);  // -39.6078987...
  GridGeometry geometry;
  geometry.nc = 273;
  geometry.ymin = 20.0f;
  geometry.dy = 0.25f;
  const std::vector<float> row(273, value);
  ShiftStatistics s;
  AccumulateRow(s, geometry, 1, row, row, 1, 273);
  const double n = 273;
  ASSERT_LT(n * s.arcSeconds.sumSqLat - s.arcSeconds.sumLat * s.arcSeconds.sumLat, 0.0);
  FinishShiftStatistics(s, 273);
  EXPECT_EQ(s.deviationLat[0], 0.0);
  EXPECT_EQ(s.deviationLon[0], 0.0);
  EXPECT_EQ(s.deviationLat[1], 0.0);  // in metres too: the values of one row are equal there
  EXPECT_EQ(s.deviationLon[1], 0.0);
}

// A NaN never replaces an extreme; it passes into the sums and shows as NaN.
TEST(ShiftStatisticsFormulas, NotANumberLeavesTheExtremesAlone) {
  GridGeometry geometry;
  geometry.nc = 3;
  geometry.ymin = 40.0f;
  geometry.dy = 1.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> lat = {1.0f, nan, 3.0f};
  const std::vector<float> lon = {nan, -2.0f, -1.0f};
  ShiftStatistics s;
  AccumulateRow(s, geometry, 1, lat, lon, 1, 3);
  FinishShiftStatistics(s, 3);
  EXPECT_EQ(s.arcSeconds.minLat, 1.0f);
  EXPECT_EQ(s.arcSeconds.maxLat, 3.0f);
  EXPECT_EQ(s.arcSeconds.minLon, -2.0f);
  EXPECT_EQ(s.arcSeconds.maxLon, -1.0f);
  EXPECT_TRUE(std::isnan(s.averageLat[0]));
  EXPECT_TRUE(std::isnan(s.deviationLon[1]));
  std::istringstream keys;
  std::ostringstream screen;
  Console console(keys, screen);
  WriteShiftStatisticsTable(console.screen(), s);
  EXPECT_NE(screen.str().find("\r\nAverage                    NaN           NaN          NaN"),
            std::string::npos)
      << screen.str();
}

// Rows taken in blocks and the blocks merged in order give the extremes and counts of one pass
// over the rows, to the bit (a -0 after a 0 does not replace it, nor a NaN anything), and the
// same sums: exactly in seconds of arc, whose values and squares are binary fractions that add
// up exactly in any order, and NaN exactly where the pass's are; cut after every row, and into
// single rows.
TEST(ShiftStatisticsFormulas, BlocksMergedInOrderGiveWhatOnePassGives) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<std::vector<float>> lat;  // rows
    std::vector<std::vector<float>> lon;
  };
  const Case cases[] = {
      {"numbers", {{1.5f, -2.25f}, {3.0f, 0.125f}, {-7.5f, 2.0f}}, {{4, 5}, {-6, 7}, {8, -9}}},
      {"zeros of both signs",
       {{0.0f, 1.0f}, {-0.0f, 2.0f}, {0.0f, -0.0f}},
       {{-0.0f, -1.0f}, {0.0f, -1.0f}, {-0.0f, 0.0f}}},
      {"NaN in one row of one component", {{1, 2}, {nan, 3}, {4, 5}}, {{1, 2}, {3, 4}, {5, 6}}},
      {"infinities of both signs", {{inf, 1}, {2, 3}, {-inf, 4}}, {{1, 1}, {1, inf}, {1, 1}}},
      {"every node NaN", {{nan, nan}, {nan, nan}, {nan, nan}}, {{nan, 1}, {2, nan}, {nan, nan}}},
  };
  GridGeometry geometry;
  geometry.nc = 2;
  geometry.ymin = 60.0f;
  geometry.dy = 0.5f;
  const auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  };
  // Equal, or both NaN; in metres (not exact fractions) within a few units of the last place.
  const auto sameSum = [](double a, double b, bool exact) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return exact ? a == b : a == b || std::fabs(a - b) <= 4e-16 * std::fabs(b);
  };
  const auto expectSameSums = [&](const ShiftSums& a, const ShiftSums& b, bool exact) {
    EXPECT_TRUE(same(a.minLat, b.minLat) && same(a.maxLat, b.maxLat))
        << a.minLat << " " << b.minLat;
    EXPECT_TRUE(same(a.minLon, b.minLon) && same(a.maxLon, b.maxLon))
        << a.minLon << " " << b.minLon;
    EXPECT_PRED3(sameSum, a.sumLat, b.sumLat, exact);
    EXPECT_PRED3(sameSum, a.sumSqLat, b.sumSqLat, exact);
    EXPECT_PRED3(sameSum, a.sumLon, b.sumLon, exact);
    EXPECT_PRED3(sameSum, a.sumSqLon, b.sumSqLon, exact);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t rows = c.lat.size();
    ShiftStatistics pass;
    for (std::size_t r = 0; r < rows; ++r) {
      TakeRow(pass, geometry, static_cast<std::int64_t>(r + 1), c.lat[r], c.lon[r]);
    }
    // Blocks of rows [0, cut) and [cut, rows), and blocks of one row each.
    std::vector<std::vector<std::size_t>> cuttings;
    for (std::size_t cut = 0; cut <= rows; ++cut) cuttings.push_back({cut});
    std::vector<std::size_t> each;
    for (std::size_t r = 1; r < rows; ++r) each.push_back(r);
    cuttings.push_back(each);
    for (const std::vector<std::size_t>& cuts : cuttings) {
      ShiftStatistics merged;
      std::size_t from = 0;
      std::vector<std::size_t> ends = cuts;
      ends.push_back(rows);
      for (const std::size_t to : ends) {
        ShiftStatistics block;
        for (std::size_t r = from; r < to; ++r) {
          TakeRow(block, geometry, static_cast<std::int64_t>(r + 1), c.lat[r], c.lon[r]);
        }
        MergeShiftStatistics(merged, block);
        from = to;
      }
      SCOPED_TRACE("cut after row " + std::to_string(cuts.front()) +
                   (cuts.size() > 1 ? " and each row" : ""));
      expectSameSums(merged.arcSeconds, pass.arcSeconds, true);
      expectSameSums(merged.metres, pass.metres, false);
      EXPECT_EQ(merged.nodeCount, pass.nodeCount);
      EXPECT_EQ(merged.nanNodes, pass.nanNodes);
      EXPECT_EQ(merged.infiniteNodes, pass.infiniteNodes);
    }
  }
}

// The same window of an ASCII transfer pair and of a binary pair, starting above row 1: the
// rows are taken with their own numbers, so every sum and extreme agrees to the bit.
TEST(ShiftStatisticsPass, AsciiInputMatchesBinaryInput) {
  TempDir dir;
  test::MakeSample(dir.path(), "--basename bin --columns 25 --rows 9 --south 38");
  test::MakeSample(dir.path(), "--basename asc --form ascii --columns 25 --rows 9 --south 38");
  const GridHeader header = InputHeader(25, 9, -131.0f, 0.25f, 38.0f, 0.25f);
  const GridGeometry geometry = GeometryOf(header);
  Pass passes[2];
  const InputForm kinds[2] = {InputForm::kBinary, InputForm::kAscii};
  for (int p = 0; p < 2; ++p) {
    const UnitTable units;
    Channels channels(units);
    const InputPair input = OpenInputPair(channels, kinds[p], dir / (p == 0 ? "bin" : "asc"));
    passes[p] = RunPass(input, geometry, nullptr, 4, 19, 6, 8);
  }
  const ShiftStatistics& b = passes[0].statistics;
  const ShiftStatistics& a = passes[1].statistics;
  EXPECT_EQ(a.nodeCount, 16 * 3);
  EXPECT_EQ(a.arcSeconds, b.arcSeconds);
  EXPECT_EQ(a.metres, b.metres);
  EXPECT_EQ(passes[1].screen, passes[0].screen);

  // The same nodes taken as if they lay in rows 1 to 3 give other metres.
  ShiftStatistics shifted;
  {
    const UnitTable units;
    Channels channels(units);
    OpenInputPair(channels, InputForm::kBinary, dir / "bin");
    std::vector<float> lat(25), lon(25);
    BinaryRowReader reader(25);
    for (std::int32_t r = 6; r <= 8; ++r) {
      reader.ReadRow(channels[units.inLat].records(), r, lat);
      reader.ReadRow(channels[units.inLon].records(), r, lon);
      AccumulateRow(shifted, geometry, r - 5, lat, lon, 4, 19);
    }
  }
  EXPECT_EQ(shifted.arcSeconds.sumLat, b.arcSeconds.sumLat);
  EXPECT_NE(shifted.metres.sumLon, b.metres.sumLon);
}

// A row missing from the input ends the run during the pass, before any table.
// Rows of 4 columns in memory, with accuracies, counting the rows read.
class AccuracyRows final : public RowSource {
 public:
  explicit AccuracyRows(std::vector<std::vector<float>> accuracies)
      : accuracies_(std::move(accuracies)) {}
  void Begin(std::int64_t firstRow) override { next_ = firstRow - 1; }
  void ReadNext(std::span<float> lat, std::span<float> lon) override {
    for (std::size_t c = 0; c < lat.size(); ++c) {
      lat[c] = 0.25f * static_cast<float>(next_) + static_cast<float>(c);
      lon[c] = -0.5f * static_cast<float>(c);
    }
    ++next_;
    ++reads;
  }
  void ReadNextWithAccuracies(std::span<float> lat, std::span<float> lon,
                              std::span<float> latAccuracy, std::span<float> lonAccuracy) override {
    const std::vector<float>& row = accuracies_.at(static_cast<std::size_t>(next_));
    ReadNext(lat, lon);
    for (std::size_t c = 0; c < lat.size(); ++c) {
      latAccuracy[c] = row[c];
      lonAccuracy[c] = 2 * row[c];
    }
  }
  int reads = 0;

 private:
  std::vector<std::vector<float>> accuracies_;
  std::int64_t next_ = 0;
};

// The accuracies are taken in the statistics pass itself, each row read once, with the shift
// statistics those of the pass without them; unknown (negative) and NaN values are counted
// apart and take no part in the extremes, the mean or the root mean square.
TEST(ShiftStatisticsPass, AccuraciesInTheSamePass) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const GridGeometry g = GeometryOf(InputHeader(4, 3, 10, 0.5f, 40, 0.5f));
  // Columns 2..4 of rows 2..3: latitude accuracies 0.5, -1, 2 and 1, NaN, 0.5.
  const std::vector<std::vector<float>> accuracies = {
      {9, 9, 9, 9}, {9, 0.5f, -1, 2}, {9, 1, nan, 0.5f}};
  ExtractionWindow w;
  w.firstRow = 2, w.lastRow = 3, w.firstColumn = 2, w.lastColumn = 4;
  AccuracyRows withAccuracies(accuracies), without(accuracies);
  AccuracyStatistics a;
  const ShiftStatistics s = GatherShiftStatistics(withAccuracies, g, w, nullptr, a);
  const ShiftStatistics plain = GatherShiftStatistics(without, g, w, nullptr);
  EXPECT_EQ(withAccuracies.reads, 2);
  EXPECT_EQ(s.arcSeconds, plain.arcSeconds);
  EXPECT_EQ(s.metres, plain.metres);
  EXPECT_EQ(s.nodeCount, 6);
  EXPECT_EQ(a.lat.nodes, 4);
  EXPECT_EQ(a.lat.unknown, 2);
  EXPECT_EQ(a.lat.minimum, 0.5f);
  EXPECT_EQ(a.lat.maximum, 2.0f);
  EXPECT_DOUBLE_EQ(a.lat.Mean(), 1.0);
  EXPECT_DOUBLE_EQ(a.lat.Rms(), std::sqrt((0.25 + 4 + 1 + 0.25) / 4));
  EXPECT_EQ(a.lon.nodes, 4);
  EXPECT_EQ(a.lon.maximum, 4.0f);
  EXPECT_DOUBLE_EQ(a.lon.Mean(), 2.0);
  // No known value: no extremes to speak of, and neither a mean nor a root mean square.
  AccuracyStatistics none;
  TakeAccuracies(none, std::vector<float>{-1, nan}, std::vector<float>{-1, -1});
  EXPECT_EQ(none.lat.nodes, 0);
  EXPECT_EQ(none.lon.unknown, 2);
  EXPECT_TRUE(std::isnan(none.lat.Mean()));
  EXPECT_TRUE(std::isnan(none.lon.Rms()));
}

TEST(ShiftStatisticsPass, TruncatedInputEndsTheRunWithoutATable) {
  for (InputForm kind : {InputForm::kBinary, InputForm::kAscii}) {
    TempDir dir;
    const GridHeader header = InputHeader(25, 5, -131.0f, 0.25f, 20.0f, 0.25f);
    WriteInputPair(kind, dir / "grid", header, [](std::int32_t k, std::int32_t i) {
      return std::pair{0.25f * k, -0.5f * i};
    });
    const std::string lonName =
        (dir / "grid").string() + (kind == InputForm::kBinary ? ".los" : ".loa");
    std::string bytes = ReadFileBytes(lonName);
    bytes.resize(bytes.size() - (kind == InputForm::kBinary ? 8 : 20));
    test::WriteFileBytes(lonName, bytes);

    const UnitTable units;
    Channels channels(units);
    const InputPair input = OpenInputPair(channels, kind, dir / "grid");
    std::istringstream keys;
    std::ostringstream screen;
    Console console(keys, screen);
    const test::Termination t = CaptureTermination([&] {
      ComputeShiftStatistics(console, input.rows(), GeometryOf(header), Window(1, 25, 2, 5),
                             nullptr);
    });
    EXPECT_TRUE(t.happened) << kind;
    EXPECT_EQ(t.exitStatus, 1) << kind;
    EXPECT_NE(t.standardError.find(lonName), std::string::npos) << t.standardError;
    EXPECT_NE(screen.str().find("This process may take several minutes."), std::string::npos);
    EXPECT_EQ(screen.str().find("SHIFT STATISTICS"), std::string::npos) << kind;
  }
}

}  // namespace
}  // namespace kestov
