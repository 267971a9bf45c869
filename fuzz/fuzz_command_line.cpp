// Whole command-line runs driven by arbitrary arguments (one per line of the input) over a small
// binary or ASCII transfer pair, each run in a folder of its own. Every run must end, with a
// status of 0, 1 or 2 or through the one early-end path, without a crash; the input pair must
// never change.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.hpp"
#include "cli/CommandLine.hpp"
#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A 30 x 9 pair at 0.25 degrees from 80 W, 40 N, in both forms.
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

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_command_line: %s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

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
  std::vector<std::string> arguments;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Pictures of thousands of pixels take seconds each: widths are left to the tests.
  if (text.find("width") != std::string::npos) return 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    arguments.push_back(text.substr(from, end == std::string::npos ? end : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  const fs::path folder = kestov::fuzz::WorkFolder() / ("run-" + std::to_string(++runs));
  fs::create_directory(folder);
  // The binary pair, the ASCII transfer pair or both.
  const int forms = data[0] % 3;
  for (int k = 0; k < 4; ++k) {
    if ((forms == 0 && k >= 2) || (forms == 1 && k < 2)) continue;
    kestov::fuzz::WriteBytes(folder / names[k], inputs[k]);
    if (Bytes(folder / names[k]) != inputs[k]) Fail("could not write the input file", names[k]);
  }
  fs::current_path(folder);
  std::ostringstream out;
  std::ostringstream err;
  int status = 0;
  kestov::fuzz::RunCatchingTermination(
      [&] { status = kestov::cli::RunCommandLine(arguments, out, err); });
  if (status < 0 || status > 2) Fail("unexpected exit status", std::to_string(status));
  for (int k = 0; k < 4; ++k) {
    if (!fs::exists(folder / names[k])) continue;
    if (Bytes(folder / names[k]) != inputs[k]) Fail("the run changed its input file", names[k]);
  }
  fs::current_path(kestov::fuzz::WorkFolder());
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
