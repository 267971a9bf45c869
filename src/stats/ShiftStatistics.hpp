// The shift statistics of the window: extremes, sums and sums of squares of both components in
// seconds of arc and in metres, and the averages and standard deviations derived from them.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "gridfiles/GridInput.hpp"
#include "input/GridGeometry.hpp"
#include "io/Console.hpp"
#include "io/Progress.hpp"
#include "window/ExtractionWindow.hpp"

namespace kestov {

struct ShiftSums {
  float minLat = 9.9e10f;   // smallest latitude-component value so far
  float maxLat = -9.9e10f;  // largest latitude-component value so far
  float minLon = 9.9e10f;   // smallest longitude-component value so far
  float maxLon = -9.9e10f;  // largest longitude-component value so far
  double sumLat = 0;        // sum of the latitude-component values
  double sumSqLat = 0;      // sum of their squares
  double sumLon = 0;        // sum of the longitude-component values
  double sumSqLon = 0;      // sum of their squares
  bool operator==(const ShiftSums&) const = default;
};

struct ShiftStatistics {
  ShiftSums arcSeconds;        // the shifts as stored, seconds of arc
  ShiftSums metres;            // north (latitude) and along-parallel (longitude) metres
  std::int64_t nodeCount = 0;  // nodes of the window
  // Nodes of the window that are not numbers, from the shifts as stored: a node counts as NaN
  // when either shift is NaN, as infinite when neither is NaN and either is infinite. The
  // extremes skip NaN values; the sums, and so the averages and deviations, take every node.
  std::int64_t nanNodes = 0;
  std::int64_t infiniteNodes = 0;
  double averageLat[2] = {0, 0};  // [0] seconds of arc, [1] metres
  double averageLon[2] = {0, 0};
  double deviationLat[2] = {0, 0};
  double deviationLon[2] = {0, 0};
};

// Takes nodes firstColumn .. lastColumn (1-based) of input row `row` (1-based from the grid's
// south edge) into both sums of `statistics`: the shifts as read (seconds of arc) and converted
// to metres at the row's latitude. `latRow` and `lonRow` hold the whole row, column k at
// position k - 1. nodeCount is left to the caller.
void AccumulateRow(ShiftStatistics& statistics, const GridGeometry& geometry, std::int32_t row,
                   std::span<const float> latRow, std::span<const float> lonRow,
                   std::int32_t firstColumn, std::int32_t lastColumn);

// Takes into `into` the statistics of rows that follow those it holds: the extremes and the
// counts come out as one pass in order gives them; the sums are added, so that whether they are
// numbers is kept, though not always their last bits (those of one pass in order).
void MergeShiftStatistics(ShiftStatistics& into, const ShiftStatistics& following);

// Averages and sample standard deviations of both sums over `nodes` nodes (nodeCount, counted
// in 64 bits by the pass). A single node, or a radicand below zero through rounding, gives a
// deviation of 0.
void FinishShiftStatistics(ShiftStatistics& statistics, std::int64_t nodes);

// The five writes of the statistics table. With `signsSaid` (the command line's table) the
// heading has one more line, under the column names, saying which way each shift is positive:
// "(+north)" and "(+west)".
void WriteShiftStatisticsTable(RecordSink& sink, const ShiftStatistics& statistics,
                               bool signsSaid = false);

// Takes the whole of `lat` and `lon`, the window's part of input row `row`, into `statistics`,
// node count included (counted in 64 bits: no window, however large, overflows it).
void TakeRow(ShiftStatistics& statistics, const GridGeometry& geometry, std::int64_t row,
             std::span<const float> lat, std::span<const float> lon);

// The statistics pass without a console: reads the window's rows (within the grid) from
// `rows` and returns their statistics; `progress` (may be null) is told of every row. A row the
// input does not hold ends the run.
ShiftStatistics GatherShiftStatistics(RowSource& rows, const GridGeometry& geometry,
                                      const ExtractionWindow& window, RowProgress* progress);

// The accuracies of one shift component over a window, in the unit the file holds them. A value
// that is negative (unknown: what a reader gives for a node without one) or NaN is counted in
// `unknown` and takes no part in the others.
struct AccuracyComponent {
  float minimum = std::numeric_limits<float>::infinity();
  float maximum = -std::numeric_limits<float>::infinity();
  double sum = 0;          // of the known values
  double sumSq = 0;        // of their squares
  std::int64_t nodes = 0;  // known values
  std::int64_t unknown = 0;
  double Mean() const;  // NaN without a known value
  double Rms() const;   // the root mean square; NaN without a known value
};

struct AccuracyStatistics {
  AccuracyComponent lat;
  AccuracyComponent lon;
};

// Takes the accuracies of a window's part of a row (`lat`, `lon` of equal length).
void TakeAccuracies(AccuracyStatistics& statistics, std::span<const float> lat,
                    std::span<const float> lon);

// The statistics pass above that also reads the window's accuracies into `accuracies`: still
// one pass over the rows.
ShiftStatistics GatherShiftStatistics(RowSource& rows, const GridGeometry& geometry,
                                      const ExtractionWindow& window, RowProgress* progress,
                                      AccuracyStatistics& accuracies);

// The dialogue's statistics: the announcement, the pass, and the table on the screen; also on
// `report` (may be null), the information report, after which the screen takes a blank line.
// A row the input does not hold ends the run before the table.
ShiftStatistics ComputeShiftStatistics(Console& console, RowSource& rows,
                                       const GridGeometry& geometry, const ExtractionWindow& window,
                                       RecordSink* report);

}  // namespace kestov
