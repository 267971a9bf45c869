// The NTv2 reader on arbitrary file contents: the overview and every sub-grid header checked,
// then (for a small file) every row of every sub-grid read with its accuracies.
#include <cstdint>
#include <string_view>
#include <vector>

#include "gridfiles/Ntv2Reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestov::OpenedGridFile opened =
      kestov::OpenNtv2File(std::make_unique<kestov::MemoryBytes>(bytes));
  if (!opened.file) return 0;
  kestov::ShiftGridFile& file = *opened.file;
  std::vector<float> lat, lon, latAccuracy, lonAccuracy;
  for (std::size_t g = 0; g < file.facts().subGrids.size(); ++g) {
    const kestov::SubGridFacts& grid = file.facts().subGrids[g];
    // An accepted header promises rows that the file holds: each must read.
    if (grid.rows < 2 || grid.columns < 2 ||
        grid.rows * grid.columns * 16 > static_cast<std::int64_t>(size)) {
      __builtin_trap();
    }
    const auto n = static_cast<std::size_t>(grid.columns);
    lat.resize(n), lon.resize(n), latAccuracy.resize(n), lonAccuracy.resize(n);
    for (std::int64_t r = 0; r < grid.rows; ++r) {
      if (!file.ReadRow(g, r, {lat, lon, latAccuracy, lonAccuracy})) __builtin_trap();
    }
  }
  return 0;
}
