// The ASCII transfer readers on arbitrary file contents: the two header lines, then (for a
// small grid) its rows, the latitude and longitude files being the same bytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.hpp"
#include "gridfiles/AsciiTransferGrid.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = kestov::fuzz::WorkFolder() / "fuzz.laa";
  kestov::fuzz::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
  kestov::TextInputFile lat, lon;
  if (!lat.Open(path.string()) || !lon.Open(path.string())) return 0;
  kestov::fuzz::RunCatchingTermination([&] {
    kestov::GridHeader header;
    kestov::ReadAsciiHeaderLine1(lat, header.identification, header.software);
    if (!kestov::ReadAsciiHeaderLine2(lat, header)) return;
    if (header.nc < 1 || header.nc > 64 || header.nr < 1 || header.nr > 64) return;
    std::vector<float> latRow(static_cast<std::size_t>(header.nc));
    std::vector<float> lonRow(static_cast<std::size_t>(header.nc));
    kestov::AsciiPairReader reader(lat, lon, header.nc);
    const std::int32_t first =
        1 + static_cast<std::int32_t>(size % static_cast<std::size_t>(header.nr));
    reader.PositionAt(first);
    for (std::int32_t r = first; r <= header.nr; ++r) reader.ReadRow(latRow, lonRow);
  });
  return 0;
}
