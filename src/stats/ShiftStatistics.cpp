/*
 * Reduces a window of shifts to extremes, averages and deviations in one pass over its rows. Each
 * row goes through TakeRow to AccumulateRow, which adds every node to two sets of sums, one as
 * stored and one in metres. Sums gathered separately can be joined with MergeShiftStatistics.
 * FinishShiftStatistics must come after the last row or merge, since it derives the averages and
 * deviations from the sums, and the table prints what it left. One overload of
 * GatherShiftStatistics also collects accuracies in the same pass.
 */
#include "stats/ShiftStatistics.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geodesy/ShiftToMetres.hpp"

namespace kestov {
namespace {

// Extremes keep their value when the new one is NaN: a NaN compares false.
inline void Take(float value, float& minimum, float& maximum, double& sum, double& sumSq) {
  // Two separate tests, not an else: the first value has to replace both starting extremes.
  if (value < minimum) minimum = value;
  if (value > maximum) maximum = value;
  // Widened before squaring, so the square is not rounded to 32 bits. A NaN passes the tests above
  // but does enter the sums.
  const double wide = value;
  sum += wide;
  sumSq += wide * wide;
}

double Deviation(double n, double sum, double sumSq) {
  // The sample variance from running sums needs no second pass for the mean. Values 1, 2, 3 give n
  // 3, sum 6 and sumSq 14: (42 - 36) / 6 = 1, so the deviation is 1.
  const double denominator = n * (n - 1);
  // Zero nodes end here as well.
  if (denominator == 0) return 0;  // a window of one node
  const double radicand = (n * sumSq - sum * sum) / denominator;
  // A NaN radicand fails this test and comes out of the square root as NaN.
  if (radicand < 0) return 0;  // equal values whose squares did not add up exactly
  return std::sqrt(radicand);
}

// The averages and deviations of one pair of sums over n nodes.
struct Moments {
  double averageLat = 0;
  double averageLon = 0;
  double deviationLat = 0;
  double deviationLon = 0;
};

// With no nodes and zero sums the averages are 0 / 0, a NaN, while the deviations are 0.
Moments MomentsOf(const ShiftSums& sums, double n) {
  return {sums.sumLat / n, sums.sumLon / n, Deviation(n, sums.sumLat, sums.sumSqLat),
          Deviation(n, sums.sumLon, sums.sumSqLon)};
}

}  // namespace

void AccumulateRow(ShiftStatistics& statistics, const GridGeometry& geometry, std::int32_t row,
                   std::span<const float> latRow, std::span<const float> lonRow,
                   std::int32_t firstColumn, std::int32_t lastColumn) {
  // The node's longitude has no part in the conversion; only the row's latitude is needed.
  const MetresFactors factors = RowFactors(RowLatitude(geometry.ymin, geometry.dy, row));
  ShiftSums& seconds = statistics.arcSeconds;
  ShiftSums& metres = statistics.metres;
  for (std::int32_t k = firstColumn; k <= lastColumn; ++k) {
    // `k` is a 1-based column, so both spans must reach lastColumn.
    const float a = latRow[static_cast<std::size_t>(k - 1)];
    const float b = lonRow[static_cast<std::size_t>(k - 1)];
    if (!std::isfinite(a) || !std::isfinite(b)) {
      // NaN is tested first, so a node with one NaN and one infinite shift counts once, as NaN.
      // The node is not skipped: it still goes through Take below.
      ++(std::isnan(a) || std::isnan(b) ? statistics.nanNodes : statistics.infiniteNodes);
    }
    Take(a, seconds.minLat, seconds.maxLat, seconds.sumLat, seconds.sumSqLat);
    Take(b, seconds.minLon, seconds.maxLon, seconds.sumLon, seconds.sumSqLon);
    // Metres keep extremes of their own because the factors change with latitude: the largest
    // longitude shift in seconds need not be the largest in metres.
    const ShiftMetres node = ShiftToMetres(factors, a, b);
    Take(node.north, metres.minLat, metres.maxLat, metres.sumLat, metres.sumSqLat);
    Take(node.alongParallel, metres.minLon, metres.maxLon, metres.sumLon, metres.sumSqLon);
  }
}

namespace {

// The later extreme replaces the earlier only as a node of its own would (strictly beyond it).
void MergeSums(ShiftSums& into, const ShiftSums& following) {
  // Equal values keep the earlier one, which matters for 0 and -0. Sums that have taken no node
  // hold the starting extremes and zero sums, so merging them into gathered ones changes nothing.
  if (following.minLat < into.minLat) into.minLat = following.minLat;
  if (following.maxLat > into.maxLat) into.maxLat = following.maxLat;
  if (following.minLon < into.minLon) into.minLon = following.minLon;
  if (following.maxLon > into.maxLon) into.maxLon = following.maxLon;
  into.sumLat += following.sumLat;
  into.sumSqLat += following.sumSqLat;
  into.sumLon += following.sumLon;
  into.sumSqLon += following.sumSqLon;
}

}  // namespace

// Averages and deviations are not merged, as they cannot be added; call FinishShiftStatistics on
// the result with the merged nodeCount.
void MergeShiftStatistics(ShiftStatistics& into, const ShiftStatistics& following) {
  MergeSums(into.arcSeconds, following.arcSeconds);
  MergeSums(into.metres, following.metres);
  into.nodeCount += following.nodeCount;
  into.nanNodes += following.nanNodes;
  into.infiniteNodes += following.infiniteNodes;
}

// Reads only the sums and overwrites the derived fields, so it may be called again after more rows
// are taken. `nodes` must be the number of nodes in the sums.
void FinishShiftStatistics(ShiftStatistics& statistics, std::int64_t nodes) {
  const double n = static_cast<double>(nodes);
  // The order fixes the index used in the averages and deviations: 0 for seconds, 1 for metres.
  const Moments units[2] = {MomentsOf(statistics.arcSeconds, n), MomentsOf(statistics.metres, n)};
  for (std::size_t u = 0; u < 2; ++u) {
    statistics.averageLat[u] = units[u].averageLat;
    statistics.averageLon[u] = units[u].averageLon;
    statistics.deviationLat[u] = units[u].deviationLat;
    statistics.deviationLon[u] = units[u].deviationLon;
  }
}

void WriteShiftStatisticsTable(RecordSink& sink, const ShiftStatistics& statistics,
                               bool signsSaid) {
  // The layouts are static, so each is built once, on the first call. The column names end where
  // the numbers end: Latitude at 18 + 5 + 8 = 31, and a first value at 22 + 9 = 31.
  static const Layout heading(
      "(/, 32X, \"SHIFT STATISTICS\", /, 1X, 71(\"-\"), /, 18X, "
      "2(5X, \"Latitude\", 5X, \"Longitude\"), /, 27X, \"(seconds of arc)\", 13X, \"(meters)\")");
  static const Layout headingWithSigns(
      "(/, 32X, \"SHIFT STATISTICS\", /, 1X, 71(\"-\"), /, 18X, "
      "2(5X, \"Latitude\", 5X, \"Longitude\"), /, 18X, 2(5X, \"(+north)\", 7X, \"(+west)\"), "
      "/, 27X, \"(seconds of arc)\", 13X, \"(meters)\")");
  static const Layout minimum("(\" Minimum\", 14X, F9.3, 5X, F9.3, 4X, F9.3, 5X, F9.3)");
  static const Layout maximum("(\" Maximum\", 14X, F9.3, 5X, F9.3, 4X, F9.3, 5X, F9.3)");
  static const Layout average("(/, \" Average\", 14X, F9.3, 5X, F9.3, 4X, F9.3, 5X, F9.3)");
  // The label is 19 characters and the gap 3, against 8 and 14 in the other rows, so every first
  // value starts after 22 characters. A change to a label needs the opposite change to its gap.
  static const Layout deviation(
      "(\" Standard Deviation\", 3X, F9.3, 5X, F9.3, 4X, F9.3, 5X, F9.3)");
  const ShiftSums& seconds = statistics.arcSeconds;
  const ShiftSums& metres = statistics.metres;
  WriteRecords(sink, signsSaid ? headingWithSigns : heading, {});
  // Each row of values runs latitude then longitude, seconds before metres, as the heading does.
  WriteRecords(sink, minimum, {seconds.minLat, seconds.minLon, metres.minLat, metres.minLon});
  WriteRecords(sink, maximum, {seconds.maxLat, seconds.maxLon, metres.maxLat, metres.maxLon});
  WriteRecords(sink, average,
               {statistics.averageLat[0], statistics.averageLon[0], statistics.averageLat[1],
                statistics.averageLon[1]});
  WriteRecords(sink, deviation,
               {statistics.deviationLat[0], statistics.deviationLon[0], statistics.deviationLat[1],
                statistics.deviationLon[1]});
}

void TakeRow(ShiftStatistics& statistics, const GridGeometry& geometry, std::int64_t row,
             std::span<const float> lat, std::span<const float> lon) {
  // The spans already begin at the window's first column, so they are taken from column 1 to their
  // end. `row` must still be the grid's own row number, as the latitude for the metres comes from
  // it.
  AccumulateRow(statistics, geometry, static_cast<std::int32_t>(row), lat, lon, 1,
                static_cast<std::int32_t>(lat.size()));
  statistics.nodeCount += static_cast<std::int64_t>(lat.size());
}

namespace {

// Passes the rows of ForEachWindowRow on to TakeRow. It holds references only, so the statistics
// and the geometry must outlive it.
class StatisticsVisitor final : public RowVisitor {
 public:
  StatisticsVisitor(ShiftStatistics& statistics, const GridGeometry& geometry)
      : statistics_(statistics), geometry_(geometry) {}
  void Row(std::int64_t row, std::span<float> lat, std::span<float> lon) override {
    TakeRow(statistics_, geometry_, row, lat, lon);
  }

