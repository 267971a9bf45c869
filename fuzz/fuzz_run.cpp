// Whole runs driven by arbitrary typed input over a small binary and ASCII transfer pair in a
// private folder. Every run must end, normally or through the one early-end path, without a
// crash; the input pair must never change.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.hpp"
#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "run/Driver.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A 30 x 9 pair at 0.25 degrees from 80 W, 40 N, written once per process.
void MakeInputs(const fs::path& folder) {
  const std::int32_t nc = 30, nr = 9;
  kestov::GridHeader header = kestov::ExtractedRegionHeader(nc, nr, -80.0f, 0.25f, 40.0f, 0.25f);
  std::vector<float> lat(nc), lon(nc);
  kestov::RecordFile las, los;
  las.Create((folder / "kerno.las").string(), kestov::BinaryRecordLength(nc));
  los.Create((folder / "kerno.los").string(), kestov::BinaryRecordLength(nc));
  kestov::TextOutputFile laa, loa;
  laa.Create((folder / "kerno.laa").string());
  loa.Create((folder / "kerno.loa").string());
  kestov::BinaryGridWriter writer(nc);
  writer.WriteHeader(las, header);
  writer.WriteHeader(los, header);
  kestov::WriteAsciiHeader(laa, header);
  kestov::WriteAsciiHeader(loa, header);
  for (std::int32_t i = 0; i < nr; ++i) {
    for (std::int32_t k = 0; k < nc; ++k) {
      lat[static_cast<std::size_t>(k)] = 0.25f * static_cast<float>(k - i);
      lon[static_cast<std::size_t>(k)] = -1.5f + 0.125f * static_cast<float>(i);
    }
    writer.WriteRow(las, i + 2, lat);
    writer.WriteRow(los, i + 2, lon);
    kestov::WriteAsciiRow(laa, lat);
    kestov::WriteAsciiRow(loa, lon);
  }
  las.Commit();
  los.Commit();
  laa.Commit();
  loa.Commit();
}

[[noreturn]] void Fail(const char* what, const fs::path& file) {
  std::fprintf(stderr, "fuzz_run: %s: %s\n", what, file.c_str());
  std::abort();
}

}  // namespace

// Each run gets a folder of its own, made for it and removed after it, holding only the pair it
// reads: nothing a run leaves (an output, a temporary file) can reach the next one. The pair is
// checked as written before the run, so that a failed write of the harness itself (a full disk,
// say) is never mistaken for a changed input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path work = [] {
    fs::path f = kestov::fuzz::WorkFolder() / "inputs";
    fs::create_directories(f);
    MakeInputs(f);
    return f;
  }();
  static const char* names[] = {"kerno.las", "kerno.los", "kerno.laa", "kerno.loa"};
  static const std::string inputs[] = {Bytes(work / names[0]), Bytes(work / names[1]),
                                       Bytes(work / names[2]), Bytes(work / names[3])};
  static std::uint64_t runs = 0;
  if (size == 0) return 0;
  const fs::path folder = kestov::fuzz::WorkFolder() / ("run-" + std::to_string(++runs));
  fs::create_directory(folder);
  // The binary or the ASCII transfer pair, never both: every input file present is one the run
  // may read and must never change (an output in the other form may rightly take the other
  // pair's names).
  const int first = (data[0] & 1) != 0 ? 0 : 2;
  for (int k = first; k < first + 2; ++k) {
    kestov::fuzz::WriteBytes(folder / names[k], inputs[k]);
    if (Bytes(folder / names[k]) != inputs[k])
      Fail("could not write the input file", folder / names[k]);
  }
  fs::current_path(folder);

  std::istringstream keys(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::ostringstream screen;
  kestov::fuzz::RunCatchingTermination([&] { kestov::RunKestov(keys, screen); });
  for (int k = first; k < first + 2; ++k) {
    if (Bytes(folder / names[k]) != inputs[k])
      Fail("the run changed its input file", folder / names[k]);
  }
  fs::current_path(kestov::fuzz::WorkFolder());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
