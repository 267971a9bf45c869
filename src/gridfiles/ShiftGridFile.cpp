/*
 * Tells a grid file's form from its first bytes and hands the file to that form's reader. One
 * table, kGridFileForms, drives detection, opening, messages and extension lookup, so these agree
 * on what a form is. OpenShiftGridFile reads up to kDetectionBytes bytes through a ByteSource,
 * finds the matching row, and moves the source into that row's open function. The rest serves the
 * readers and their callers: byte sources over a file or memory, extents converted between degrees
 * and seconds of arc, the stated CRS of either side, and row checks for forms of one grid.
 */
#include "gridfiles/ShiftGridFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "gridfiles/CTable2Reader.hpp"
#include "gridfiles/GeoTiffReader.hpp"
#include "gridfiles/GgxfReader.hpp"
#include "gridfiles/GraphicsPairReader.hpp"
#include "gridfiles/Ntv1Reader.hpp"
#include "gridfiles/Ntv2Reader.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

// Owns the descriptor and closes it on destruction; copying is deleted because two owners would
// close the same descriptor twice. The size is the one taken at opening and is not refreshed if
// the file changes.
class FileBytes final : public ByteSource {
 public:
  FileBytes(int descriptor, std::int64_t size) : descriptor_(descriptor), size_(size) {}
  ~FileBytes() override { close(descriptor_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  std::int64_t Size() const override { return size_; }
  int Descriptor() const override { return descriptor_; }
  // The readers check every offset against Size() first; a read beyond the end gets no bytes
  // from pread and fails.
  bool ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) override {
    // pread may give fewer bytes than asked, so the loop continues from `done` until the span is
    // full. An empty span succeeds without a read.
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (got < 0 && errno == EINTR) continue;
      // Zero means end of file; without this return the loop would never end there.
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
  // Keeps the 52 stored fraction bits, without sign and exponent. 1.0 has none set and scores 64,
  // above the 51 that 1.5 gets from its single top bit.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value) & ((std::uint64_t{1} << 52) - 1);
  return bits == 0 ? 64 : std::countr_zero(bits);
}

using namespace std::string_view_literals;

bool IsNtv2(std::string_view first) { return first.starts_with("NUM_OREC"); }

// The byte-order mark, then 42 (TIFF) or 43 (BigTIFF) in that byte order.
bool IsTiff(std::string_view first) {
  // The sv suffix keeps the NUL inside each literal. As plain C strings they would stop at it, and
  // "MM\0*" would match any file that begins with "MM".
  return first.starts_with("II*\0"sv) || first.starts_with("MM\0*"sv) ||
         first.starts_with("II+\0"sv) || first.starts_with("MM\0+"sv);
}

bool IsNtv1(std::string_view first) { return first.starts_with("HEADER"); }
// The label NUL-padded to 16 bytes, as the form has it; or blank-padded.
bool IsCTable2(std::string_view first) { return first.starts_with("CTABLE V2"); }
bool IsDsaa(std::string_view first) { return first.starts_with("DSAA"); }

// The adapters from here on drop the naming argument, which one-file forms do not need, so that
// each reader fits the table's `open` pointer.
OpenedGridFile OpenNtv2(std::unique_ptr<ByteSource> bytes, const GridFileNaming&) {
  return OpenNtv2File(std::move(bytes));
}
OpenedGridFile OpenGeoTiff(std::unique_ptr<ByteSource> bytes, const GridFileNaming&) {
  return OpenGeoTiffFile(std::move(bytes));
}
OpenedGridFile OpenNtv1(std::unique_ptr<ByteSource> bytes, const GridFileNaming&) {
  return OpenNtv1File(std::move(bytes));
}
OpenedGridFile OpenCTable2(std::unique_ptr<ByteSource> bytes, const GridFileNaming&) {
  return OpenCTable2File(std::move(bytes));
}

// Extensions are written in lower case with their dot, because FormOfExtension lowers only the
// name it is given before comparing.
constexpr std::string_view kNtv2Extensions[] = {".gsb"};
constexpr std::string_view kTiffExtensions[] = {".tif", ".tiff"};
constexpr std::string_view kNtv1Extensions[] = {".dat"};
constexpr std::string_view kCTable2Extensions[] = {".ct2"};
constexpr std::string_view kDsaaExtensions[] = {".lag", ".log", ".lam", ".lom"};
// HDF5's signature, which a NetCDF4 file opens with.
bool IsHdf5(std::string_view first) { return first.starts_with("\x89HDF\r\n\x1a\n"sv); }
OpenedGridFile OpenGgxf(std::unique_ptr<ByteSource> bytes, const GridFileNaming&) {
  return OpenGgxfFile(std::move(bytes));
}
constexpr std::string_view kGgxfExtensions[] = {".ggxf", ".nc"};

// One row per grid-file form: every fact a decision about the form needs, and its reader.
struct GridFileFormRow {
  GridFileForm form;
  std::string_view title;  // in messages
  std::string_view word;   // in info --json
  std::string_view told;   // what its first bytes are, in the message of a file of no form
  std::span<const std::string_view> extensions;  // the names such files usually have
  bool (*detect)(std::string_view firstBytes);
  OpenedGridFile (*open)(std::unique_ptr<ByteSource> bytes, const GridFileNaming& naming);
};

// No two rows share an extension or can match the same first bytes, so row order does not decide a
// result, only the order of forms in the refusal message. The text row's null `detect` must be
// skipped by loops that call it; its null `open` is not reached, since detection cannot yield that
// form.
constexpr GridFileFormRow kGridFileForms[] = {
    {GridFileForm::kNtv2, "NTv2", "ntv2", "an NTv2 file (NUM_OREC)", kNtv2Extensions, &IsNtv2,
     &OpenNtv2},
    {GridFileForm::kGeoTiff, "GeoTIFF", "geotiff", "a TIFF file", kTiffExtensions, &IsTiff,
     &OpenGeoTiff},
    {GridFileForm::kNtv1, "NTv1", "ntv1", "an NTv1 file (HEADER)", kNtv1Extensions, &IsNtv1,
     &OpenNtv1},
    {GridFileForm::kCTable2, "CTable2", "ctable2", "a CTable2 file (CTABLE V2)", kCTable2Extensions,
     &IsCTable2, &OpenCTable2},
    {GridFileForm::kGraphics, "DSAA graphics pair", "graphics", "a DSAA grid", kDsaaExtensions,
     &IsDsaa, &OpenGraphicsPair},
    {GridFileForm::kGgxf, "GGXF", "ggxf", "a NetCDF4 file", kGgxfExtensions, &IsHdf5, &OpenGgxf},
    // Text has no first bytes of its own: it is read where --from names it (NodeText.hpp).
    {GridFileForm::kText, "text", "text", "", {}, nullptr, nullptr},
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
  // Comparing with size - offset avoids a sum that could overflow; the earlier tests keep the
  // difference from being negative. With 10 bytes held, 3 bytes at offset 8 fail because only 2
  // remain.
  if (offset < 0 || offset > size || static_cast<std::int64_t>(bytes.size()) > size - offset) {
    return false;
  }
  // memcpy must not be given a null pointer even for zero bytes, and an empty span may hold one.
  if (!bytes.empty()) std::memcpy(bytes.data(), bytes_.data() + offset, bytes.size());
  return true;
}

std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  // The check is made on the open descriptor, not the path, so it concerns the very file that will
  // be read. No FileBytes owns the descriptor yet, so this branch must close it.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<FileBytes>(descriptor, static_cast<std::int64_t>(status.st_size));
}

// Tries the rounded product and the doubles on either side of it, and keeps one whose division by
// 3600 gives `degrees` exactly. For 1.5 the product 5400 divides back and its neighbours do not.
// If none divides back, the plain product is returned.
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
    // The first candidate that divides back is taken even if the plain product is rounder; after
    // that only a strictly rounder one replaces it. For 0 the neighbouring subnormals also divide
    // to 0, but 0 scores 64 and stays.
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
  // Edges lie one step fewer than the count away. North 50 degrees, step 0.5 and 3 rows give
  // 180000 - 2 x 1800 = 176400 seconds, which is 49 degrees. Converting south by itself could
  // leave it slightly off the lattice of the converted north and step.
  s.south = s.north - static_cast<double>(grid.rows - 1) * s.latStep;
  s.east = s.west + static_cast<double>(grid.columns - 1) * s.lonStep;
  return s;
}

