// The NTv2 reader on arbitrary file contents: the overview and every sub-grid header checked,
// then (for a small file) every row of every sub-grid read with its accuracies.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.hpp"
#include "gridfiles/Ntv2Reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kestov::OpenedGridFile opened =
      kestov::OpenNtv2File(std::make_unique<kestov::MemoryBytes>(bytes));
  if (!opened.file) return 0;
  kestov::ShiftGridFile& file = *opened.file;
  // An accepted header promises rows that the file holds: each must read.
  for (const kestov::SubGridFacts& grid : file.facts().subGrids) {
    if (grid.rows * grid.columns * 16 > static_cast<std::int64_t>(size)) __builtin_trap();
  }
  kestov::fuzz::ReadEveryRow(file, true);
  return 0;
}
