#include "gridfiles/ShiftGridFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "gridfiles/GeoTiffReader.hpp"
#include "gridfiles/Ntv2Reader.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

class FileBytes final : public ByteSource {
 public:
  FileBytes(int descriptor, std::int64_t size) : descriptor_(descriptor), size_(size) {}
  ~FileBytes() override { close(descriptor_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  std::int64_t Size() const override { return size_; }
  // The readers check every offset against Size() first; a read beyond the end gets no bytes
  // from pread and fails.
  bool ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int descriptor_;
  std::int64_t size_;
};

// Trailing zero bits of a double's significand: the more, the rounder the number.
int Roundness(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value) & ((std::uint64_t{1} << 52) - 1);
  return bits == 0 ? 64 : std::countr_zero(bits);
}

using namespace std::string_view_literals;

bool IsNtv2(std::string_view first) { return first.starts_with("NUM_OREC"); }

// The byte-order mark, then 42 (TIFF) or 43 (BigTIFF) in that byte order.
bool IsTiff(std::string_view first) {
  return first.starts_with("II*\0"sv) || first.starts_with("MM\0*"sv) ||
         first.starts_with("II+\0"sv) || first.starts_with("MM\0+"sv);
}

// One row per grid-file form: every fact a decision about the form needs, and its reader.
struct GridFileFormRow {
  GridFileForm form;
  std::string_view title;  // in messages
  std::string_view word;   // in info --json
  std::string_view told;   // what its first bytes are, in the message of a file of no form
  bool (*detect)(std::string_view firstBytes);
  OpenedGridFile (*open)(std::unique_ptr<ByteSource> bytes);
};

constexpr GridFileFormRow kGridFileForms[] = {
    {GridFileForm::kNtv2, "NTv2", "ntv2", "an NTv2 file (NUM_OREC)", &IsNtv2, &OpenNtv2File},
    {GridFileForm::kGeoTiff, "GeoTIFF", "geotiff", "a TIFF file", &IsTiff, &OpenGeoTiffFile},
    // Text has no first bytes of its own: it is read where --from names it (NodeText.hpp).
    {GridFileForm::kText, "text", "text", "", nullptr, nullptr},
};

const GridFileFormRow& RowOf(GridFileForm form) {
  for (const GridFileFormRow& row : kGridFileForms) {
    if (row.form == form) return row;
  }
  std::abort();  // every form has its row
}

}  // namespace

std::string_view GridFileFormTitle(GridFileForm form) { return RowOf(form).title; }

std::string_view GridFileFormWord(GridFileForm form) { return RowOf(form).word; }

bool MemoryBytes::ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  if (offset < 0 || offset > size || static_cast<std::int64_t>(bytes.size()) > size - offset) {
    return false;
  }
  if (!bytes.empty()) std::memcpy(bytes.data(), bytes_.data() + offset, bytes.size());
  return true;
}

std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<FileBytes>(descriptor, static_cast<std::int64_t>(status.st_size));
}

double DegreesToArcSeconds(double degrees) {
  const double nearest = degrees * 3600.0;
  if (!std::isfinite(nearest)) return nearest;
  double best = nearest;
  bool found = false;
  const double inf = std::numeric_limits<double>::infinity();
  const double candidates[] = {nearest, std::nextafter(nearest, -inf),
                               std::nextafter(nearest, inf)};
  for (double c : candidates) {
    if (c / 3600.0 != degrees) continue;
    if (!found || Roundness(c) > Roundness(best)) best = c;
    found = true;
  }
  return best;
}

LatticeExtent ExtentInArcSeconds(const SubGridFacts& grid) {
  if (grid.unit == AngleUnit::kArcSeconds) return grid.extent;
  const LatticeExtent& d = grid.extent;
  LatticeExtent s;
  s.north = DegreesToArcSeconds(d.north);
  s.west = DegreesToArcSeconds(d.west);
  s.latStep = DegreesToArcSeconds(d.latStep);
  s.lonStep = DegreesToArcSeconds(d.lonStep);
  s.south = s.north - static_cast<double>(grid.rows - 1) * s.latStep;
  s.east = s.west + static_cast<double>(grid.columns - 1) * s.lonStep;
  return s;
}

LatticeExtent ExtentInDegrees(const SubGridFacts& grid) {
  if (grid.unit == AngleUnit::kDegrees) return grid.extent;
  const LatticeExtent& s = grid.extent;
  return {s.south / 3600.0, s.north / 3600.0,   s.west / 3600.0,
          s.east / 3600.0,  s.latStep / 3600.0, s.lonStep / 3600.0};
}

DetectedForm DetectGridFileForm(std::span<const std::uint8_t> first) {
  DetectedForm detected;
  const std::string_view text(reinterpret_cast<const char*>(first.data()), first.size());
  for (const GridFileFormRow& row : kGridFileForms) {
    if (row.detect != nullptr && row.detect(text)) {
      detected.known = true;
      detected.form = row.form;
      return detected;
    }
  }
  if (first.empty()) {
    detected.found = "an empty file";
    return detected;
  }
  detected.found = "the bytes " + QuotedBytes(text.substr(0, kDetectionBytes), kDetectionBytes);
  return detected;
}

OpenedGridFile OpenShiftGridFile(std::unique_ptr<ByteSource> bytes) {
  std::uint8_t first[kDetectionBytes] = {};
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::int64_t>(bytes->Size(), kDetectionBytes));
  OpenedGridFile opened;
  if (!bytes->ReadAt(0, std::span<std::uint8_t>(first, n))) {
    opened.error = "its first bytes cannot be read";
    return opened;
  }
  const DetectedForm detected = DetectGridFileForm(std::span<const std::uint8_t>(first, n));
  if (!detected.known) {
    std::string forms;
    for (const GridFileFormRow& row : kGridFileForms) {
      if (row.detect == nullptr) continue;
      forms += std::string(forms.empty() ? "neither " : " nor ") + std::string(row.told);
    }
    opened.error = forms + ": " + detected.found;
    return opened;
  }
  return RowOf(detected.form).open(std::move(bytes));
}

}  // namespace kestov
