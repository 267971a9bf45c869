// Micro-benchmarks of the fixed-column number paths: Fw.d output of 32-bit and 64-bit values,
// F12.6 input into 32-bit reals, and whole 6F12.6 row lines through the record writer and
// reader. Each single-field benchmark handles one value per iteration.
#include <benchmark/benchmark.h>

#include <charconv>
#include <span>
#include <string>

#include "BenchSupport.hpp"
#include "textrec/EditInput.hpp"
#include "textrec/EditOutput.hpp"
#include "textrec/Layout.hpp"
#include "textrec/Records.hpp"

namespace kestov::bench {
namespace {

constexpr std::size_t kMask = kSampleSize - 1;

// F12.6 of 32-bit shifts, the field of every ASCII transfer value.
void F12_6_Float_Fast(benchmark::State& state) {
  const std::vector<float> values = SampleShifts(kSampleSize);
  std::string record;
  record.reserve(12 * kSampleSize);
  std::size_t i = 0;
  for (auto _ : state) {
    if ((i & kMask) == 0) record.clear();
    AppendReal(record, values[i & kMask], 12, 6);
    ++i;
  }
  benchmark::DoNotOptimize(record.data());
  ReportPerValue(state, 1);
}
BENCHMARK(F12_6_Float_Fast);

void F12_6_Float_General(benchmark::State& state) {
  const std::vector<float> values = SampleShifts(kSampleSize);
  std::string record;
  record.reserve(12 * kSampleSize);
  std::size_t i = 0;
  for (auto _ : state) {
    if ((i & kMask) == 0) record.clear();
    AppendRealGeneral(record, static_cast<double>(values[i & kMask]), 12, 6, kFloatDigits);
    ++i;
  }
  benchmark::DoNotOptimize(record.data());
  ReportPerValue(state, 1);
}
BENCHMARK(F12_6_Float_General);

// F9.3 of 64-bit values, the field of the statistics table.
void F9_3_Double_Fast(benchmark::State& state) {
  const std::vector<double> values = SampleStatisticsValues(kSampleSize);
  std::string record;
  record.reserve(9 * kSampleSize);
  std::size_t i = 0;
  for (auto _ : state) {
    if ((i & kMask) == 0) record.clear();
    AppendReal(record, values[i & kMask], 9, 3);
    ++i;
  }
  benchmark::DoNotOptimize(record.data());
  ReportPerValue(state, 1);
}
BENCHMARK(F9_3_Double_Fast);

void F9_3_Double_General(benchmark::State& state) {
  const std::vector<double> values = SampleStatisticsValues(kSampleSize);
  std::string record;
  record.reserve(9 * kSampleSize);
  std::size_t i = 0;
  for (auto _ : state) {
    if ((i & kMask) == 0) record.clear();
    AppendRealGeneral(record, values[i & kMask], 9, 3, kDoubleDigits);
    ++i;
  }
  benchmark::DoNotOptimize(record.data());
  ReportPerValue(state, 1);
}
BENCHMARK(F9_3_Double_General);

// F12.6 fields into 32-bit reals: the reader (exact path), the general reader (canonical text,
// then std::from_chars), and std::from_chars alone on the same characters after the leading
// blanks.
void F12_6_Input_Fast(benchmark::State& state) {
  const std::vector<std::string> fields = F12Fields(SampleShifts(kSampleSize));
  std::size_t i = 0;
  float value = 0;
  for (auto _ : state) {
    ParseRealField(fields[i & kMask], 6, value);
    benchmark::DoNotOptimize(value);
    ++i;
  }
  ReportPerValue(state, 1);
}
BENCHMARK(F12_6_Input_Fast);

void F12_6_Input_General(benchmark::State& state) {
  const std::vector<std::string> fields = F12Fields(SampleShifts(kSampleSize));
  std::size_t i = 0;
  float value = 0;
  for (auto _ : state) {
    ParseRealFieldGeneral(fields[i & kMask], 6, value);
    benchmark::DoNotOptimize(value);
    ++i;
  }
  ReportPerValue(state, 1);
}
BENCHMARK(F12_6_Input_General);

void F12_6_Input_FromChars(benchmark::State& state) {
  const std::vector<std::string> fields = F12Fields(SampleShifts(kSampleSize));
  std::size_t i = 0;
  float value = 0;
  for (auto _ : state) {
    const std::string& field = fields[i & kMask];
    const char* p = field.data();
    const char* end = p + field.size();
    while (p < end && *p == ' ') ++p;
    std::from_chars(p, end, value);
    benchmark::DoNotOptimize(value);
    ++i;
  }
  ReportPerValue(state, 1);
}
BENCHMARK(F12_6_Input_FromChars);

// One ASCII transfer row line of six values written through the layout (6F12.6).
void RowLine_6F12_6_Write(benchmark::State& state) {
  static const Layout layout("(6F12.6)");
  const std::vector<float> values = SampleShifts(kSampleSize);
  CountingSink sink;
  std::size_t k = 0;
  for (auto _ : state) {
    WriteRecords(sink, layout, {std::span<const float>(values.data() + k, 6)});
    k += 6;
    if (k + 6 > values.size()) k = 0;
  }
  benchmark::DoNotOptimize(sink.bytes());
  ReportPerValue(state, 6);
}
BENCHMARK(RowLine_6F12_6_Write);

// One graphics grid row line of 1024 values written through the layout (1024F12.6).
void RowLine_1024F12_6_Write(benchmark::State& state) {
  static const Layout layout("(1024F12.6)");
  const std::vector<float> values = SampleShifts(kSampleSize);
  CountingSink sink;
  std::size_t k = 0;
  for (auto _ : state) {
    WriteRecords(sink, layout, {std::span<const float>(values.data() + k, 1024)});
    k = (k + 1024) % (values.size() - 1024);
  }
  benchmark::DoNotOptimize(sink.bytes());
  ReportPerValue(state, 1024);
}
BENCHMARK(RowLine_1024F12_6_Write);

// One row line of six values read through the layout (6F12.6).
void RowLine_6F12_6_Read(benchmark::State& state) {
  static const Layout layout("(6F12.6)");
  const std::vector<std::string> lines = RowLines(SampleShifts(kSampleSize));
  CyclingSource source(lines);
  float row[6];
  for (auto _ : state) {
    ReadRecords(source, layout, {std::span<float>(row)});
    benchmark::DoNotOptimize(row);
  }
  ReportPerValue(state, 6);
}
BENCHMARK(RowLine_6F12_6_Read);

}  // namespace
}  // namespace kestov::bench
