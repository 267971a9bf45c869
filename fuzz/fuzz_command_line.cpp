// Whole command-line runs driven by arbitrary arguments (one per line of the input), each run in
// a folder of its own, over a pair that is either a fixed 30 x 9 pair (binary, ASCII transfer or
// both) or made from the input itself: its header texts byte for byte, its counts, edges and
// spacings, and its values (decimals that both forms hold alike, or any 32-bit pattern in a
// binary pair), under a name that may not be UTF-8. Every run must end, with a status of 0, 1 or
// 2 or through the one early-end path, without a crash or an exception, and must leave what a
// user may count on: the input pair unchanged; no temporary file; nothing at all after a failure;
// JSON that parses; NTv2 and GeoTIFF exports that the project's own reader opens and that hold
// the pair's values at the pair's nodes.
//
// The first byte chooses: bits 0-1 the forms of the pair (0 binary, 1 ASCII transfer, 2 both;
// a pair made from the input has one form, binary for 2), bit 7 a pair made from the input,
// bit 6 a name that is not UTF-8, bit 5 values of any bit pattern (binary only). A pair made from
// the input then takes 56 + 8 bytes of header texts, one byte each for the column and row
// counts, the west edge, the south edge and the two spacings, and 2 bytes (4 for bit 5) per
// value, latitude file first, row by row; the rest of the input is the arguments.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.hpp"
#include "cli/CommandLine.hpp"
#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "gridfiles/ShiftGridFile.hpp"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_command_line: %s: %s\n", what, detail.c_str());
  std::abort();
}

// Text records into a string, each followed by CR LF, as a text file holds them.
class StringSink final : public kestov::RecordSink {
 public:
  void PutRecord(std::string_view record) override {
    text.append(record);
    text.append("\r\n");
  }
  std::string text;
};

// A pair in memory: header and values (row i from the south, column k from the west).
struct Pair {
  kestov::GridHeader header;
  std::vector<float> lat, lon;  // nr x nc
  float Lat(std::int64_t i, std::int64_t k) const {
    return lat[static_cast<std::size_t>(i * header.nc + k)];
  }
  float Lon(std::int64_t i, std::int64_t k) const {
    return lon[static_cast<std::size_t>(i * header.nc + k)];
  }
};

// The binary file of one component, written byte by byte: a header that does not fit its first
// record (fewer than 23 columns) overlaps the first rows, as such a file would.
std::string BinaryFile(const Pair& pair, const std::vector<float>& values) {
  const std::int64_t nc = pair.header.nc;
  const std::int64_t length = kestov::BinaryRecordLength(pair.header.nc);
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(
                        (pair.header.nr + 1) * length, std::int64_t{kestov::kBinaryHeaderBytes})),
                    '\0');
  for (std::int64_t i = 0; i < pair.header.nr; ++i) {
    std::memcpy(bytes.data() + (i + 1) * length + 4, values.data() + i * nc,
                static_cast<std::size_t>(nc) * 4);
  }
  const auto header = kestov::EncodeBinaryHeader(pair.header);
  std::memcpy(bytes.data(), header.data(), header.size());
  return bytes;
}

std::string AsciiFile(const Pair& pair, const std::vector<float>& values) {
  StringSink sink;
  kestov::WriteAsciiHeader(sink, pair.header);
  const auto nc = static_cast<std::size_t>(pair.header.nc);
  for (std::int32_t i = 0; i < pair.header.nr; ++i) {
    kestov::WriteAsciiRow(sink, std::span<const float>(values.data() + i * nc, nc));
  }
  return sink.text;
}

// The fixed pair: 30 x 9 nodes at 0.25 degrees from 80 W, 40 N, values both forms hold alike.
Pair FixedPair() {
  Pair pair;
  pair.header = kestov::ExtractedRegionHeader(30, 9, -80.0f, 0.25f, 40.0f, 0.25f);
  for (std::int32_t i = 0; i < 9; ++i) {
    for (std::int32_t k = 0; k < 30; ++k) {
      pair.lat.push_back(0.25f * static_cast<float>(k - i));
      pair.lon.push_back(-1.5f + 0.125f * static_cast<float>(i));
    }
  }
  return pair;
}

