/*
 * Makes small grid shift files as byte strings for tests: text node lines, NTv2, NTv1, CTable2 and
 * GeoTIFF. The shifts come from pure functions of a node's position or indices, so a test can work
 * out what a reader should return for a node. The NTv2 and NTv1 makers append labelled records
 * through one byte writer, and CTable2 shares its lowest step, which places bits in a chosen byte
 * order. GeoTIFFs are instead written by libtiff to a temporary folder and read back. The patch
 * functions overwrite one value of a finished NTv2 string without changing its length.
 */
#include "support/GridFileMakers.hpp"

#include <geotiffio.h>
#include <tiffio.h>
#include <unistd.h>
#include <xtiffio.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "gridfiles/TiffLibrary.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {

// At 46 N 2 E this gives (0.1, 0.5); one degree further north and east it gives (0.8, 0.7).
std::pair<double, double> SmoothField(double lat, double lon) {
  return {0.1 + 0.5 * (lat - 46) + 0.2 * (lon - 2), 0.5 + 0.3 * (lat - 46) - 0.1 * (lon - 2)};
}

std::string SmoothNodeLines(double south, double west, double step, int rows, int columns,
                            double bump, std::pair<int, int> bumped) {
  std::string text = "# lat lon dlat dlon dlat_acc dlon_acc\n";
  for (int r = rows - 1; r >= 0; --r) {
    for (int c = columns - 1; c >= 0; --c) {
      const double lat = south + step * r, lon = west + step * c;
      auto [dlat, dlon] = SmoothField(lat, lon);
      // The default (-1, -1) equals no node, since r and c stop at 0, so nothing is bumped unless
      // asked.
      if (std::pair{r, c} == bumped) dlat += bump;
      char line[160];
      // Positions keep four decimals: a step of 0.25 comes out exact, while one of 1/60 would be
      // written as 0.0167.
      std::snprintf(line, sizeof line, "%.4f %.4f %.6f %.6f 0.01 0.02\n", lat, lon, dlat, dlon);
      text += line;
    }
  }
  return text;
}
namespace {

// Overwrites `size` bytes that must already exist; the string is not grown here, so callers append
// zeros first. The value 11 in 4 bytes becomes 00 00 00 0b when big and 0b 00 00 00 when not.
void PutBytes(std::string& file, std::size_t at, std::uint64_t value, int size, bool big) {
  for (int k = 0; k < size; ++k) {
    const int shift = 8 * (big ? size - 1 - k : k);
    file[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> shift) & 0xff);
  }
}

// Collects the bytes of 16-byte records, an 8-byte label followed by an 8-byte value. Float alone
// writes no label, so four of them fill one record's width.
class Ntv2Bytes {
 public:
  explicit Ntv2Bytes(bool big) : big_(big) {}
  void Label(const std::string& label) {
    std::string field = label;
    // Pads a short label with blanks and cuts a longer one, so that the field is eight bytes wide
    // whatever is passed.
    field.resize(8, ' ');
    bytes_ += field;
  }
  void Integer(const std::string& label, std::int32_t v) {
    Label(label);
    const std::size_t at = bytes_.size();
    // The number takes the first four of these bytes in either byte order; the other four stay
    // zero and keep the record at 16 bytes.
    bytes_.append(8, '\0');
    PutBytes(bytes_, at, static_cast<std::uint32_t>(v), 4, big_);
  }
  void Text(const std::string& label, const std::string& v) {
    Label(label);
    std::string field = v;
    field.resize(8, ' ');
    bytes_ += field;
  }
  void Real(const std::string& label, double v) {
    Label(label);
    const std::size_t at = bytes_.size();
    bytes_.append(8, '\0');
    // Taking the bits as an integer lets the shifts in PutBytes decide the byte order, whatever
    // the host's own is.
    PutBytes(bytes_, at, std::bit_cast<std::uint64_t>(v), 8, big_);
  }
  void Float(float v) {
    const std::size_t at = bytes_.size();
    bytes_.append(4, '\0');
    PutBytes(bytes_, at, std::bit_cast<std::uint32_t>(v), 4, big_);
  }
  std::string bytes_;

 private:
  bool big_;
};

float InDegrees(float seconds) { return static_cast<float>(static_cast<double>(seconds) / 3600); }
// 648000 is 180 * 3600, so the divisor is the number of arc-seconds in a radian. The division is
// done in double and rounded to float once.
float InRadians(float seconds) {
  return static_cast<float>(static_cast<double>(seconds) / (648000 / std::numbers::pi));
}

}  // namespace

