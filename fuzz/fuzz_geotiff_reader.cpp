// The GeoTIFF reader on arbitrary file contents: every image's tags, keys and metadata checked,
// then (for small images) every row of every sub-grid decoded with its accuracies. A row may fail
// (data that do not decode), but never crash or read out of bounds.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.hpp"
#include "gridfiles/GeoTiffReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestov::OpenedGridFile opened =
      kestov::OpenGeoTiffFile(std::make_unique<kestov::MemoryBytes>(bytes));
  if (!opened.file) return 0;
  // Its data may fail to decode: a row that does not read ends its sub-grid.
  kestov::fuzz::ReadEveryRow(*opened.file, false);
  return 0;
}
