// The reader of node values from text on arbitrary contents: the first byte chooses the columns
// and the longitude convention, the rest is the text. An accepted text gives a lattice of at
// most as many nodes as it has lines, every row of which reads.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gridfiles/NodeText.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const layouts[] = {"lat,lon,dlat,dlon", "dlon,-,lat,dlat,lon",
                                        "lat,lon,dlat,dlon,dlat_acc,dlon_acc"};
  kestov::NodeTextLayout layout;
  if (!kestov::ParseNodeColumns(layouts[data[0] % 3], layout.columns).empty()) __builtin_trap();
  layout.eastPositive = (data[0] & 4) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  kestov::MemoryBytes bytes(text);
  kestov::OpenedGridFile opened = kestov::ReadNodeText(bytes, layout);
  if (!opened.file) return 0;
  kestov::ShiftGridFile& file = *opened.file;
  const kestov::SubGridFacts& grid = file.facts().subGrids.at(0);
  const auto lines = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n') + 1);
  if (grid.rows < 2 || grid.columns < 2 || grid.rows * grid.columns > lines ||
      !(grid.extent.south < grid.extent.north) || !(grid.extent.west < grid.extent.east)) {
    __builtin_trap();
  }
  const auto n = static_cast<std::size_t>(grid.columns);
  std::vector<float> lat(n), lon(n), latAccuracy(n), lonAccuracy(n);
  for (std::int64_t r = 0; r < grid.rows; ++r) {
    if (!file.ReadRow(0, r, {lat, lon, latAccuracy, lonAccuracy})) __builtin_trap();
  }
  return 0;
}
