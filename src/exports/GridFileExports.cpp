/*
 * Copies chosen parts of an open shift grid file into an NTv2 file or a GeoTIFF for PROJ. Both
 * writers read whole rows through Rows, take their corners from PartExtent and pass each node's
 * shifts to NonFiniteShifts, which refuses the export after the last row. WriteNtv2 runs straight
 * through the file: overview, then each part's header and nodes from the south. WriteGeoTiff
 * writes all directories first and then goes through the parts again for their tiles, from the
 * north. In memory, node longitudes are positive east but longitude shifts positive west, so NTv2
 * negates the first and GeoTIFF the second.
 */
#include "exports/GridFileExports.hpp"

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "exports/GeoTiffTags.hpp"
#include "gridfiles/Ntv2Grid.hpp"
#include "io/Fatal.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

// The axes of GRS 80 in metres, written where the input has no NTv2 overview to take them from.
constexpr double kGrs80Major = 6378137.0;
constexpr double kGrs80Minor = 6356752.314140356;

// The extent of a part in the input's own unit: the stored value where the part reaches the
// sub-grid's edge, else edge plus whole spacings in 64 bits.
LatticeExtent PartExtent(const LatticeExtent& e, const SubGridFacts& grid, const SubGridPart& p) {
  // The copy keeps the spacings. With south 40 and latStep 0.5, a part from row 4 starts at 40 + 4
  // * 0.5 = 42. At the edges the stored value is taken because the sum could differ from it in the
  // last bits.
  LatticeExtent out = e;
  out.south = p.firstRow == 0 ? e.south : e.south + static_cast<double>(p.firstRow) * e.latStep;
  out.north =
      p.lastRow == grid.rows - 1 ? e.north : e.south + static_cast<double>(p.lastRow) * e.latStep;
  out.west = p.firstColumn == 0 ? e.west : e.west + static_cast<double>(p.firstColumn) * e.lonStep;
  out.east = p.lastColumn == grid.columns - 1
                 ? e.east
                 : e.west + static_cast<double>(p.lastColumn) * e.lonStep;
  return out;
}

class Rows {
 public:
  // Both arguments are kept by reference or view and must outlive the object.
  Rows(ShiftGridFile& file, std::string_view inputName) : file_(file), inputName_(inputName) {}
  // Reads row `row` of sub-grid `index` whole, with its accuracies.
  void Read(std::size_t index, std::int64_t row) {
    // Sized for the whole sub-grid, not for the part, so callers index the buffers by sub-grid
    // column. The next Read overwrites them.
    const auto n = static_cast<std::size_t>(file_.facts().subGrids[index].columns);
    lat.resize(n), lon.resize(n), latAccuracy.resize(n), lonAccuracy.resize(n);
    if (!file_.ReadRow(index, row, {lat, lon, latAccuracy, lonAccuracy})) {
      FatalIoError("read of row " + std::to_string(row + 1), FileLabel(inputName_), file_.error());
    }
  }
  std::vector<float> lat, lon, latAccuracy, lonAccuracy;

 private:
  ShiftGridFile& file_;
  std::string_view inputName_;
};

// The sub-grids' values PROJ cannot interpolate (NaN or infinite shifts), counted as the rows
// are read; an export that holds one is refused once they are all in.
struct NonFiniteShifts {
  // Counts a node once if either shift is not finite, and remembers the place of the first one
  // only.
  void Scan(float lat, float lon, std::size_t index, std::int64_t row, std::int64_t column) {
    if (std::isfinite(lat) && std::isfinite(lon)) return;
    if (count++ == 0) first = {index, row, column};
  }
  // Called once all rows are read, so that the message can give the full count. Column and row are
  // positions in the whole sub-grid, not in the part, counted from 1; an unnamed sub-grid is given
  // by its number.
  void RefuseAny(const GridFileFacts& facts, std::string_view title, std::string_view outName) {
    if (count == 0) return;
    const std::string& name = facts.subGrids[first.index].name;
    FatalIoError("write", FileLabel(outName),
                 std::string(title == "NTv2" ? "an " : "a ") + std::string(title) +
                     " file cannot hold shifts that are NaN or infinite (" + std::to_string(count) +
                     (count == 1 ? " node" : " nodes") + ", the first at column " +
                     std::to_string(first.column + 1) + ", row " + std::to_string(first.row + 1) +
                     " of sub-grid " +
                     (name.empty() ? std::to_string(first.index + 1) : QuotedBytes(name)) +
                     "); PROJ would interpolate them into its results");
  }
  std::int64_t count = 0;
  struct {
    std::size_t index = 0;
    std::int64_t row = 0, column = 0;
  } first;
};

