// The GeoTIFF reader on arbitrary file contents: every image's tags, keys and metadata checked,
// then (for small images) every row of every sub-grid decoded with its accuracies. A row may fail
// (data that do not decode), but never crash or read out of bounds.
#include <cstdint>
#include <string_view>
#include <vector>

#include "gridfiles/GeoTiffReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestov::OpenedGridFile opened =
      kestov::OpenGeoTiffFile(std::make_unique<kestov::MemoryBytes>(bytes));
  if (!opened.file) return 0;
  kestov::ShiftGridFile& file = *opened.file;
  std::vector<float> lat, lon, latAccuracy, lonAccuracy;
  for (std::size_t g = 0; g < file.facts().subGrids.size(); ++g) {
    const kestov::SubGridFacts& grid = file.facts().subGrids[g];
    if (grid.rows < 2 || grid.columns < 2) __builtin_trap();
    if (grid.columns > 4096 || grid.rows * grid.columns > (1 << 20)) continue;
    const auto n = static_cast<std::size_t>(grid.columns);
    lat.resize(n), lon.resize(n), latAccuracy.resize(n), lonAccuracy.resize(n);
    for (std::int64_t r = 0; r < grid.rows; ++r) {
      if (!file.ReadRow(g, r, {lat, lon, latAccuracy, lonAccuracy})) break;
    }
  }
  return 0;
}