LatticeExtent ExtentInDegrees(const SubGridFacts& grid) {
  if (grid.unit == AngleUnit::kDegrees) return grid.extent;
  const LatticeExtent& s = grid.extent;
  // Here all six values are divided independently; south and east are not rebuilt from the counts.
  return {s.south / 3600.0, s.north / 3600.0,   s.west / 3600.0,
          s.east / 3600.0,  s.latStep / 3600.0, s.lonStep / 3600.0};
}

namespace {

// An NTv2 overview takes precedence over the CRS fields and yields axes alone, leaving the name
// empty and the EPSG code 0.
std::optional<StatedCrs> StatedSide(const GridFileFacts& facts, bool target) {
  if (facts.ntv2) {
    const Ntv2Overview& o = *facts.ntv2;
    StatedCrs crs;
    crs.axes =
        target ? EllipsoidAxes{o.majorTo, o.minorTo} : EllipsoidAxes{o.majorFrom, o.minorFrom};
    // Known() turns away zero, negative and NaN axes, but an infinity is greater than 0 and needs
    // the finite test.
    if (!crs.axes.Known() || !std::isfinite(crs.axes.major) || !std::isfinite(crs.axes.minor)) {
      return std::nullopt;
    }
    return crs;
  }
  return target ? facts.targetCrs : facts.sourceCrs;
}

}  // namespace

