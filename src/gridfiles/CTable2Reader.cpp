/*
 * Reads a file holding one lattice of longitude and latitude shifts behind a fixed header.
 * OpenCTable2File builds the reader and runs Open, which tests the header before anything is kept
 * and records a single sub-grid with its edges in degrees; the reader is handed out only when Open
 * returns an empty message. ReadRow then fetches one row of nodes at a time and turns its radians
 * into seconds of arc. Its calls share one byte buffer, so two of them must not run at once on the
 * same reader.
 */
#include "gridfiles/CTable2Reader.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "gridfiles/ByteOrder.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/LatticeChecks.hpp"

namespace kestov {
namespace {

constexpr std::int64_t kHeaderBytes = 160;
constexpr std::int64_t kNodeBytes = 8;  // two 32-bit reals
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kSecondsPerRadian = 648000.0 / std::numbers::pi;

// 648000 is 180 x 3600, so one radian is about 206264.8 seconds; a shift of 0.00001 radians
// becomes about 2.0626.
float ToSeconds(float radians) {
  return static_cast<float>(static_cast<double>(radians) * kSecondsPerRadian);
}

class CTable2File final : public ShiftGridFile {
 public:
  explicit CTable2File(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}

  std::string Open();

  bool ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) override {
    if (!ReadRowBytes(*bytes_, kHeaderBytes, kNodeBytes, subGrid, row, out, buffer_)) return false;
    const std::size_t columns = out.lat.size();
    for (std::size_t k = 0; k < columns; ++k) {
      // Node k starts 8 x k bytes into the row: node 3 has its longitude at bytes 24 to 27 and its
      // latitude at 28 to 31.
      const std::uint8_t* at = buffer_.data() + kNodeBytes * k;
      out.lon[k] = ToSeconds(FloatAt(at, false));  // CTable2 is little-endian
      out.lat[k] = ToSeconds(FloatAt(at + 4, false));
    }
    UnknownAccuracies(out);
    return true;
  }

 private:
  std::unique_ptr<ByteSource> bytes_;
  std::vector<std::uint8_t> buffer_;
};

std::string CTable2File::Open() {
  facts_.form = GridFileForm::kCTable2;
  const std::int64_t size = bytes_->Size();
  std::array<std::uint8_t, kHeaderBytes> header{};
  if (size < kHeaderBytes || !bytes_->ReadAt(0, header)) {
    return "the header is truncated: the file has " + std::to_string(size) +
           " bytes, its header takes 160";
  }
  if (TrimmedField(header.data(), 16) != "CTABLE V2") return "the label is not CTABLE V2";
  const auto real = [&](int at) { return DoubleAt(&header[at], false); };
  const auto count = [&](int at) {
    // Read as signed, so four bytes of FF give -1 and fail the test for at least 2 below instead
    // of passing as 4294967295.
    return static_cast<std::int32_t>(Uint32At(&header[at], false));
  };
  const double west = real(96), south = real(104), lonStep = real(112), latStep = real(120);
  const std::int32_t columns = count(128), rows = count(132);
  const std::pair<const char*, double> fields[] = {{"the west edge", west},
                                                   {"the south edge", south},
                                                   {"the longitude spacing", lonStep},
                                                   {"the latitude spacing", latStep}};
  // An infinite spacing would pass the test for a positive one, so all four reals must be finite
  // first.
  for (const auto& [field, v] : fields) {
    if (!std::isfinite(v)) return std::string(field) + " is not a number";
  }
  for (const auto& [field, v] : {fields[2], fields[3]}) {
    if (!(v > 0)) return std::string(field) + " is " + ShortestText(v) + " radians, not positive";
  }
  // PROJ interpolates between nodes: a lattice needs two of each.
  for (const auto& [field, n] :
       {std::pair{"the number of columns", columns}, std::pair{"the number of rows", rows}}) {
    if (n < 2) return std::string(field) + " is " + std::to_string(n) + ", not at least 2";
  }
  SubGridFacts grid;
  grid.name = "1";  // the form names no grid
  grid.unit = AngleUnit::kDegrees;
  grid.rows = rows;
  grid.columns = columns;
  LatticeExtent& e = grid.extent;
  e.west = west * kDegreesPerRadian;
  e.south = south * kDegreesPerRadian;
  e.lonStep = lonStep * kDegreesPerRadian;
  e.latStep = latStep * kDegreesPerRadian;
  // The far edges follow from the steps between nodes, one fewer than the nodes: 3 columns spaced
  // 0.5 degrees from a west edge of 10 end at 10 + 2 x 0.5 = 11.
  e.east = e.west + static_cast<double>(columns - 1) * e.lonStep;
  e.north = e.south + static_cast<double>(rows - 1) * e.latStep;
  if (std::string error = CheckLatticeOnSphere(
          grid, "the south edge", "the north edge (the south edge plus the rows)", "the west edge",
          "the latitude spacing", "the longitude spacing");
      !error.empty()) {
    return error;
  }
  if (std::string error = RequireNodeBytes(size, kHeaderBytes, grid, kNodeBytes); !error.empty()) {
    return error;
  }
  // A header that fails a check has returned before this, so the sub-grid is listed only for an
  // accepted file.
  facts_.subGrids.push_back(std::move(grid));
  return {};
}

}  // namespace

// On an error the reader is destroyed here together with the byte source it owns, and only the
// message goes back.
OpenedGridFile OpenCTable2File(std::unique_ptr<ByteSource> bytes) {
  auto file = std::make_unique<CTable2File>(std::move(bytes));
  OpenedGridFile opened;
  opened.error = file->Open();
  if (opened.error.empty()) opened.file = std::move(file);
  return opened;
}

}  // namespace kestov
