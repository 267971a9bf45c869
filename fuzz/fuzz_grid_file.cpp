// Every grid-file form on arbitrary file contents, as the command line opens a file: the form
// told by the first bytes (NTv1, CTable2 and a DSAA graphics pair among them; the pair is the
// contents named as a latitude file, with the same contents as its partner), the header checked,
// then (for a small grid) every row of every sub-grid read. An accepted header promises rows that
// the file gives: each must read.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.hpp"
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
  kestov::fuzz::ReadEveryRow(file, mustRead);
  (void)file.ValuesNote();
  return 0;
}