// Reads the input from `at` on; zeros once it runs out.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// A pair made from the input.
Pair PairFromInput(Reader& in, bool anyBits) {
  Pair pair;
  for (char& c : pair.header.identification) c = static_cast<char>(in.Byte());
  for (char& c : pair.header.software) c = static_cast<char>(in.Byte());
  pair.header.nc = in.Byte() % 40 + 1;
  pair.header.nr = in.Byte() % 24 + 1;
  pair.header.nz = 1;
  pair.header.xmin = -180.0f + static_cast<float>(in.Byte()) * 1.5f;
  pair.header.ymin = -90.0f + static_cast<float>(in.Byte()) * 0.75f;
  static const float kSpacings[] = {0.25f, 0.5f, 1.0f, 1.0f / 120.0f, 0.1f, 2.5f, 1e-3f, 7.0f};
  pair.header.dx = kSpacings[in.Byte() % 8];
  pair.header.dy = kSpacings[in.Byte() % 8];
  pair.header.angle = 0.0f;
  const std::size_t nodes = static_cast<std::size_t>(pair.header.nc) * pair.header.nr;
  for (std::vector<float>* values : {&pair.lat, &pair.lon}) {
    for (std::size_t n = 0; n < nodes; ++n) {
      if (anyBits) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) word |= std::uint32_t{in.Byte()} << (8 * b);
        float v;
        std::memcpy(&v, &word, 4);
        values->push_back(v);
      } else {
        // Thousandths from -32.768 to 32.767, as the ASCII transfer reader takes their text.
        const auto count = static_cast<std::int16_t>(in.Byte() | in.Byte() << 8);
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%s%d.%03d", count < 0 ? "-" : "",
                                         std::abs(count) / 1000, std::abs(count) % 1000);
        float v = 0;
        std::from_chars(text, text + length, v);
        values->push_back(v);
      }
    }
  }
  return pair;
}

// Pictures of thousands of pixels take a second or more each: a width above 1600 (or one in a
// form this target does not read as a plain number) is left to the tests.
bool CostlyWidth(const std::vector<std::string>& arguments) {
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    std::string value;
    if (arguments[n] == "--width" && n + 1 < arguments.size()) {
      value = arguments[n + 1];
    } else if (arguments[n].rfind("--width=", 0) == 0) {
      value = arguments[n].substr(8);
    } else {
      continue;
    }
    if (value.find_first_of("0123456789") == std::string::npos) continue;  // a usage error
    int width = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), width);
    if (error != std::errc() || end != value.data() + value.size() || width > 1600) return true;
  }
  return false;
}

