/*
 * Opens an NTv1 file and serves its one grid through the ShiftGridFile interface. OpenNtv1File
 * builds the reader, Open checks the header field by field and fills facts_, and the reader is
 * handed out only when Open returns an empty string. ReadRow turns each stored row round to run
 * west to east and narrows its 64-bit shifts to floats. Each row read also updates the largest
 * rounding move, so what ValuesNote says depends on the rows read before it is asked.
 */
#include "gridfiles/Ntv1Reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gridfiles/ByteOrder.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/LatticeChecks.hpp"

namespace kestov {
namespace {

constexpr std::int64_t kRecord = 16;
constexpr std::int64_t kHeaderRecords = 12;
constexpr std::int64_t kHeaderBytes = kHeaderRecords * kRecord;
constexpr std::int64_t kNodeBytes = 16;  // two 64-bit reals

// NTv1 is big-endian.
double RealAt(const std::uint8_t* at) { return DoubleAt(at, true); }

class Ntv1File final : public ShiftGridFile {
 public:
  explicit Ntv1File(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}

  std::string Open();

  bool ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) override {
    // A row that cannot be read returns here, before rowsRead_ is set, so it leaves the text of
    // ValuesNote as it was.
    if (!ReadRowBytes(*bytes_, kHeaderBytes, kNodeBytes, subGrid, row, out, buffer_)) return false;
    const std::size_t columns = out.lat.size();
    for (std::size_t k = 0; k < columns; ++k) {
      const std::uint8_t* at = buffer_.data() + kNodeBytes * k;
      // With 5 columns the stored node 0 goes to column 4 and the stored node 4 to column 0.
      const std::size_t column = columns - 1 - k;  // stored east to west
      const double lat = RealAt(at);
      const double lon = RealAt(at + 8);
      out.lat[column] = static_cast<float>(lat);
      out.lon[column] = static_cast<float>(lon);
      Narrowed(lat, out.lat[column]);
      Narrowed(lon, out.lon[column]);
    }
    UnknownAccuracies(out);
    rowsRead_ = true;
    return true;
  }

  std::string ValuesNote() const override {
    if (!rowsRead_) return "64-bit shifts, rounded to 32-bit reals as they are read";
    if (largestMove_ == 0) return "64-bit shifts, each exactly a 32-bit real";
    return "64-bit shifts rounded to 32-bit reals, which moves a node by at most " +
           TwoDigits(largestMove_) + " seconds of arc";
  }

 private:
  void Narrowed(double exact, float rounded) {
    // Widening the float back to double is exact, so the difference is the rounding itself: a
    // shift of 0.1 moves by about 1.5e-09.
    const double move = std::fabs(exact - static_cast<double>(rounded));
    // A NaN or infinite shift gives a move that is not finite. It is left out, so the maximum
    // stays a number that can be printed.
    if (std::isfinite(move)) largestMove_ = std::max(largestMove_, move);
  }

  std::unique_ptr<ByteSource> bytes_;
  std::vector<std::uint8_t> buffer_;
  double largestMove_ = 0;  // seconds of arc, over the rows read
  // Tells "nothing read yet" from "nothing moved", since largestMove_ is 0 in both cases.
  bool rowsRead_ = false;
};

std::string Ntv1File::Open() {
  facts_.form = GridFileForm::kNtv1;
  const std::int64_t size = bytes_->Size();
  std::array<std::uint8_t, kHeaderBytes> header{};
  if (size < kHeaderBytes || !bytes_->ReadAt(0, header)) {
    return "the header is truncated: the file has " + std::to_string(size) +
           " bytes, its 12 header records take 192";
  }
  if (TrimmedField(header.data(), 8) != "HEADER") return "the first record is not HEADER";
  const auto count = static_cast<std::int32_t>(Uint32At(header.data() + 8, true));
  if (count != kHeaderRecords) {
    return "HEADER gives " + std::to_string(count) + " records, not 12";
  }
  // The value follows the 8-byte label of its record, so value(1) reads bytes 24 to 31 of the
  // header.
  const auto value = [&](int record) { return RealAt(header.data() + record * kRecord + 8); };
  // Degrees, longitudes positive west.
  const double south = value(1), north = value(2), east = value(3), west = value(4),
               latStep = value(5), lonStep = value(6);
  const std::pair<const char*, double> fields[] = {{"S LAT", south},    {"N LAT", north},
                                                   {"E LONG", east},    {"W LONG", west},
                                                   {"N GRID", latStep}, {"W GRID", lonStep}};
  // Tested before the edges are compared, because an infinite N LAT would pass as north of S LAT.
  for (const auto& [field, v] : fields) {
    if (!std::isfinite(v)) return std::string(field) + " is not a number";
  }
  if (!(north > south)) {
    return "N LAT (" + ShortestText(north) + ") is not north of S LAT (" + ShortestText(south) +
           ")";
  }
  if (!(west > east)) {
    return "W LONG (" + ShortestText(west) + ", positive west) is not west of E LONG (" +
           ShortestText(east) + ")";
  }
  LatticeCounts counts;
  if (std::string error =
          CountedLattice({"N LAT - S LAT", "N GRID", north - south, latStep},
                         {"W LONG - E LONG", "W GRID", west - east, lonStep}, counts);
      !error.empty()) {
    return error;
  }
  SubGridFacts grid;
  grid.name = "1";  // the form names no grid
  grid.unit = AngleUnit::kDegrees;
  grid.rows = counts.rows;
  grid.columns = counts.columns;
  // Negation turns positive west into positive east and keeps the west edge first: W LONG 80 and E
  // LONG 70 become -80 and -70.
  grid.extent = {south, north, -west, -east, latStep, lonStep};
  if (std::string error =
          CheckLatticeOnSphere(grid, "S LAT", "N LAT", "W LONG", "N GRID", "W GRID");
      !error.empty()) {
    return error;
  }
  // The counts must be known by now: 3 rows of 5 columns take 192 + 15 * 16 = 432 bytes.
  if (std::string error = RequireNodeBytes(size, kHeaderBytes, grid, kNodeBytes); !error.empty()) {
    return error;
  }
  facts_.subGrids.push_back(std::move(grid));
  return {};
}

}  // namespace

// Precision 1 counts the digits after the point, which makes two significant digits. The longest
// such text of a double, like "-1.8e+308", is far shorter than the buffer, so the error code is
// not needed. to_chars writes no closing zero, hence the length taken from result.ptr.
std::string TwoDigits(double value) {
  char text[32];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 1);
  return std::string(text, result.ptr);
}

// On a refusal `opened.file` stays null, and the reader is destroyed on return together with the
// byte source it took over.
OpenedGridFile OpenNtv1File(std::unique_ptr<ByteSource> bytes) {
  auto file = std::make_unique<Ntv1File>(std::move(bytes));
  OpenedGridFile opened;
  opened.error = file->Open();
  if (opened.error.empty()) opened.file = std::move(file);
  return opened;
}

}  // namespace kestov