// Sub-grid 0, row 2, column 3, which 1 gives 110 + 1 - 0.375 + 0.001 * (24 % 11) = 110.627. The
// remainder term keeps the field from being linear.
float NodeValue(int subGrid, std::int64_t row, std::int64_t column, int which) {
  return static_cast<float>((subGrid + 1) * 100 + which * 10) + 0.5f * static_cast<float>(row) -
         0.125f * static_cast<float>(column) +
         0.001f * static_cast<float>((row * 7 + column * 3 + which) % 11);
}

// Rounding absorbs the error of dividing inexact spacings, and the added 1 counts both edges:
// (180240 - 180000) / 60 + 1 = 5 rows.
std::int64_t Ntv2SubGrid::Rows() const { return std::llround((nLat - sLat) / latInc) + 1; }
// West minus east, because longitudes grow westwards here: (-36000 + 36300) / 60 + 1 = 6 columns.
std::int64_t Ntv2SubGrid::Columns() const { return std::llround((wLong - eLong) / longInc) + 1; }

// Records 0 to 10 are the file header; each sub-grid then adds 11 header records and one 16-byte
// record for each node. With ParentAndChild the parent's header starts at record 11, its 30 nodes
// at 22 and the child's header at 52, which are the numbers the patch functions need.
std::string MakeNtv2(const std::vector<Ntv2SubGrid>& grids, bool bigEndian) {
  Ntv2Bytes b(bigEndian);
  b.Integer("NUM_OREC", 11);
  b.Integer("NUM_SREC", 11);
  b.Integer("NUM_FILE", static_cast<std::int32_t>(grids.size()));
  b.Text("GS_TYPE", "SECONDS");
  b.Text("VERSION", "NTv2.0");
  b.Text("SYSTEM_F", "DATUM_A");
  b.Text("SYSTEM_T", "DATUM_B");
  b.Real("MAJOR_F", 6378388.0);
  b.Real("MINOR_F", 6356911.946);
  b.Real("MAJOR_T", 6378137.0);
  b.Real("MINOR_T", 6356752.314);
  for (std::size_t g = 0; g < grids.size(); ++g) {
    const Ntv2SubGrid& s = grids[g];
    b.Text("SUB_NAME", s.name);
    b.Text("PARENT", s.parent);
    b.Text("CREATED", "20260101");
    b.Text("UPDATED", "20260102");
    b.Real("S_LAT", s.sLat);
    b.Real("N_LAT", s.nLat);
    b.Real("E_LONG", s.eLong);
    b.Real("W_LONG", s.wLong);
    b.Real("LAT_INC", s.latInc);
    b.Real("LONG_INC", s.longInc);
    // Taken from the same Rows and Columns as the loops below, so the stated count agrees with the
    // nodes that follow.
    b.Integer("GS_COUNT", static_cast<std::int32_t>(s.Rows() * s.Columns()));
    for (std::int64_t r = 0; r < s.Rows(); ++r) {
      for (std::int64_t k = s.Columns() - 1; k >= 0; --k) {  // east to west
        for (int which = 0; which < 4; ++which)
          b.Float(NodeValue(static_cast<int>(g), r, k, which));
      }
    }
  }
  // The closing label gets eight zero bytes, so the file still ends on a 16-byte boundary.
  b.Label("END");
  b.bytes_.append(8, '\0');
  return b.bytes_;
}

std::vector<Ntv2SubGrid> ParentAndChild() {
  // The parent spans 50°0' to 50°4' N and 10°0' to 10°5' E. The child spans 50°1' to 50°2' N and
  // 10°1' to 10°2' E, so its edges fall on parent nodes.
  Ntv2SubGrid parent{"PARENT1", "NONE", 180000, 180240, -36300, -36000, 60, 60};
  Ntv2SubGrid child{"CHILD1", "PARENT1", 180060, 180120, -36120, -36060, 15, 15};
  return {parent, child};
}

