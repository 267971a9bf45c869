/*
 * Builds repeatable benchmark inputs by index arithmetic rather than a random source, and turns
 * float samples into single fields or six-field lines through AppendReal.
 */
#include "BenchSupport.hpp"

#include <charconv>
#include <cstring>

#include "textrec/EditOutput.hpp"

namespace kestov::bench {
namespace {

float FromMicro(std::int64_t micro) {
  // Parsing the decimal text rounds once, straight to the nearest float; dividing by 1e6 in float
  // could round twice. An int64 takes at most 20 characters, so the exponent still fits.
  char text[32];
  auto r = std::to_chars(text, text + sizeof text, micro);
  std::memcpy(r.ptr, "e-6", 3);
  float value = 0;
  std::from_chars(text, r.ptr + 3, value);
  return value;
}

}  // namespace

std::vector<float> SampleShifts(std::size_t count) {
  std::vector<float> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto k = static_cast<std::int64_t>(i / 2);
    // For k = 1 the pair is 250020 and -1000016, giving 0.25002 and -1.000016.
    const std::int64_t micro = i % 2 == 0 ? 250000 + (k * k * 7 + k * 13) % 1500000
                                          : -(1000000 + (k * 11 + k * k * 5) % 2000000);
    values.push_back(FromMicro(micro));
  }
  return values;
}

std::vector<double> SampleStatisticsValues(std::size_t count) {
  std::vector<double> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>((i * 2654435761u) % 100000007u) / 1000000.0;
    values.push_back(i % 3 == 0 ? -x : x);
  }
  return values;
}

std::vector<std::string> F12Fields(const std::vector<float>& values) {
  std::vector<std::string> fields;
  fields.reserve(values.size());
  for (const float v : values) {
    std::string field;
    AppendReal(field, v, 12, 6);
    fields.push_back(field);
  }
  return fields;
}

std::vector<std::string> RowLines(const std::vector<float>& values) {
  std::vector<std::string> lines;
  // The last line may be short: 4096 values give 683 lines, the last with four fields.
  for (std::size_t k = 0; k < values.size(); k += 6) {
    std::string line;
    for (std::size_t j = k; j < k + 6 && j < values.size(); ++j) AppendReal(line, values[j], 12, 6);
    lines.push_back(line);
  }
  return lines;
}

void ReportPerValue(benchmark::State& state, double values) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values));
  // The rate is values times iterations over time; kInvert turns it into time per value.
  state.counters["time/value"] = benchmark::Counter(
      values, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace kestov::bench
