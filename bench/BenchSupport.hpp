// Data shared by the micro-benchmarks: values shaped like the shifts of a real grid pair, the
// fields the program writes for them, and record sinks and sources that stay in memory.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textrec/Records.hpp"

namespace kestov::bench {

// How many values a benchmark cycles through (a power of two, so the index wraps with a mask);
// large enough that branch predictors cannot learn the sequence, small enough to stay in cache.
inline constexpr std::size_t kSampleSize = 4096;

// Shifts in seconds of arc as the sample grids hold them: nearest 32-bit reals to numbers of six
// decimals, latitude shifts in [0.25, 1.75) and longitude shifts in (-3, -1], interleaved.
std::vector<float> SampleShifts(std::size_t count);
// Statistics-like 64-bit values (seconds of arc and metres, both signs, up to about 100).
std::vector<double> SampleStatisticsValues(std::size_t count);
// The F12.6 fields of `values`, as the ASCII transfer writer makes them.
std::vector<std::string> F12Fields(const std::vector<float>& values);
// Row lines of up to six F12.6 fields covering `values`.
std::vector<std::string> RowLines(const std::vector<float>& values);

// Keeps the size of every record it receives, so that the writing cannot be optimised away.
class CountingSink final : public RecordSink {
 public:
  void PutRecord(std::string_view record) override { bytes_ += record.size() + 2; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

// Hands out the same list of records over and over.
class CyclingSource final : public RecordSource {
 public:
  explicit CyclingSource(const std::vector<std::string>& lines) : lines_(lines) {}
  bool NextRecord(std::string_view& record) override {
    record = lines_[next_];
    if (++next_ == lines_.size()) next_ = 0;
    return true;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

// Reports the time per value as the counter "time/value" (shown with its unit, e.g. 21.9ns) and
// the values per second; `values` are handled per iteration.
void ReportPerValue(benchmark::State& state, double values);

}  // namespace kestov::bench