void PatchNtv2Integer(std::string& file, std::size_t record, std::int32_t value, bool big) {
  // All eight bytes are cleared because PutBytes fills only four; otherwise the tail of a real
  // stored there would remain. The offset skips the label: record 2 has its value at byte 40. The
  // record must lie inside the string.
  std::memset(&file[16 * record + 8], 0, 8);
  PutBytes(file, 16 * record + 8, static_cast<std::uint32_t>(value), 4, big);
}
// `big` has to match the byte order the file was made with, as nothing in the string is consulted
// for it.
void PatchNtv2Real(std::string& file, std::size_t record, double value, bool big) {
  PutBytes(file, 16 * record + 8, std::bit_cast<std::uint64_t>(value), 8, big);
}
void PatchNtv2Text(std::string& file, std::size_t record, const std::string& text) {
  std::string field = text;
  field.resize(8, ' ');
  // Exactly eight bytes replace eight, so later records keep their offsets.
  file.replace(16 * record + 8, 8, field);
}

// Row 1, column 2, which 0 gives 1.5 + 0.25 - 0.25 + 0.002 + 6 / 3e7 = 1.5020002. Any `which`
// other than 0 takes the longitude formula.
double OldFormShift(std::int64_t row, std::int64_t column, int which) {
  const auto r = static_cast<double>(row), c = static_cast<double>(column);
  const double ripple = 0.001 * static_cast<double>((row * 7 + column * 3 + which) % 11) +
                        (r + 2 * c + 1) / 3e7;  // thirds: no 32-bit real
  return which == 0 ? 1.5 + 0.25 * r - 0.125 * c + ripple : -2.25 + 0.0625 * r + 0.375 * c + ripple;
}

std::string MakeNtv1(const OldLattice& l) {
  Ntv2Bytes b(true);
  // The far edges are nodes too, so there is one interval fewer than rows or columns: 45 + 4 *
  // 0.25 = 46 N, and -80 + 6 * 0.5 = -77, written below as 77.
  const double north = l.south + (l.rows - 1) * l.latStep;
  const double east = l.west + (l.columns - 1) * l.lonStep;
  b.Integer("HEADER", 12);
  b.Real("S LAT", l.south);
  b.Real("N LAT", north);
  b.Real("E LONG", -east);  // positive west
  b.Real("W LONG", -l.west);
  b.Real("N GRID", l.latStep);
  b.Real("W GRID", l.lonStep);
  b.Text("TYPE", "SECONDS");
  b.Text("VERSION", "NTV1.0");
  b.Text("TO", "TARGET");
  b.Text("FROM", "SOURCE");
  // This is the twelfth record, which completes the count given in HEADER; the nodes start at byte
  // 192.
  b.Text("", "");
  for (std::int32_t r = 0; r < l.rows; ++r) {
    for (std::int32_t c = l.columns - 1; c >= 0; --c) {  // east to west
      for (int which = 0; which < 2; ++which) {
        const std::size_t at = b.bytes_.size();
        b.bytes_.append(8, '\0');
        PutBytes(b.bytes_, at, std::bit_cast<std::uint64_t>(OldFormShift(r, c, which)), 8, true);
      }
    }
  }
  return b.bytes_;
}

// Converts in double and rounds last. MakeCTable2 writes exactly these floats, so a test can
// compare without a tolerance.
float CTable2NodeRadians(std::int64_t row, std::int64_t column, int which) {
  return static_cast<float>(OldFormShift(row, column, which) / (648000 / std::numbers::pi));
}

std::string MakeCTable2(const OldLattice& l) {
  std::string bytes(160, '\0');
  // The replaced lengths, here 9 and below 20, equal those of the texts. A mismatch would change
  // the header's 160 bytes and shift the nodes.
  bytes.replace(0, 9, "CTABLE V2");
  bytes.replace(16, 20, "KESTOV test lattice.");
  const double radian = std::numbers::pi / 180;
  // Longitude comes before latitude in both pairs, as columns come before rows in the counts
  // below.
  const double reals[] = {l.west * radian, l.south * radian, l.lonStep * radian,
                          l.latStep * radian};
  for (int k = 0; k < 4; ++k)
    PutBytes(bytes, 96 + 8 * k, std::bit_cast<std::uint64_t>(reals[k]), 8, false);
  PutBytes(bytes, 128, static_cast<std::uint32_t>(l.columns), 4, false);
  PutBytes(bytes, 132, static_cast<std::uint32_t>(l.rows), 4, false);
  for (std::int32_t r = 0; r < l.rows; ++r) {
    for (std::int32_t c = 0; c < l.columns; ++c) {
      for (int which : {1, 0}) {  // longitude first
        const std::size_t at = bytes.size();
        bytes.append(4, '\0');
        PutBytes(bytes, at, std::bit_cast<std::uint32_t>(CTable2NodeRadians(r, c, which)), 4,
                 false);
      }
    }
  }
  return bytes;
}