// ---------------------------------------------------------------------------- NTv2

class Ntv2Records {
 public:
  // `big` sets the byte order of numbers only; texts are the same in both orders.
  explicit Ntv2Records(bool big) : big_(big) {}
  void Label(std::string_view label) { Text8(label); }
  // Each labelled record is 16 bytes: 8 of label and 8 of value. A 32-bit integer therefore needs
  // 4 zero bytes after it.
  void Integer(std::string_view label, std::int32_t v) {
    Label(label);
    Put(static_cast<std::uint32_t>(v), 4);
    Put(0, 4);
  }
  void Text(std::string_view label, std::string_view v) {
    Label(label);
    Text8(v);
  }
  void Real(std::string_view label, double v) {
    Label(label);
    Put(std::bit_cast<std::uint64_t>(v), 8);
  }
  // Carries no label: four of these calls make the 16-byte record of one node.
  void Float(float v) { Put(std::bit_cast<std::uint32_t>(v), 4); }
  // Grows with every call. The caller writes it out and clears it or starts a new object.
  std::vector<std::uint8_t> bytes;

 private:
  // Puts out exactly 8 bytes: a longer text is cut and a shorter one padded with blanks, so
  // "PARENT" gets two.
  void Text8(std::string_view text) {
    for (std::size_t k = 0; k < 8; ++k) {
      bytes.push_back(static_cast<std::uint8_t>(k < text.size() ? text[k] : ' '));
    }
  }
  void Put(std::uint64_t v, int size) {
    for (int k = 0; k < size; ++k) {
      // The shift picks the byte to write next. For v = 11 and size 4, big-endian order shifts by
      // 24, 16, 8, 0 and gives 00 00 00 0B; little-endian order gives 0B 00 00 00.
      const int shift = 8 * (big_ ? size - 1 - k : k);
      bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  }
  bool big_;
};

// A name as an NTv2 name field holds it and a reader reads it back: its first 8 bytes, without
// the blanks that pad it.
std::string_view Ntv2Field(std::string_view name) {
  // Cut first, then trimmed: "ABCDEFG HIJ" becomes "ABCDEFG " and then "ABCDEFG". The other order
  // would leave the blank.
  name = name.substr(0, 8);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return name;
}

// The checks on size and names come before the output is created, so an export they refuse has
// written nothing.
void WriteNtv2(ShiftGridFile& file, std::string_view inputName, std::span<const SubGridPart> parts,
               Channels& channels, std::string_view outName, const ExportOptions& options,
               RowProgress* progress) {
  const GridFileFacts& facts = file.facts();
  // An NTv2 input keeps its byte order and its overview's texts and ellipsoids.
  const std::optional<Ntv2Overview>& kept = facts.ntv2;
  const bool big = kept && kept->bigEndian;
  for (const SubGridPart& p : parts) {
    // First and last indices are both inclusive, hence the + 1. The limit is that of the signed
    // 32-bit GS_COUNT, and the cast further down depends on this check.
    const std::int64_t nodes = (p.lastRow - p.firstRow + 1) * (p.lastColumn - p.firstColumn + 1);
    if (nodes > std::numeric_limits<std::int32_t>::max()) {
      FatalIoError("write", FileLabel(outName), "an NTv2 sub-grid holds at most 2147483647 nodes");
    }
  }
  // A name longer than a field is cut to its 8 bytes: two sub-grids cut to the same name would
  // leave a PARENT that names either (PROJ then nests a sub-grid in itself).
  for (std::size_t a = 0; a < parts.size(); ++a) {
    for (std::size_t b = a + 1; b < parts.size(); ++b) {
      const std::string& first = facts.subGrids[parts[a].index].name;
      const std::string& second = facts.subGrids[parts[b].index].name;
      // Compares the names as they will be read back, so names that differ only after the eighth
      // byte or in trailing blanks count as the same.
      if (Ntv2Field(first) != Ntv2Field(second)) continue;
      FatalIoError("write", FileLabel(outName),
                   "an NTv2 SUB_NAME holds 8 bytes: sub-grids " + QuotedBytes(first) + " and " +
                       QuotedBytes(second) + " would both be named " +
                       QuotedBytes(Ntv2Field(first)) + " (write one of them with --subgrid)");
    }
  }
  // The result is a view of one of the arguments, which below may be a temporary string. It must
  // be used within the same full expression, as o.Text does by copying the bytes at once.
  auto chosen = [](const std::string& option, const std::string& kept) -> std::string_view {
    if (!option.empty()) return option;
    return kept.empty() ? std::string_view("UNKNOWN") : std::string_view(kept);
  };
  Ntv2Records o(big);
  // The overview and each sub-grid header have 11 records. Adding a record to either means
  // changing its count here and the record numbers below.
  o.Integer("NUM_OREC", 11);
  o.Integer("NUM_SREC", 11);
  o.Integer("NUM_FILE", static_cast<std::int32_t>(parts.size()));
  o.Text("GS_TYPE", "SECONDS");
  o.Text("VERSION", kept ? std::string_view(kept->version) : "NTv2.0");
  o.Text("SYSTEM_F", chosen(options.sourceDatum, kept ? kept->systemFrom : ""));
  o.Text("SYSTEM_T", chosen(options.targetDatum, kept ? kept->systemTo : ""));
  // The datum options change only the two names above; the axes still come from the input or GRS
  // 80.
  o.Real("MAJOR_F", kept ? kept->majorFrom : kGrs80Major);
  o.Real("MINOR_F", kept ? kept->minorFrom : kGrs80Minor);
  o.Real("MAJOR_T", kept ? kept->majorTo : kGrs80Major);
  o.Real("MINOR_T", kept ? kept->minorTo : kGrs80Minor);
  RecordFile& out = channels[channels.units().outLat].CreateRecordOutput(outName, kNtv2RecordBytes);
  out.WriteWholeRecords(1, o.bytes);
  // Records are numbered from 1 and the overview takes 1 to 11. A first part of 5 rows by 10
  // columns then has its header in 12 to 22 and its nodes in 23 to 72, and the next header starts
  // at 73.
  std::int64_t record = 12;
  Rows rows(file, inputName);
  NonFiniteShifts nonFinite;
  for (const SubGridPart& p : parts) {
    const SubGridFacts& grid = facts.subGrids[p.index];
    // In seconds of arc whatever the input's unit, to agree with the GS_TYPE written above.
    const LatticeExtent e = PartExtent(ExtentInArcSeconds(grid), grid, p);
    Ntv2Records h(big);
    h.Text("SUB_NAME", grid.name);
    // A sub-grid whose parent is not kept stands on its own and gets NONE, as a top-level one
    // does.
    h.Text("PARENT", p.keepParent && !grid.parent.empty() ? std::string_view(grid.parent) : "NONE");
    h.Text("CREATED", grid.created);
    h.Text("UPDATED", grid.updated);
    h.Real("S_LAT", e.south);
    h.Real("N_LAT", e.north);
    // From 8 to 10 degrees east, e.west is 28800 and e.east 36000. E_LONG becomes -36000 and
    // W_LONG -28800, so W_LONG is the larger, as counting positive west requires.
    h.Real("E_LONG", -e.east);  // positive west; negation is exact
    h.Real("W_LONG", -e.west);
    h.Real("LAT_INC", e.latStep);
    h.Real("LONG_INC", e.lonStep);
    const std::int64_t columns = p.lastColumn - p.firstColumn + 1;
    h.Integer("GS_COUNT", static_cast<std::int32_t>((p.lastRow - p.firstRow + 1) * columns));
    out.WriteWholeRecords(record, h.bytes);
    record += 11;
    Ntv2Records r(big);
    // NTv2 stores its nodes from the south-east corner: rows northwards, and within a row from
    // east to west.
    for (std::int64_t row = p.firstRow; row <= p.lastRow; ++row) {
      rows.Read(p.index, row);
      r.bytes.clear();
      for (std::int64_t c = p.lastColumn; c >= p.firstColumn; --c) {  // east to west
        const auto k = static_cast<std::size_t>(c);
        nonFinite.Scan(rows.lat[k], rows.lon[k], p.index, row, c);
        r.Float(rows.lat[k]);
        r.Float(rows.lon[k]);
        // -1 marks an accuracy as not known; 0 would read as an exact shift.
        r.Float(grid.hasAccuracy ? rows.latAccuracy[k] : -1.0f);
        r.Float(grid.hasAccuracy ? rows.lonAccuracy[k] : -1.0f);
      }
      out.WriteWholeRecords(record, r.bytes);
      // One record for each node, so a row advances by the columns of the part, not of the
      // sub-grid.
      record += columns;
      if (progress != nullptr) progress->RowDone();
    }
  }
  // Stands before the end record, so a refused export never gets its end record.
  nonFinite.RefuseAny(facts, "NTv2", outName);
  out.WriteWholeRecords(record, Ntv2EndRecord());
  out.Flush();
}

// ---------------------------------------------------------------------------- PROJ GeoTIFF

constexpr std::uint32_t kTile = 256;

// One image per part, in the cloud-optimized order: every directory first (with its tile
// arrays deferred, then emitted), then the tiles of each image in turn, bands of tiles from the
// north, each block's samples side by side.
void WriteGeoTiff(ShiftGridFile& file, std::string_view inputName,
                  std::span<const SubGridPart> parts, Channels& channels, std::string_view outName,
                  const ExportOptions& options, RowProgress* progress) {
  const GridFileFacts& facts = file.facts();
  TiffOutput output(channels, outName);
  TIFF* tif = output.tif();
  Rows rows(file, inputName);
  // The option takes precedence over the input's code; 0 means that neither gives one.
  const int crs = options.sourceCrs != 0 ? options.sourceCrs : facts.crsCode;
  // Directory n belongs to parts[n]. The tile loop further down selects directories by that
  // number, so both loops must go through the parts in the same order.
  for (const SubGridPart& p : parts) {
    const SubGridFacts& grid = facts.subGrids[p.index];
    const auto width = static_cast<std::uint32_t>(p.lastColumn - p.firstColumn + 1);
    const auto height = static_cast<std::uint32_t>(p.lastRow - p.firstRow + 1);
    const std::uint16_t samples = grid.hasAccuracy ? 4 : 2;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    const std::uint16_t extra[] = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED,
                                   EXTRASAMPLE_UNSPECIFIED};
    // The greyscale photometric accounts for one sample, so the other 1 or 3 are declared as extra
    // ones. The array has room for the larger case.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, samples - 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // Each tile holds a single sample, which is why the tile loop below runs over s and passes it
    // to TIFFComputeTile.
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // The predictor tag belongs to the codec, so it can be set only after the compression.
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    // The descriptive tags once, on the first image.
    if (&p == parts.data()) SetDescriptiveTags(tif, options);
    std::string metadata = "<GDALMetadata>\n  <Item name=\"TYPE\">HORIZONTAL_OFFSET</Item>\n";
    if (!grid.name.empty()) metadata += GdalMetadataItem("grid_name", grid.name);
    if (p.keepParent && !grid.parent.empty()) {
      metadata += GdalMetadataItem("parent_grid_name", grid.parent);
    }
    metadata += OptionMetadataItems(options);
    metadata +=
        "  <Item name=\"DESCRIPTION\" sample=\"0\" role=\"description\">latitude_offset</Item>\n"
        "  <Item name=\"DESCRIPTION\" sample=\"1\" role=\"description\">longitude_offset</Item>\n"
        "  <Item name=\"UNITTYPE\" sample=\"0\" role=\"unittype\">arc-second</Item>\n"
        "  <Item name=\"UNITTYPE\" sample=\"1\" role=\"unittype\">arc-second</Item>\n"
        "  <Item name=\"positive_value\" sample=\"1\">east</Item>\n";
    // Samples 2 and 3 are planes 2 and 3 of the band filled below.
    if (grid.hasAccuracy) {
      metadata +=
          "  <Item name=\"DESCRIPTION\" sample=\"2\" "
          "role=\"description\">latitude_offset_accuracy</Item>\n"
          "  <Item name=\"DESCRIPTION\" sample=\"3\" "
          "role=\"description\">longitude_offset_accuracy</Item>\n";
    }
    metadata += "</GDALMetadata>\n";
    TIFFSetField(tif, kGdalMetadataTag, metadata.c_str());
    // The north-west node as the tie point (PixelIsPoint), in degrees: the input's own where it
    // holds degrees, else its seconds divided once.
    const LatticeExtent d =
        grid.unit == AngleUnit::kDegrees ? PartExtent(grid.extent, grid, p) : [&] {
          // The part's corner is found in seconds first and then divided, so each value is rounded
          // by one division only: 180000 seconds give 50 degrees.
          const LatticeExtent s = PartExtent(ExtentInArcSeconds(grid), grid, p);
          return LatticeExtent{s.south / 3600, s.north / 3600,   s.west / 3600,
                               s.east / 3600,  s.latStep / 3600, s.lonStep / 3600};
        }();
    // Ties raster point (0, 0) to the north-west node. The scale is positive in both directions,
    // as GeoTIFF takes rows to run southwards.
    const double tie[6] = {0, 0, 0, d.west, d.north, 0};
    const double scale[3] = {d.lonStep, d.latStep, 0};
    TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie);
    TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale);
    GTIF* keys = GTIFNew(tif);
    if (keys == nullptr) output.Fail("write of the GeoTIFF keys");
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsPoint);
    SetGeographicCrsKeys(keys, crs);
    // Stores the keys as tags of the current directory, so it must come before the directory is
    // written.
    GTIFWriteKeys(keys);
    GTIFFree(keys);
    errno = 0;
    if (!WriteDirectoryDeferred(tif)) output.Fail("write of the TIFF directory");
  }
  errno = 0;
  if (!EmitDeferredArrays(tif, static_cast<tdir_t>(parts.size()))) {
    output.Fail("write of the TIFF directory");
  }

  NonFiniteShifts nonFinite;
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const SubGridPart& p = parts[n];
    const SubGridFacts& grid = facts.subGrids[p.index];
    const auto width = static_cast<std::uint32_t>(p.lastColumn - p.firstColumn + 1);
    const auto height = static_cast<std::uint32_t>(p.lastRow - p.firstRow + 1);
    const std::uint16_t samples = grid.hasAccuracy ? 4 : 2;
    // Rounds up to whole tiles: a width of 600 gives (600 + 255) / 256 = 3 tiles, lines of 768
    // values and planes of 256 * 768 = 196608.
    const std::uint32_t across = (width + kTile - 1) / kTile;
    const std::size_t lineValues = std::size_t{across} * kTile;
    const std::size_t plane = std::size_t{kTile} * lineValues;
    errno = 0;
    if (!TIFFSetDirectory(tif, static_cast<tdir_t>(n))) output.Fail("write");
    // Holds one row of tiles for all samples, plane after plane, so memory grows with the width of
    // a part but not with its height.
    std::vector<float> band(std::size_t{samples} * plane);
    std::vector<float> tile(std::size_t{kTile} * kTile);
    for (std::uint32_t top = 0; top < height; top += kTile) {
      // Edge tiles are written at full size. Zeroing keeps values of the previous band out of the
      // lines and columns beyond the part.
      std::fill(band.begin(), band.end(), 0.0f);
      // The last band may be shorter: with a height of 600, top = 512 leaves 88 lines.
      const std::uint32_t lines = std::min(kTile, height - top);
      for (std::uint32_t line = 0; line < lines; ++line) {
        const std::int64_t row = p.lastRow - (top + line);
        rows.Read(p.index, row);
        for (std::uint32_t c = 0; c < width; ++c) {
          // Column c of the part is column firstColumn + c of the row just read, which is that of
          // the whole sub-grid.
          const auto k = static_cast<std::size_t>(p.firstColumn + c);
          const std::size_t at = std::size_t{line} * lineValues + c;
          nonFinite.Scan(rows.lat[k], rows.lon[k], p.index, row, p.firstColumn + c);
          band[at] = rows.lat[k];
          band[plane + at] = -rows.lon[k];  // positive east; negation is exact
          if (grid.hasAccuracy) {
            band[2 * plane + at] = rows.latAccuracy[k];
            band[3 * plane + at] = rows.lonAccuracy[k];
          }
        }
        if (progress != nullptr) progress->RowDone();
      }
      for (std::uint32_t x = 0; x < across; ++x) {
        for (std::uint16_t s = 0; s < samples; ++s) {
          for (std::size_t y = 0; y < kTile; ++y) {
            // Skips s planes, y lines and x tiles. In the example of width 600, s = 1, y = 2 and x
            // = 1 start at 196608 + 2 * 768 + 256 = 198400.
            const float* from = band.data() + s * plane + y * lineValues + std::size_t{x} * kTile;
            std::copy(from, from + kTile, tile.data() + y * kTile);
          }
          errno = 0;
          // The tile is addressed by the pixel of its corner, not by its column and row among the
          // tiles. The size is in bytes, 256 * 256 * 4 = 262144, also for tiles at the edge.
          if (TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, x * kTile, top, 0, s), tile.data(),
                                   static_cast<tmsize_t>(tile.size() * sizeof(float))) < 0) {
            output.Fail("write");
          }
        }
      }
    }
    // The tile offsets and sizes rewritten in place, where the directory points already.
    errno = 0;
    // Must come before the next TIFFSetDirectory, which replaces the directory in memory together
    // with its tile offsets.
    if (!TIFFFlush(tif)) output.Fail("write");
  }
  // Only now has every part been read, and the output is still open.
  nonFinite.RefuseAny(facts, "GeoTIFF", outName);
  output.Close();
}

}  // namespace

SubGridPart WholeSubGrid(const GridFileFacts& facts, std::size_t index) {
  const SubGridFacts& grid = facts.subGrids[index];
  // The last indices are inclusive, hence the - 1. The final true keeps the link to the parent.
  return {index, 0, grid.rows - 1, 0, grid.columns - 1, true};
}

void ExportNtv2GridFile(ShiftGridFile& file, std::string_view inputName,
                        std::span<const SubGridPart> parts, Channels& channels,
                        std::string_view outName, const ExportOptions& options,
                        RowProgress* progress) {
  WriteNtv2(file, inputName, parts, channels, outName, options, progress);
}

void ExportGeoTiffGridFile(ShiftGridFile& file, std::string_view inputName,
                           std::span<const SubGridPart> parts, Channels& channels,
                           std::string_view outName, const ExportOptions& options,
                           RowProgress* progress) {
  WriteGeoTiff(file, inputName, parts, channels, outName, options, progress);
}

}  // namespace kestov
