// Micro-benchmarks of the per-node arithmetic of a run: the conversion of shifts to metres and the
// statistics pass over one row, plus the statistics table (written once per run).
#include <benchmark/benchmark.h>

#include <span>
#include <vector>

#include "BenchSupport.hpp"
#include "geodesy/ShiftToMetres.hpp"
#include "input/GridGeometry.hpp"
#include "stats/ShiftStatistics.hpp"

namespace kestov::bench {
namespace {

constexpr std::size_t kRow = 1024;

GridGeometry SampleGeometry() {
  GridGeometry g;
  g.xmin = -131.0f;
  g.dx = 0.25f;
  g.xmax = g.xmin + g.dx * (kRow - 1);
  g.ymin = 20.0f;
  g.dy = 0.25f;
  g.nr = 121;
  g.ymax = g.ymin + g.dy * static_cast<float>(g.nr - 1);
  g.nc = static_cast<std::int32_t>(kRow);
  return g;
}

// Latitude and longitude shifts of one row, each kRow values.
struct SampleRow {
  std::vector<float> lat;
  std::vector<float> lon;
  SampleRow() {
    const std::vector<float> shifts = SampleShifts(2 * kRow);
    for (std::size_t k = 0; k < kRow; ++k) {
      lat.push_back(shifts[2 * k]);
      lon.push_back(shifts[2 * k + 1]);
    }
  }
};

// One node through the whole conversion, its latitude's factors worked out for it alone.
void Metres_PerNode(benchmark::State& state) {
  const SampleRow row;
  std::size_t k = 0;
  for (auto _ : state) {
    const double latitude = 20.0 + 0.25 * static_cast<double>(k & 63);
    const ShiftMetres metres = ShiftToMetres(latitude, -100.0, row.lat[k], row.lon[k]);
    benchmark::DoNotOptimize(metres.north);
    benchmark::DoNotOptimize(metres.alongParallel);
    k = (k + 1) & (kRow - 1);
  }
  ReportPerValue(state, 1);
}
BENCHMARK(Metres_PerNode);

// A row of 1024 nodes converted with the row's factors worked out once.
void Metres_Row1024(benchmark::State& state) {
  const SampleRow row;
  std::vector<float> north(kRow), along(kRow);
  std::int32_t r = 1;
  for (auto _ : state) {
    const MetresFactors factors = RowFactors(RowLatitude(20.0f, 0.25f, r));
    for (std::size_t k = 0; k < kRow; ++k) {
      const ShiftMetres metres = ShiftToMetres(factors, row.lat[k], row.lon[k]);
      north[k] = metres.north;
      along[k] = metres.alongParallel;
    }
    benchmark::DoNotOptimize(north.data());
    benchmark::DoNotOptimize(along.data());
    r = r % 121 + 1;
  }
  ReportPerValue(state, kRow);
}
BENCHMARK(Metres_Row1024);

// The statistics pass over a row of 1024 nodes (both units).
void StatisticsRow_1024(benchmark::State& state) {
  const SampleRow row;
  const GridGeometry geometry = SampleGeometry();
  ShiftStatistics statistics;
  std::int32_t r = 1;
  for (auto _ : state) {
    AccumulateRow(statistics, geometry, r, row.lat, row.lon, 1, static_cast<std::int32_t>(kRow));
    benchmark::DoNotOptimize(statistics.metres.sumLat);
    r = r % geometry.nr + 1;
  }
  ReportPerValue(state, kRow);
}
BENCHMARK(StatisticsRow_1024);

// The finished table: five writes, sixteen F9.3 fields.
void StatisticsTable(benchmark::State& state) {
  const SampleRow row;
  const GridGeometry geometry = SampleGeometry();
  ShiftStatistics statistics;
  for (std::int32_t r = 1; r <= geometry.nr; ++r) {
    AccumulateRow(statistics, geometry, r, row.lat, row.lon, 1, static_cast<std::int32_t>(kRow));
  }
  FinishShiftStatistics(statistics, std::int64_t{geometry.nr} * geometry.nc);
  CountingSink sink;
  for (auto _ : state) WriteShiftStatisticsTable(sink, statistics);
  benchmark::DoNotOptimize(sink.bytes());
  ReportPerValue(state, 16);
}
BENCHMARK(StatisticsTable);

}  // namespace
}  // namespace kestov::bench