TiffImage ChildImage(std::string name, std::string parentName) {
  TiffImage child;
  child.gridName = std::move(name);
  child.parentGridName = std::move(parentName);
  child.subGrid = 1;
  // Height keeps its default of 5. The last column lies at 10°1' + 4 * 15" = 10°2' E.
  child.width = 5;
  child.west = 10 + 1.0 / 60;
  child.north = 50 + 2.0 / 60;
  child.dx = child.dy = 15.0 / 3600;
  return child;
}

std::string MakeGeoTiff(const std::vector<TiffImage>& images, bool bigEndian, bool bigTiff) {
  RegisterTiffTags();
  TempDir dir;
  const std::string path = (dir / "made.tif").string();
  // In libtiff's modes `b` and `l` choose big- and little-endian, and `8` asks for BigTIFF; `b`
  // does not mean binary here.
  TIFF* tif =
      XTIFFOpen(path.c_str(), bigTiff ? (bigEndian ? "wb8" : "wl8") : (bigEndian ? "wb" : "wl"));
  if (tif == nullptr) throw std::runtime_error("cannot create a test GeoTIFF");
  for (const TiffImage& image : images) {
    const std::uint16_t samples =
        image.samples != 0 ? image.samples : static_cast<std::uint16_t>(image.accuracy ? 4 : 2);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, image.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, image.sampleFormat);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    // Min-is-black accounts for one sample, so the rest must be declared as extra: three of them
    // when there are four samples.
    if (samples > 1) {
      std::vector<std::uint16_t> extra(samples - 1u, EXTRASAMPLE_UNSPECIFIED);
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(extra.size()),
                   extra.data());
    }
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                 image.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, image.compression);
    // libtiff adds the predictor field together with codecs such as LZW and DEFLATE, so the
    // compression has to be set first.
    if (image.compression != COMPRESSION_NONE)
      TIFFSetField(tif, TIFFTAG_PREDICTOR, image.predictor);
    constexpr std::uint32_t kTile = 16;
    if (image.tiled) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    } else {
      // Must agree with the blockHeight of 2 used when the strips are filled below.
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2u);
    }
    const int lat = image.swapSamples ? 1 : 0, lon = image.swapSamples ? 0 : 1;
    std::string metadata = "<GDALMetadata>\n  <Item name=\"TYPE\">HORIZONTAL_OFFSET</Item>\n";
    if (!image.gridName.empty()) {
      metadata += "  <Item name=\"grid_name\">" + image.gridName + "</Item>\n";
    }
    if (!image.parentGridName.empty()) {
      metadata += "  <Item name=\"parent_grid_name\">" + image.parentGridName + "</Item>\n";
    }
    auto sampleItem = [&](const char* name, int sample, const char* role, const std::string& v) {
      metadata += std::string("  <Item name=\"") + name + "\" sample=\"" + std::to_string(sample) +
                  "\"" + (role[0] != 0 ? std::string(" role=\"") + role + "\"" : "") + ">" + v +
                  "</Item>\n";
    };
    if (image.describe) {
      sampleItem("DESCRIPTION", lat, "description", "latitude_offset");
      sampleItem("DESCRIPTION", lon, "description", "longitude_offset");
      if (image.accuracy) {
        sampleItem("DESCRIPTION", 2, "description", "latitude_offset_accuracy");
        sampleItem("DESCRIPTION", 3, "description", "longitude_offset_accuracy");
      }
    }
    // Radians win over degrees here and in `value` below; the two orders must match or the stated
    // unit would contradict the numbers.
    const char* unit = image.radians ? "radian" : image.degrees ? "degree" : "arc-second";
    sampleItem("UNITTYPE", lat, "unittype", unit);
    sampleItem("UNITTYPE", lon, "unittype", unit);
    sampleItem("positive_value", lon, "", image.positiveWest ? "west" : "east");
    metadata += image.extraMetadata + "</GDALMetadata>\n";
    TIFFSetField(tif, kGdalMetadataTag, metadata.c_str());

    if (image.georeferenced) {
      // For area pixels the tie point moves half a pixel north-west of the first node: with the
      // defaults, from 10 to 10 - 1/120 degrees. The node itself stays put.
      const double half = image.pixelIsArea ? 0.5 : 0.0;
      const double x = image.west - half * image.dx, y = image.north + half * image.dy;
      if (image.rotated) {
        // Row-major: the 0.001 makes x depend on the line as well as the column, and dy is
        // negative because lines run south.
        const double m[16] = {image.dx, 0.001, 0, x, 0, -image.dy, 0, y, 0, 0, 0, 0, 0, 0, 0, 1};
        TIFFSetField(tif, TIFFTAG_GEOTRANSMATRIX, 16, m);
      } else {
        const double tie[6] = {0, 0, 0, x, y, 0};
        const double scale[3] = {image.dx, image.dy, 0};
        TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie);
        TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale);
      }
      GTIF* keys = GTIFNew(tif);
      GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
      GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1,
                 image.pixelIsArea ? RasterPixelIsArea : RasterPixelIsPoint);
      GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, 4326);
      // Stores the keys as tags of the current directory, so it has to come before
      // TIFFWriteDirectory.
      GTIFWriteKeys(keys);
      GTIFFree(keys);
    }

    // The values of sample s at TIFF line t (from the north), column c.
    auto value = [&](int s, std::uint32_t t, std::uint32_t c) -> float {
      const std::int64_t row = image.height - 1 - t;
      const int which = s == lat ? 0 : s == lon ? 1 : s;
      float v = NodeValue(image.subGrid, row, c, which);
      // NodeValue is positive west, so an east-positive file needs the opposite sign. Accuracies,
      // which 2 and 3, skip both this and the unit conversion.
      if (which == 1 && !image.positiveWest) v = -v;
      if (which < 2 && image.radians) {
        v = InRadians(v);
      } else if (which < 2 && image.degrees) {
        v = InDegrees(v);
      }
      return v;
    };
    const std::size_t bytesPerValue = image.bitsPerSample / 8u;
    auto put = [&](std::vector<unsigned char>& to, std::size_t at, float v) {
      // Values are copied in host byte order, and libtiff swaps them if the file's order differs.
      // With another sample width the block keeps its zeros.
      if (bytesPerValue == 4) std::memcpy(to.data() + at * 4, &v, 4);
    };
    const std::uint32_t blockWidth = image.tiled ? kTile : image.width;
    const std::uint32_t blockHeight = image.tiled ? kTile : 2;
    // Separate planes take one pass per sample with one value per pixel; contiguous data takes a
    // single pass with the samples interleaved.
    const int planes = image.separate ? samples : 1;
    const int perValue = image.separate ? 1 : samples;
    std::vector<unsigned char> block(std::size_t{blockWidth} * blockHeight * perValue *
                                     bytesPerValue);
    for (int plane = 0; plane < planes; ++plane) {
      for (std::uint32_t y = 0; y < image.height; y += blockHeight) {
        for (std::uint32_t x = 0; x < image.width; x += blockWidth) {
          // One buffer serves all blocks, so it is cleared to keep earlier values out of a tile's
          // padding. A 6 x 5 image uses 30 of a tile's 256 pixels.
          std::fill(block.begin(), block.end(), 0);
          for (std::uint32_t t = y; t < std::min(image.height, y + blockHeight); ++t) {
            for (std::uint32_t c = x; c < std::min(image.width, x + blockWidth); ++c) {
              for (int k = 0; k < perValue; ++k) {
                const int s = image.separate ? plane : k;
                put(block, (std::size_t{t - y} * blockWidth + (c - x)) * perValue + k,
                    value(s, t, c));
              }
            }
          }
          const auto p = static_cast<std::uint16_t>(plane);
          if (image.tiled) {
            TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, p), block.data(),
                                 static_cast<tmsize_t>(block.size()));
          } else {
            // The last strip may be short: five lines make strips of 2, 2 and 1. Tiles are written
            // whole instead.
            const std::uint32_t lines = std::min(blockHeight, image.height - y);
            TIFFWriteEncodedStrip(
                tif, TIFFComputeStrip(tif, y, p), block.data(),
                static_cast<tmsize_t>(std::size_t{lines} * blockWidth * perValue * bytesPerValue));
          }
        }
      }
    }
    // Ends this image's directory, so the next turn of the loop sets its tags in a fresh one.
    TIFFWriteDirectory(tif);
  }
  // Closing flushes the file, so it must precede the read. The folder is removed when `dir` goes
  // out of scope.
  XTIFFClose(tif);
  return ReadFileBytes(path);
}

}  // namespace kestov::test