 private:
  ShiftStatistics& statistics_;
  const GridGeometry& geometry_;
};

}  // namespace

ShiftStatistics GatherShiftStatistics(RowSource& rows, const GridGeometry& geometry,
                                      const ExtractionWindow& window, RowProgress* progress) {
  ShiftStatistics statistics;
  StatisticsVisitor visitor(statistics, geometry);
  ForEachWindowRow(rows, RowsOf(window, geometry), visitor, progress);
  // The divisor is the count kept by the pass itself, so it matches the nodes in the sums.
  FinishShiftStatistics(statistics, statistics.nodeCount);
  return statistics;
}

double AccuracyComponent::Mean() const {
  return nodes == 0 ? std::numeric_limits<double>::quiet_NaN() : sum / static_cast<double>(nodes);
}

// Measured from zero, not from the mean: accuracies 3 and 4 have a mean of 3.5 and a root mean
// square of sqrt(12.5), about 3.54.
double AccuracyComponent::Rms() const {
  return nodes == 0 ? std::numeric_limits<double>::quiet_NaN()
                    : std::sqrt(sumSq / static_cast<double>(nodes));
}

void TakeAccuracies(AccuracyStatistics& statistics, std::span<const float> lat,
                    std::span<const float> lon) {
  // `into` is a pointer, so the copied pairs still update the caller's statistics.
  for (auto [values, into] : {std::pair{lat, &statistics.lat}, std::pair{lon, &statistics.lon}}) {
    for (const float v : values) {
      // Zero is a known accuracy, and so is an infinity, which then enters the maximum and the
      // sums.
      if (!(v >= 0)) {  // NaN too
        ++into->unknown;
        continue;
      }
      into->minimum = std::min(into->minimum, v);
      into->maximum = std::max(into->maximum, v);
      const double wide = v;
      into->sum += wide;
      into->sumSq += wide * wide;
      ++into->nodes;
    }
  }
}

// `accuracies` is not reset here, so the pass adds to whatever it already holds.
ShiftStatistics GatherShiftStatistics(RowSource& rows, const GridGeometry& geometry,
                                      const ExtractionWindow& window, RowProgress* progress,
                                      AccuracyStatistics& accuracies) {
  ShiftStatistics statistics;
  const RowWindow w = RowsOf(window, geometry);
  // An empty window reads nothing and goes straight to the finish with a count of 0.
  if (w.firstRow <= w.lastRow) {
    rows.Begin(w.firstRow);
    const auto width = static_cast<std::size_t>(std::max<std::int64_t>(w.columns, 0));
    // The buffers hold the grid's full row, since that is what is read, and serve for every row.
    // Only the window's columns are passed on: columns 3 to 5 give first 2 and count 3.
    std::vector<float> lat(width), lon(width), latAccuracy(width), lonAccuracy(width);
    const auto first = static_cast<std::size_t>(w.firstColumn - 1);
    const auto count = static_cast<std::size_t>(w.lastColumn - w.firstColumn + 1);
    auto part = [&](const std::vector<float>& v) { return std::span(v).subspan(first, count); };
    for (std::int64_t row = w.firstRow; row <= w.lastRow; ++row) {
      // Reads take no row number: they follow on from Begin, so there must be exactly one for each
      // step of `row`.
      rows.ReadNextWithAccuracies(lat, lon, latAccuracy, lonAccuracy);
      TakeRow(statistics, geometry, row, part(lat), part(lon));
      TakeAccuracies(accuracies, part(latAccuracy), part(lonAccuracy));
      if (progress != nullptr) progress->RowDone();
    }
  }
  FinishShiftStatistics(statistics, statistics.nodeCount);
  return statistics;
}

ShiftStatistics ComputeShiftStatistics(Console& console, RowSource& rows,
                                       const GridGeometry& geometry, const ExtractionWindow& window,
                                       RecordSink* report) {
  static const Layout announcement("(/, A, A, /, A)");
  // Whether there is a report also picks the wording: input grids with one, new grids without.
  console.Write(announcement, {" KESTOV is now finding the maximum and minimum",
                               report != nullptr ? " shift values in the input grids."
                                                 : " shift values in the new grids.",
                               " This process may take several minutes."});
  const ShiftStatistics statistics = GatherShiftStatistics(rows, geometry, window, nullptr);
  // The table is written only after the whole pass, to the screen first and then to the report.
  WriteShiftStatisticsTable(console.screen(), statistics);
  if (report != nullptr) {
    WriteShiftStatisticsTable(*report, statistics);
    WriteBlankLine(console.screen());
  }
  return statistics;
}

}  // namespace kestov
