// The grid files that PROJ applies, read behind one interface: an NTv2 file (.gsb), a PROJ
// GeoTIFF, an NTv1 or a CTable2 file, or a DSAA graphics pair that KESTOV writes, detected from
// its first bytes, yields the facts of its sub-grids (checked as a whole
// before any row is read) and their rows in one convention: rows south to north, columns west to
// east, shifts as 32-bit reals in seconds of arc, longitude shifts positive WEST (as in a TERVAL
// pair). Each format keeps its own precision: positions and spacings are 64-bit, in the unit the
// file holds them in (NTv2 seconds of arc, GeoTIFF degrees; NTv1 degrees; CTable2 radians,
// converted once to degrees).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestov {

// kText: node values from text (NodeText.hpp), named by --from, never told by its bytes.
enum class GridFileForm { kNtv2, kGeoTiff, kNtv1, kCTable2, kGraphics, kGgxf, kText };

// "NTv2", "GeoTIFF", "NTv1", "CTable2", "DSAA graphics pair", "GGXF", as messages name the form.
std::string_view GridFileFormTitle(GridFileForm form);
// "ntv2", "geotiff", "ntv1", "ctable2", "graphics", "ggxf", as info --json names the form.
std::string_view GridFileFormWord(GridFileForm form);

// The unit of a file's positions and spacings.
enum class AngleUnit { kArcSeconds, kDegrees };

// The bytes of a grid file, read at any offset (64-bit). A read that the source does not hold
// completely returns false.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Size() const = 0;
  virtual bool ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) = 0;
  // The open file's descriptor, for a library that opens files by name alone; -1 for bytes that
  // are not an open file.
  virtual int Descriptor() const { return -1; }
};

// Bytes held in memory (a test's or a fuzz target's file); the view must outlive the source.
class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  bool ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) override;

 private:
  std::string_view bytes_;
};

// An existing file opened for reading; null when it cannot be opened (or is not a regular file).
std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path);

// Positions and spacings of a lattice: the first and last row and column of nodes.
struct LatticeExtent {
  double south = 0;    // latitude of the southernmost row of nodes, north-positive
  double north = 0;    // latitude of the northernmost row
  double west = 0;     // longitude of the westernmost column of nodes, EAST-positive
  double east = 0;     // longitude of the easternmost column, east-positive
  double latStep = 0;  // row spacing, > 0
  double lonStep = 0;  // column spacing, > 0
  bool operator==(const LatticeExtent&) const = default;
};

// One GDAL metadata item of a GeoTIFF image, as the file holds it (unescaped).
struct GeoTiffMetadataItem {
  std::string name;
  int sample = -1;  // 0-based sample (band) it describes; -1: of the image
  std::string value;
};

// GeoTIFF only: what of the image's layout and metadata the grid collections ask for, which
// the reader does without (kestov check remarks on it).
struct GeoTiffImageFacts {
  bool tiled = true;          // tiles, not strips (a cloud-optimized layout)
  bool pixelIsPoint = true;   // GTRasterTypeGeoKey PixelIsPoint, as the collections write
  bool crs = true;            // a GeographicTypeGeoKey
  bool type = true;           // the TYPE item
  bool descriptions = true;   // DESCRIPTION of the latitude and longitude samples
  bool units = true;          // UNITTYPE of the latitude and longitude samples
  bool accuracyUnits = true;  // UNITTYPE of the accuracy samples, where there are some
  int nestedGrids = -1;       // the number_of_nested_grids item; -1 when absent
};