std::optional<StatedCrs> SourceCrsOf(const GridFileFacts& facts) {
  return StatedSide(facts, false);
}

std::optional<StatedCrs> TargetCrsOf(const GridFileFacts& facts) { return StatedSide(facts, true); }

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
  // An empty span reaches this point because starts_with needs the whole label to be present.
  if (first.empty()) {
    detected.found = "an empty file";
    return detected;
  }
  detected.found = "the bytes " + QuotedBytes(text.substr(0, kDetectionBytes), kDetectionBytes);
  return detected;
}

std::optional<GridFileForm> FormOfExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A slash after the last dot means that the dot belongs to a directory: "grids.gsb/readme" has
  // no extension.
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string extension(name.substr(dot));
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be,
  // hence the cast to unsigned char.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const GridFileFormRow& row : kGridFileForms) {
    for (std::string_view e : row.extensions) {
      if (e == extension) return row.form;
    }
  }
  return std::nullopt;
}

// Looks only at the first sub-grid, so `facts_.subGrids` must already be filled, and an index
// other than 0 is refused. The accuracy spans are not checked here. Messages count rows from 1.
bool ShiftGridFile::HoldsRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) {
  const SubGridFacts& grid = facts_.subGrids.front();
  const auto columns = static_cast<std::size_t>(grid.columns);
  if (subGrid == 0 && row >= 0 && row < grid.rows && out.lat.size() == columns &&
      out.lon.size() == columns) {
    return true;
  }
  error_ = "row " + std::to_string(row + 1) + " is not a row of the grid";
  return false;
}

bool ShiftGridFile::ReadRowBytes(ByteSource& bytes, std::int64_t first, std::int64_t nodeBytes,
                                 std::size_t subGrid, std::int64_t row, const ShiftRow& out,
                                 std::vector<std::uint8_t>& buffer) {
  // Must come before the offset is formed: it bounds `row`, which is multiplied below.
  if (!HoldsRow(subGrid, row, out)) return false;
  const std::int64_t columns = facts_.subGrids.front().columns;
  buffer.resize(static_cast<std::size_t>(columns * nodeBytes));
  // With `first` 100, 5 columns and 8-byte nodes, row 2 is the 40 bytes from 100 + 2 x 5 x 8 =
  // 180. They arrive undecoded, for the caller to interpret.
  if (!bytes.ReadAt(first + row * columns * nodeBytes, buffer)) {
    error_ = "the file does not hold row " + std::to_string(row + 1);
    return false;
  }
  return true;
}

void UnknownAccuracies(const ShiftRow& out) {
  // Both spans must be given; if either is empty, neither is filled.
  if (out.latAccuracy.empty() || out.lonAccuracy.empty()) return;
  std::fill(out.latAccuracy.begin(), out.latAccuracy.end(), -1.0f);
  std::fill(out.lonAccuracy.begin(), out.lonAccuracy.end(), -1.0f);
}

OpenedGridFile OpenShiftGridFile(std::unique_ptr<ByteSource> bytes, const GridFileNaming& naming) {
  std::uint8_t first[kDetectionBytes] = {};
  // A file shorter than the detection length is read only as far as it goes. An empty one asks for
  // zero bytes, which succeeds, and is then reported as an empty file.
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
  // The reader takes ownership, so `bytes` is null from here on. The assignment replaces the whole
  // result, which is why the note is set after it.
  opened = RowOf(detected.form).open(std::move(bytes), naming);
  // The bytes decide; a name that says otherwise is worth a word.
  if (const std::optional<GridFileForm> named = FormOfExtension(naming.name);
      named && *named != detected.form) {
    // Added whether or not the reader succeeded. A file named "a.tif" that begins with NUM_OREC is
    // still read as NTv2.
    opened.note = "its name is that of " + std::string(RowOf(*named).told) +
                  ", its first bytes those of " + std::string(RowOf(detected.form).told) +
                  ": read as " + std::string(RowOf(detected.form).title);
  }
  return opened;
}

}  // namespace kestov
