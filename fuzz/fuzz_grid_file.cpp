// Every grid-file form on arbitrary file contents, as the command line opens a file: the form
// told by the first bytes (NTv1, CTable2 and a DSAA graphics pair among them; the pair is the
// contents named as a latitude file, with the same contents as its partner), the header checked,
// then (for a small grid) every row of every sub-grid read. An accepted header promises rows that
// the file gives: each must read.
#include <cstdint>
#include <string_view>
#include <vector>

#include "gridfiles/ShiftGridFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kestov::GridFileNaming naming{
      "fuzz.lag", [bytes](const std::string&) -> std::unique_ptr<kestov::ByteSource> {
        return std::make_unique<kestov::MemoryBytes>(bytes);
      }};
  kestov::OpenedGridFile opened =
      kestov::OpenShiftGridFile(std::make_unique<kestov::MemoryBytes>(bytes), naming);
  if (!opened.file) return 0;
  kestov::ShiftGridFile& file = *opened.file;
  // A GeoTIFF's data may fail to decode; the other forms' rows are in the bytes checked.
  const bool mustRead = file.facts().form != kestov::GridFileForm::kGeoTiff;
  std::vector<float> lat, lon, latAccuracy, lonAccuracy;
  for (std::size_t g = 0; g < file.facts().subGrids.size(); ++g) {
    const kestov::SubGridFacts& grid = file.facts().subGrids[g];
    if (grid.rows < 2 || grid.columns < 2) __builtin_trap();
    if (grid.columns > 4096 || grid.rows * grid.columns > (1 << 20)) continue;
    const auto n = static_cast<std::size_t>(grid.columns);
    lat.resize(n), lon.resize(n), latAccuracy.resize(n), lonAccuracy.resize(n);
    for (std::int64_t r = 0; r < grid.rows; ++r) {
      if (!file.ReadRow(g, r, {lat, lon, latAccuracy, lonAccuracy}) && mustRead) __builtin_trap();
    }
  }
  (void)file.ValuesNote();
  return 0;
}