// One lattice of a grid file. A sub-grid at the top has no parent; a child lies inside its
// parent, which comes before it in the file.
struct SubGridFacts {
  std::string name;    // NTv2 SUB_NAME, GeoTIFF grid_name (its 1-based number when absent)
  std::string parent;  // NTv2 PARENT, GeoTIFF parent_grid_name; empty at the top ("NONE")
  // As the file holds them: NTv2 all six in seconds of arc; GeoTIFF the north-west node and
  // the spacings in degrees, south and east derived from them and the counts.
  AngleUnit unit = AngleUnit::kArcSeconds;
  LatticeExtent extent;
  std::int64_t rows = 0;
  std::int64_t columns = 0;
  bool hasAccuracy = false;  // accuracies of both shifts are in the file
  // The unit the file states for its accuracies (a GeoTIFF's UNITTYPE, a GGXF parameter's
  // unitName: "arc-second", "metre"); empty where it states none (NTv2 states none).
  std::string accuracyUnit;
  // NTv2 only: CREATED and UPDATED as the file holds them (trailing blanks removed).
  std::string created;
  std::string updated;
  // GeoTIFF only: what of its image the grid collections ask for (GeoTiffImageFacts).
  std::optional<GeoTiffImageFacts> geotiff;
  // GeoTIFF only: every GDAL metadata item of the image in file order (TYPE, grid_name,
  // area_of_use, the samples' DESCRIPTION and UNITTYPE, ...), and the descriptive TIFF tags it
  // has (ImageDescription, Copyright, DateTime, ...) as {tag name, text}.
  std::vector<GeoTiffMetadataItem> metadata;
  std::vector<std::pair<std::string, std::string>> tiffTags;
};

// The extent in seconds of arc and in degrees. A value the file holds in the other unit is
// converted once in 64 bits: degrees to seconds give the value nearest d x 3600 whose division
// by 3600 gives d back (the roundest where two do), so that seconds written as degrees by
// s / 3600 come back bit for bit; GeoTIFF's south and east edges are then derived in seconds.
LatticeExtent ExtentInArcSeconds(const SubGridFacts& grid);
LatticeExtent ExtentInDegrees(const SubGridFacts& grid);
// The seconds of arc that `degrees` (a value s / 3600) came from, as above.
double DegreesToArcSeconds(double degrees);

// The descriptive overview of an NTv2 file, kept to write it again (trailing blanks removed).
struct Ntv2Overview {
  std::string version;     // VERSION
  std::string systemFrom;  // SYSTEM_F
  std::string systemTo;    // SYSTEM_T
  // The labels of those two records as the file holds them: some files label them DATUM_F
  // and DATUM_T.
  std::string systemFromLabel = "SYSTEM_F";
  std::string systemToLabel = "SYSTEM_T";
  double majorFrom = 0;  // MAJOR_F, MINOR_F, MAJOR_T, MINOR_T: ellipsoid semi-axes, metres
  double minorFrom = 0;
  double majorTo = 0;
  double minorTo = 0;
  bool bigEndian = false;  // the byte order of the file
};

// The header of a GGXF file, kept to show it and to write it again (empty where it is absent).
struct GgxfHeader {
  std::string title;
  std::string summary;
  std::string productVersion;
  std::string sourceCrsWkt;
  std::string targetCrsWkt;
  std::string interpolationCrsWkt;
  std::string uncertaintyUnit;  // unitName of the uncertainties; empty when they are absent
  // The header attributes the standard asks for that the file lacks (kestov check says them).
  std::vector<std::string> missing;
};

// The semi-axes of an ellipsoid, metres; 0 where they are not known.
struct EllipsoidAxes {
  double major = 0;
  double minor = 0;
  bool Known() const { return major > 0 && minor > 0; }
};

// A geographic CRS that a grid file states for one side of its shifts: a GeoTIFF's geographic
// CRS keys (the source) or its target_crs_epsg_code / target_crs_wkt items (the target), or an
// NTv2 file's ellipsoid axes alone (SourceCrsOf, TargetCrsOf).
struct StatedCrs {
  std::string name;  // EPSG's or the WKT's name, a user-defined CRS's citation; may be empty
  int epsgCode = 0;  // its EPSG code; 0 for a user-defined CRS or one without a code
  EllipsoidAxes axes;
};

struct GridFileFacts {
  GridFileForm form = GridFileForm::kNtv2;
  std::vector<SubGridFacts> subGrids;  // in file order, at least one
  std::optional<Ntv2Overview> ntv2;    // what an NTv2 file's overview holds; none in other forms
  std::optional<GgxfHeader> ggxf;      // what a GGXF file's header holds; none in other forms
  int crsCode = 0;                     // GeoTIFF geodetic CRS key (EPSG), 0 when absent
  // GeoTIFF: the CRSs its first image states (the geographic CRS keys; the target_crs items),
  // their names and ellipsoids looked up in PROJ's database where they give a code or a WKT.
  std::optional<StatedCrs> sourceCrs;
  std::optional<StatedCrs> targetCrs;
};