// An NTv2 or GeoTIFF export read back by the project's reader: one sub-grid whose nodes are
// nodes of the pair, holding the pair's values there (the GeoTIFF negates the longitude shifts
// and the reader turns them back).
void CheckExport(const fs::path& path, const Pair& pair) {
  kestov::OpenedGridFile opened = kestov::OpenShiftGridFile(kestov::OpenFileBytes(path.string()));
  if (!opened.file) Fail("an export the reader refuses", path.string() + ": " + opened.error);
  const kestov::GridFileFacts& facts = opened.file->facts();
  if (facts.subGrids.size() != 1) Fail("an export of several sub-grids", path.string());
  const kestov::SubGridFacts& grid = facts.subGrids[0];
  const kestov::LatticeExtent extent = kestov::ExtentInDegrees(grid);
  const kestov::GridHeader& h = pair.header;
  // The pair's column and row of the export's first node.
  const double k0 = std::round((extent.west - h.xmin) / h.dx);
  const double i0 = std::round((extent.south - h.ymin) / h.dy);
  if (!(k0 >= 0 && i0 >= 0 && k0 + grid.columns <= h.nc && i0 + grid.rows <= h.nr)) {
    return;  // not this pair (a path the arguments named elsewhere)
  }
  const auto n = static_cast<std::size_t>(grid.columns);
  std::vector<float> lat(n), lon(n);
  for (std::int64_t r = 0; r < grid.rows; ++r) {
    if (!opened.file->ReadRow(0, r, {lat, lon, {}, {}})) {
      Fail("an export row the reader cannot read", path.string() + ": " + opened.file->error());
    }
    for (std::int64_t c = 0; c < grid.columns; ++c) {
      const auto i = static_cast<std::int64_t>(i0) + r;
      const auto k = static_cast<std::int64_t>(k0) + c;
      const auto at = static_cast<std::size_t>(c);
      if (lat[at] != pair.Lat(i, k) || lon[at] != pair.Lon(i, k)) {
        Fail("an export that does not hold the pair's values",
             path.string() + " row " + std::to_string(r) + " column " + std::to_string(c));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Pair fixed = FixedPair();
  static std::uint64_t runs = 0;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const bool fromInput = (choice & 0x80) != 0;
  const bool anyBits = fromInput && (choice & 0x20) != 0;
  Reader in{data, size, 1};
  const Pair pair = fromInput ? PairFromInput(in, anyBits) : fixed;
  const std::string basename = (choice & 0x40) != 0 ? "k\xe9rn\xff" : "kerno";

  std::vector<std::string> arguments;
  const std::string text(reinterpret_cast<const char*>(data + in.at), size - std::min(in.at, size));
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    std::string argument = text.substr(from, end == std::string::npos ? end : end - from);
    // The pair's name stands for the basename used.
    for (std::size_t at = argument.find("kerno"); at != std::string::npos;
         at = argument.find("kerno", at + basename.size())) {
      argument.replace(at, 5, basename);
    }
    arguments.push_back(argument);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  if (CostlyWidth(arguments)) return 0;

  const fs::path folder = kestov::fuzz::WorkFolder() / ("run-" + std::to_string(++runs));
  fs::create_directory(folder);
  // The binary pair, the ASCII transfer pair or both; values of any bits only in binary.
  int forms = choice % 4 == 3 ? 0 : choice % 4;
  if (fromInput && (forms == 2 || anyBits)) forms = 0;
  std::vector<std::pair<std::string, std::string>> inputs;
  if (forms != 1) {
    inputs.emplace_back(basename + ".las", BinaryFile(pair, pair.lat));
    inputs.emplace_back(basename + ".los", BinaryFile(pair, pair.lon));
  }
  if (forms != 0) {
    inputs.emplace_back(basename + ".laa", AsciiFile(pair, pair.lat));
    inputs.emplace_back(basename + ".loa", AsciiFile(pair, pair.lon));
  }
  std::set<std::string> inputNames;
  for (const auto& [name, bytes] : inputs) {
    kestov::fuzz::WriteBytes(folder / name, bytes);
    if (Bytes(folder / name) != bytes) Fail("could not write the input file", name);
    inputNames.insert(name);
  }

  fs::current_path(folder);
  std::ostringstream out;
  std::ostringstream err;
  int status = 0;
  const bool ended = kestov::fuzz::RunCatchingTermination(
      [&] { status = kestov::cli::RunCommandLine(arguments, out, err); });
  fs::current_path(kestov::fuzz::WorkFolder());
  if (status < 0 || status > 2) Fail("unexpected exit status", std::to_string(status));

  for (const auto& [name, bytes] : inputs) {
    if (Bytes(folder / name) != bytes) Fail("the run changed its input file", name);
  }
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".kestov-") != std::string::npos && name.size() >= 4 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0) {
      Fail("a temporary file remains", name);
    }
    names.insert(name);
  }
  const bool succeeded = ended && status == 0;
  if (!succeeded && names != inputNames) Fail("a failed run left a file", *names.rbegin());

  const std::string printed = out.str();
  if (succeeded && !printed.empty() && printed[0] == '{') {
    try {
      [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(printed);
    } catch (const nlohmann::json::exception& e) {
      Fail("info --json printed what is not JSON", e.what());
    }
  }
  if (succeeded) {
    for (const std::string& name : names) {
      if (inputNames.count(name) != 0 || name.size() < 4) continue;
      const std::string extension = name.substr(name.size() - 4);
      if (extension == ".gsb" || extension == ".tif") CheckExport(folder / name, pair);
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
