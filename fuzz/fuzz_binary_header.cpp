// Binary input pairs with arbitrary headers through the input dialogue: the bytes are split into
// a latitude file and a longitude file (so headers may agree or differ), the dialogue opens and
// checks them, and for an accepted pair a few rows are read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "FuzzSupport.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "input/SelectInputPair.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Either both files hold the same bytes (odd first byte) or the input is cut in two.
  const bool same = size > 0 && (data[0] & 1) != 0;
  const std::size_t cut = same ? size : size / 2;
  // Names are typed as basenames of at most 28 characters: work inside the private folder.
  static const std::filesystem::path folder = [] {
    std::filesystem::current_path(kestov::fuzz::WorkFolder());
    return kestov::fuzz::WorkFolder();
  }();
  kestov::fuzz::WriteBytes(folder / "fuzz.las", bytes.substr(0, cut));
  kestov::fuzz::WriteBytes(folder / "fuzz.los", same ? bytes : bytes.substr(cut));

  std::istringstream keys("B\nfuzz\n\nN\n");
  std::ostringstream screen;
  kestov::fuzz::RunCatchingTermination([&] {
    kestov::Console console(keys, screen);
    kestov::UnitTable units;
    kestov::Channels channels(units);
    const std::optional<kestov::SelectedInput> selected =
        kestov::SelectInputPair(console, channels);
    if (!selected || selected->pair.geometry.nc > 4096) return;
    const kestov::GridGeometry& geometry = selected->pair.geometry;
    std::vector<float> row(static_cast<std::size_t>(geometry.nc));
    kestov::BinaryRowReader reader(geometry.nc);
    for (std::int32_t r = 1; r <= geometry.nr && r <= 4; ++r) {
      reader.ReadRow(channels[units.inLat].records(), r, row);
    }
  });
  return 0;
}