// The CRS a file states for the source (the target) of its shifts: a GeoTIFF's, or the
// ellipsoid axes of an NTv2 file's MAJOR_F and MINOR_F (MAJOR_T and MINOR_T) where they are
// positive; none where the file states nothing.
std::optional<StatedCrs> SourceCrsOf(const GridFileFacts& facts);
std::optional<StatedCrs> TargetCrsOf(const GridFileFacts& facts);

// One row of a sub-grid: spans of `columns` values each. The accuracy spans may be empty (not
// wanted); when given and the file holds no accuracies they are filled with -1 (unknown).
struct ShiftRow {
  std::span<float> lat;  // seconds of arc, north-positive
  std::span<float> lon;  // seconds of arc, WEST-positive
  std::span<float> latAccuracy;
  std::span<float> lonAccuracy;
};

class ShiftGridFile {
 public:
  virtual ~ShiftGridFile() = default;
  const GridFileFacts& facts() const { return facts_; }
  // Reads row `row` (0-based from the south) of sub-grid `subGrid` (its index in facts()).
  // False when the file does not give it; error() then says why.
  virtual bool ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) = 0;
  const std::string& error() const { return error_; }
  // What a user should know of the values the rows give beside their 32-bit reals (NTv1's
  // 64-bit shifts rounded, a text grid's printed digits), as one clause; empty when nothing.
  // It may depend on the rows read so far.
  virtual std::string ValuesNote() const { return {}; }

 protected:
  // For a form of one grid: whether `row` (0-based) is a row of it and `out` is as wide as it;
  // error_ says why not.
  bool HoldsRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out);
  // For a form of one grid whose rows of `nodeBytes`-byte nodes follow one another from byte
  // `first` of `bytes`: HoldsRow, then the row's bytes read into `buffer`; error_ says why not.
  bool ReadRowBytes(ByteSource& bytes, std::int64_t first, std::int64_t nodeBytes,
                    std::size_t subGrid, std::int64_t row, const ShiftRow& out,
                    std::vector<std::uint8_t>& buffer);

  GridFileFacts facts_;
  std::string error_;
};

// The accuracies `out` asks for (none when its spans are empty), where the form holds none: -1,
// unknown.
void UnknownAccuracies(const ShiftRow& out);

// What the first bytes of a file are: a grid form, or nothing that KESTOV reads. `found` then
// says what was found ("an empty file", "the bytes 'ABCD...'").
struct DetectedForm {
  bool known = false;
  GridFileForm form = GridFileForm::kNtv2;
  std::string found;
};
// NTv2: the overview label "NUM_OREC"; TIFF (and BigTIFF): the byte-order mark "II" or "MM"
// followed by its version number; NTv1: the label "HEADER"; CTable2: "CTABLE V2"; a DSAA text
// grid: "DSAA"; GGXF: the signature of the HDF5 file that holds NetCDF4 (what it holds is
// checked at opening).
DetectedForm DetectGridFileForm(std::span<const std::uint8_t> firstBytes);
inline constexpr std::size_t kDetectionBytes = 16;

// The name of a grid file and how to open a file beside it: what the forms of two files (a
// DSAA graphics pair) need to find the other one, and the extension of the name is told by.
// Both may be empty (bytes in memory: a form of two files is then refused).
struct GridFileNaming {
  std::string name;
  std::function<std::unique_ptr<ByteSource>(const std::string& name)> openOther;
};

// Opening a grid file: the file, or one message naming the field at fault and why. `note` says
// when the name's extension is that of another form than its first bytes.
struct OpenedGridFile {
  std::unique_ptr<ShiftGridFile> file;
  std::string error;
  std::string note;
};
OpenedGridFile OpenShiftGridFile(std::unique_ptr<ByteSource> bytes,
                                 const GridFileNaming& naming = {});

// The form whose extension `name` ends in (".gsb" NTv2, ".tif"/".tiff" GeoTIFF, ".dat" NTv1,
// ".ct2" CTable2, ".lag"/".log"/".lam"/".lom" DSAA), if any; letter case is ignored.
std::optional<GridFileForm> FormOfExtension(std::string_view name);

}  // namespace kestov
