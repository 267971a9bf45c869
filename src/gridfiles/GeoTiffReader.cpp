/*
 * Reads latitude and longitude shifts from the 32-bit real samples of a GeoTIFF with one or more
 * images. Open lets libtiff read through callbacks on the byte source, walks the directories and
 * checks each full-resolution image, adding one SubGridFacts and one ImageLayout under the same
 * index. ReadRow selects the sub-grid's directory, has LoadBand decode the tiles or strips across
 * the wanted line, and copies that line out in seconds of arc, positive west. The open TIFF, its
 * current directory and the decoded band are shared between calls, so calls on one reader must not
 * overlap.
 */
#include "gridfiles/GeoTiffReader.hpp"

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "gridfiles/CrsDatabase.hpp"
#include "gridfiles/GridFileText.hpp"
#include "gridfiles/TiffLibrary.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

static_assert(std::numeric_limits<float>::is_iec559);

// What one block (a tile or a strip) and one band of blocks across the image may take: beyond
// this a file is refused at opening rather than read.
constexpr std::uint64_t kMaxBlockBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kMaxBandBytes = std::uint64_t{1} << 30;
// Twice the largest block accepted here, so blocks within the limits fit, while a damaged size in
// a directory makes libtiff report an error instead of asking for a huge piece of memory.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{512} << 20;
// Every directory counts towards this, overviews and masks included, which bounds the walk in
// Open.
constexpr int kMaxImages = 65535;

// ---------------------------------------------------------------- libtiff on a byte source

struct Stream {
  // Not owned: GeoTiffFile keeps the byte source alive for as long as the TIFF is open.
  ByteSource* bytes;
  std::int64_t position = 0;
};

// Gives the number of bytes read, 0 at or past the end and -1 on failure. A request that runs over
// the end is cut: 100 bytes asked for at position 950 of a 1000-byte file give 50. The position
// moves only after a successful read.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* stream = static_cast<Stream*>(handle);
  const std::int64_t left = stream->bytes->Size() - stream->position;
  if (size < 0 || left <= 0) return 0;
  const std::int64_t n = std::min<std::int64_t>(size, left);
  if (!stream->bytes->ReadAt(stream->position, std::span(static_cast<std::uint8_t*>(buffer),
                                                         static_cast<std::size_t>(n)))) {
    return -1;
  }
  stream->position += n;
  return static_cast<tmsize_t>(n);
}
// libtiff wants a write callback even for a file opened for reading; this one refuses.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }
// `offset` is unsigned, so a negative one arrives as a huge number and is refused by the range
// test, which also keeps the sum below within 64 signed bits. A position past the end is accepted;
// ReadProc then gives 0 bytes.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<Stream*>(handle);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = stream->position;
  if (whence == SEEK_END) base = stream->bytes->Size();
  if (offset > static_cast<toff_t>(std::numeric_limits<std::int64_t>::max() - base)) {
    return static_cast<toff_t>(-1);
  }
  stream->position = base + static_cast<std::int64_t>(offset);
  return static_cast<toff_t>(stream->position);
}
// Nothing is released here, because the byte source belongs to GeoTiffFile.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) {
  return static_cast<toff_t>(static_cast<Stream*>(handle)->bytes->Size());
}
// The 0 says that the file cannot be mapped, so libtiff goes through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Drops libgeotiff's own messages; CheckGeoreferencing words the errors that reach the caller.
void IgnoreKeyMessage(GTIF*, int, const char*, ...) {}

// ---------------------------------------------------------------- GDAL metadata items

using MetadataItem = GeoTiffMetadataItem;

// Makes one pass and does not look again at what it has written: &amp;lt; becomes &lt; and needs a
// second call to become <. An ampersand that starts none of the five entities, as in a numeric
// reference, stays as it is.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '&') {
      out.push_back(text[k]);
      continue;
    }
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      if (text.substr(k).starts_with(entity)) {
        out.push_back(c);
        // Stops on the entity's last character, since the loop's own step moves past it.
        k += entity.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back('&');
  }
  return out;
}

// Takes `name` only as a whole attribute, after white space and before an equals sign, so that
// "name" inside "fullname" is passed over. The value may stand in either kind of quote and ends at
// the next quote of the same kind; an unquoted or unclosed value gives nothing.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  std::size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    const bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' ||
                                   tag[at - 1] == '\n' || tag[at - 1] == '\r');
    std::size_t k = at + name.size();
    while (k < tag.size() && tag[k] == ' ') ++k;
    if (starts && k < tag.size() && tag[k] == '=') {
      ++k;
      while (k < tag.size() && tag[k] == ' ') ++k;
      if (k < tag.size() && (tag[k] == '"' || tag[k] == '\'')) {
        const std::size_t end = tag.find(tag[k], k + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return Unescaped(tag.substr(k + 1, end - k - 1));
      }
      return std::nullopt;
    }
    at += name.size();
  }
  return std::nullopt;
}

// The flat list of <Item name="..." sample="..." role="...">value</Item> that GDAL and PROJ
// write; anything else in the text is passed over.
std::vector<MetadataItem> MetadataItems(std::string_view xml) {
  std::vector<MetadataItem> items;
  std::size_t at = 0;
  while ((at = xml.find("<Item", at)) != std::string_view::npos) {
    const std::size_t close = xml.find('>', at);
    if (close == std::string_view::npos) break;
    // The 5 characters of "<Item" are cut off but the space after them stays, which Attribute
    // needs in front of the first attribute.
    const std::string_view tag = xml.substr(at + 5, close - at - 5);
    at = close + 1;
    if (!tag.empty() && tag.back() == '/') continue;  // <Item ... /> holds no value
    const std::size_t end = xml.find("</Item>", at);
    // A missing end tag stops the reading; the items found before it are kept.
    if (end == std::string_view::npos) break;
    MetadataItem item;
    item.name = Attribute(tag, "name").value_or("");
    if (const auto sample = Attribute(tag, "sample")) {
      int value = 0;
      const auto result = std::from_chars(sample->data(), sample->data() + sample->size(), value);
      // The whole text must be a number from 0 up: "1" gives 1, while "1x", "-1" and an empty text
      // give -2. A written -1 must not get through as such, because CheckMetadata takes -1 for an
      // item of the whole image.
      item.sample =
          result.ec == std::errc() && result.ptr == sample->data() + sample->size() && value >= 0
              ? value
              : -2;  // a sample that no image has
    }
    // GDAL escapes a value twice (once itself, once as XML text), and so do the exports: the
    // value is unescaped twice, as GDAL reads it. "A<B" is held as A&amp;lt;B.
    item.value = Unescaped(Unescaped(xml.substr(at, end - at)));
    items.push_back(std::move(item));
    // Moves past the 7 characters of "</Item>".
    at = end + 7;
  }
  return items;
}

// ---------------------------------------------------------------- the CRSs

// An ASCII key's text, without the '|' that ends it; empty when the key is absent.
std::string AsciiKey(GTIF* keys, geokey_t key) {
  int size = 0;
  tagtype_t type = TYPE_UNKNOWN;
  const int count = GTIFKeyInfo(keys, key, &size, &type);
  if (count <= 0 || type != TYPE_ASCII) return {};
  // One character longer than the key and filled with NULs, so the text is ended whatever is
  // copied into it.
  std::vector<char> text(static_cast<std::size_t>(count) + 1, '\0');
  GTIFKeyGetASCII(keys, key, text.data(), static_cast<int>(text.size()));
  std::string value(text.data());
  if (const std::size_t bar = value.find('|'); bar != std::string::npos) value.resize(bar);
  return value;
}

// The geographic CRS of the keys: EPSG:`code` as PROJ's database holds it, or for a
// user-defined one (KvUserDefined) the name its citation gives (GDAL's "GCS Name = N|..."
// form read as N) and the axes of its ellipsoid: an EPSG ellipsoid's, or its semi-major axis
// with its semi-minor axis or inverse flattening (metres).
StatedCrs GeographicCrsOfKeys(GTIF* keys, unsigned short code) {
  if (code != KvUserDefined) {
    // A code that the database does not hold is still reported, without name or axes, so that what
    // the file states is not lost.
    if (const std::optional<StatedCrs> found = CrsOfEpsgCode(code)) return *found;
    StatedCrs unknown;
    unknown.epsgCode = code;
    return unknown;
  }
  StatedCrs crs;
  crs.name = AsciiKey(keys, GeogCitationGeoKey);
  if (crs.name.empty()) crs.name = AsciiKey(keys, GTCitationGeoKey);
  constexpr std::string_view kGdalName = "GCS Name = ";
  // AsciiKey has already cut the text at the bar: "GCS Name = NAD27|" arrives as "GCS Name =
  // NAD27" and leaves "NAD27".
  if (crs.name.starts_with(kGdalName)) crs.name.erase(0, kGdalName.size());
  unsigned short ellipsoid = KvUserDefined;
  double major = 0, minor = 0, inverseFlattening = 0;
  // An ellipsoid code takes precedence; the axes stated in the keys are consulted only without
  // one.
  if (GTIFKeyGetSHORT(keys, GeogEllipsoidGeoKey, &ellipsoid, 0, 1) == 1 &&
      ellipsoid != KvUserDefined) {
    crs.axes = AxesOfEpsgEllipsoid(ellipsoid);
  } else if (GTIFKeyGetDOUBLE(keys, GeogSemiMajorAxisGeoKey, &major, 0, 1) == 1 &&
             std::isfinite(major) && major > 0) {
    if (GTIFKeyGetDOUBLE(keys, GeogSemiMinorAxisGeoKey, &minor, 0, 1) == 1 &&
        std::isfinite(minor) && minor > 0) {
      crs.axes = {major, minor};
    } else if (GTIFKeyGetDOUBLE(keys, GeogInvFlatteningGeoKey, &inverseFlattening, 0, 1) == 1 &&
               std::isfinite(inverseFlattening) && inverseFlattening > 1) {
      // With 6378137 and 298.257223563 this gives about 6356752.314. An inverse flattening of 1
      // would make the semi-minor axis 0 and one between 0 and 1 would make it negative, hence the
      // bound above.
      crs.axes = {major, major - major / inverseFlattening};
    }
  }
  return crs;
}

// ---------------------------------------------------------------- one image

// Where a sub-grid's values are in its image and how they become seconds of arc.
struct ImageLayout {
  // Counted from 0 as libtiff does; messages show it plus 1.
  tdir_t directory = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samples = 0;
  // True when each sample has blocks of its own, false when the samples of a pixel lie side by
  // side.
  bool separate = false;
  bool tiled = false;
  // For strips this is the image width, so LoadBand can treat a strip as a tile that spans the
  // image.
  std::uint32_t blockWidth = 0;
  std::uint32_t blockHeight = 0;
  int lat = 0, lon = 1;  // sample numbers
  // Either both are sample numbers or both are -1, so testing one of them is enough.
  int latAccuracy = -1, lonAccuracy = -1;
  double latFactor = 1, lonFactor = 1;  // to seconds of arc
  bool lonEast = true;                  // positive_value east: negated on reading
};

constexpr double kSecondsPerRadian = 648000.0 / std::numbers::pi;

std::string ShortestFloat(double v) { return ShortestText(v); }

class GeoTiffFile final : public ShiftGridFile {
 public:
  explicit GeoTiffFile(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {
    stream_.bytes = bytes_.get();
  }
  // The body runs before the members are destroyed, so stream_ and the byte source are still there
  // while libtiff closes. tif_ is null if the file never opened.
  ~GeoTiffFile() override {
    if (tif_ != nullptr) XTIFFClose(tif_);
  }
  // libtiff holds the address of this object's stream_, and a copy would close the same TIFF a
  // second time.
  GeoTiffFile(const GeoTiffFile&) = delete;
  GeoTiffFile& operator=(const GeoTiffFile&) = delete;

  std::string Open();
  bool ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) override;

 private:
  std::string CheckImage(ImageLayout& layout, SubGridFacts& grid, bool first);
  std::string CheckTags(ImageLayout& layout);
  std::string CheckGeoreferencing(const ImageLayout& layout, SubGridFacts& grid, bool first);
  std::string CheckMetadata(ImageLayout& layout, SubGridFacts& grid);
  bool LoadBand(const ImageLayout& layout, std::uint32_t band);
  // Prefers libtiff's own words. The calls that decode a block or select an image clear messages_
  // first, so that an old error is not shown for a new failure.
  std::string TiffError(const std::string& fallback) const {
    return messages_.error.empty() ? fallback : messages_.error;
  }

  std::unique_ptr<ByteSource> bytes_;
  Stream stream_{nullptr};
  TiffMessages messages_;  // libtiff's messages for this file, never printed
  TIFF* tif_ = nullptr;
  std::vector<ImageLayout> layouts_;
  // The band of blocks last read: for each wanted sample (lat, lon, latAccuracy, lonAccuracy)
  // `blockHeight` image lines of `width` values.
  std::size_t bandGrid_ = std::numeric_limits<std::size_t>::max();
  // Has a meaning only while bandGrid_ names a sub-grid; the largest size_t there says that no
  // band is held.
  std::uint32_t band_ = 0;
  std::vector<float> bandValues_[4];
  // One decoded tile or strip, from which LoadBand sorts the samples into bandValues_.
  std::vector<float> block_;
  // The directory libtiff stands on, kept so that ReadRow selects an image only when it changes.
  tdir_t current_ = 0;
};

std::string GeoTiffFile::Open() {
  facts_.form = GridFileForm::kGeoTiff;
  RegisterTiffTags();
  TIFFOpenOptions* options = OptionsKeepingMessages(messages_);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  // In the mode, "r" is for reading and "m" turns memory mapping off. Opening already reads the
  // first directory, so the loop below starts on it without selecting it.
  tif_ = TIFFClientOpenExt("grid", "rm", &stream_, ReadProc, WriteProc, SeekProc, CloseProc,
                           SizeProc, MapProc, UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (tif_ == nullptr) return "not a TIFF file that libtiff opens: " + TiffError("no directory");

  int images = 0;
  for (tdir_t directory = 0;; ++directory) {
    if (++images > kMaxImages) return "more than 65535 images";
    std::uint32_t subfileType = 0;
    // Without the tag the value stays 0, which stands for a full-resolution image.
    TIFFGetField(tif_, TIFFTAG_SUBFILETYPE, &subfileType);
    // Overviews and masks are not sub-grids.
    if ((subfileType & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) == 0) {
      ImageLayout layout;
      layout.directory = directory;
      SubGridFacts grid;
      // "First" is the first sub-grid, not the first directory: after a leading mask, the next
      // image still supplies the CRSs of the file.
      std::string error = CheckImage(layout, grid, facts_.subGrids.empty());
      const std::string label = "image " + std::to_string(directory + 1);
      if (!error.empty()) return error + " (" + label + ")";
      // The default name counts sub-grids and the label counts images: if the second of three
      // images is an overview, the third is "image 3" but sub-grid "2".
      if (grid.name.empty()) grid.name = std::to_string(facts_.subGrids.size() + 1);
      const std::string gridLabel = "sub-grid " + QuotedBytes(grid.name) + " (" + label + ")";
      error = CheckFamily(facts_.subGrids, grid, gridLabel, "grid_name", "parent_grid_name");
      if (!error.empty()) return error;
      facts_.subGrids.push_back(std::move(grid));
      layouts_.push_back(layout);
    }
    // TIFFReadDirectory returns 0 both after the last image and on a damaged directory. Only a
    // message tells the two apart, so any left by the checks above must be gone.
    messages_.error.clear();
    if (!TIFFReadDirectory(tif_)) {
      if (!messages_.error.empty())
        return "image " + std::to_string(directory + 2) + ": " + messages_.error;
      break;
    }
  }
  if (facts_.subGrids.empty()) return "no full-resolution image";
  // The walk seldom ends on the image wanted first; ReadRow compares against this to see whether
  // it must go back.
  current_ = static_cast<tdir_t>(TIFFCurrentDirectory(tif_));
  return {};
}

// The image's tags, then its georeferencing, then its metadata items; empty when all is well.
std::string GeoTiffFile::CheckImage(ImageLayout& layout, SubGridFacts& grid, bool first) {
  // Created ahead of the checks because they write into it. Their order matters too: the
  // georeferencing needs the width and height that CheckTags finds, and the metadata needs its
  // number of samples.
  grid.geotiff.emplace();
  std::string error = CheckTags(layout);
  grid.geotiff->tiled = layout.tiled;
  if (error.empty()) error = CheckGeoreferencing(layout, grid, first);
  if (error.empty()) error = CheckMetadata(layout, grid);
  return error;
}

// The size, samples, compression and blocks of the image.
std::string GeoTiffFile::CheckTags(ImageLayout& layout) {
  TIFF* tif = tif_;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &layout.width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &layout.height)) {
    return "ImageWidth or ImageLength is missing";
  }
  std::uint16_t bits = 0, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
  // For absent tags libtiff supplies the defaults of TIFF, 1 bit and unsigned integer, so an image
  // that states neither is refused below.
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (format != SAMPLEFORMAT_IEEEFP || bits != 32) {
    return "SampleFormat " + std::to_string(format) + " with BitsPerSample " +
           std::to_string(bits) + ": only 32-bit real samples (SampleFormat 3, 32 bits) are read";
  }
  if (layout.samples < 2) {
    return "SamplesPerPixel is " + std::to_string(layout.samples) +
           ": a horizontal offset grid has a latitude and a longitude sample";
  }
  layout.separate = planar == PLANARCONFIG_SEPARATE;
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  // libtiff may know a compression without having its decoder built in; asking here refuses the
  // file at opening rather than at its first row.
  if (!TIFFIsCODECConfigured(compression)) {
    return "Compression " + std::to_string(compression) + " is not one that libtiff decodes here";
  }
  if (layout.width < 2 || layout.height < 2) {
    return "ImageWidth x ImageLength is " + std::to_string(layout.width) + " x " +
           std::to_string(layout.height) + ": a grid has at least 2 x 2 nodes";
  }
  layout.tiled = TIFFIsTiled(tif) != 0;
  if (layout.tiled) {
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &layout.blockWidth) ||
        !TIFFGetField(tif, TIFFTAG_TILELENGTH, &layout.blockHeight) || layout.blockWidth == 0 ||
        layout.blockHeight == 0) {
      return "TileWidth or TileLength is missing or 0";
    }
  } else {
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    layout.blockWidth = layout.width;
    // An absent tag reads as 4294967295, meaning one strip for the whole image, and is cut to the
    // height; a 0 becomes 1, so ReadRow can divide by it.
    layout.blockHeight = std::clamp<std::uint32_t>(rowsPerStrip, 1, layout.height);
  }
  const std::uint64_t blockValues = std::uint64_t{layout.blockWidth} * layout.blockHeight *
                                    (layout.separate ? 1 : layout.samples);
  // Rounded up to whole blocks: 1000 columns in tiles of 256 take (1000 + 255) / 256 = 4 tiles.
  const std::uint64_t across =
      (std::uint64_t{layout.width} + layout.blockWidth - 1) / layout.blockWidth;
  const std::uint64_t bandValues = across * layout.blockWidth * layout.blockHeight;
  // A band is reckoned as four planes of 4-byte values, both shifts and both accuracies, even if
  // the image has no accuracies. Four tiles of 256 x 256 hold 262144 values, which makes 4 MiB.
  if (blockValues * 4 > kMaxBlockBytes || bandValues * 4 * 4 > kMaxBandBytes) {
    return std::string(layout.tiled ? "TileWidth x TileLength" : "RowsPerStrip") +
           " makes blocks too large to read (" + std::to_string(blockValues * 4) + " bytes)";
  }
  return {};
}

// Georeferencing: the tie point and pixel scale, or a transformation without rotation.
std::string GeoTiffFile::CheckGeoreferencing(const ImageLayout& layout, SubGridFacts& grid,
                                             bool first) {
  TIFF* tif = tif_;
  GTIF* keys = GTIFNewEx(tif, IgnoreKeyMessage, nullptr);
  if (keys == nullptr) return "the GeoTIFF keys cannot be read";
  // These are the values that absent keys stand for, since a failed query leaves its variable
  // alone: without a raster type the pixels are areas.
  unsigned short model = ModelTypeGeographic, raster = RasterPixelIsArea, angular = Angular_Degree,
                 crs = 0;
  const bool hasModel = GTIFKeyGetSHORT(keys, GTModelTypeGeoKey, &model, 0, 1) == 1;
  GTIFKeyGetSHORT(keys, GTRasterTypeGeoKey, &raster, 0, 1);
  const bool hasAngular = GTIFKeyGetSHORT(keys, GeogAngularUnitsGeoKey, &angular, 0, 1) == 1;
  const bool hasCrs = GTIFKeyGetSHORT(keys, GeographicTypeGeoKey, &crs, 0, 1) == 1;
  if (first && hasCrs) facts_.sourceCrs = GeographicCrsOfKeys(keys, crs);
  // Everything needed from the keys has been copied, so the returns below have nothing to release.
  GTIFFree(keys);
  if (hasModel && model != ModelTypeGeographic) {
    return "GTModelTypeGeoKey is " + std::to_string(model) +
           ", not geographic (2): the nodes of an offset grid are latitudes and longitudes";
  }
  if (hasAngular && angular != Angular_Degree) {
    return "GeogAngularUnitsGeoKey is " + std::to_string(angular) + ", not degrees (9102)";
  }
  if (raster != RasterPixelIsArea && raster != RasterPixelIsPoint) {
    return "GTRasterTypeGeoKey is " + std::to_string(raster) +
           ", neither PixelIsArea (1) nor PixelIsPoint (2)";
  }
  // The number that marks a user-defined CRS is not an EPSG code and is not reported as one.
  if (first && hasCrs && crs != KvUserDefined) facts_.crsCode = crs;
  grid.geotiff->pixelIsPoint = raster == RasterPixelIsPoint;
  grid.geotiff->crs = hasCrs;

  double x = 0, y = 0, i = 0, j = 0, sx = 0, sy = 0;
  std::uint16_t tieCount = 0, scaleCount = 0, matrixCount = 0;
  // The three arrays belong to libtiff and go with the current directory, so their values are
  // copied out and the pointers not kept.
  double* tie = nullptr;
  double* scale = nullptr;
  double* matrix = nullptr;
  // A tie point is six numbers, of which the first two are a column and a line and the fourth and
  // fifth the longitude and latitude found there. Further tie points are not looked at.
  const bool hasTie = TIFFGetField(tif, TIFFTAG_GEOTIEPOINTS, &tieCount, &tie) && tieCount >= 6;
  const bool hasScale =
      TIFFGetField(tif, TIFFTAG_GEOPIXELSCALE, &scaleCount, &scale) && scaleCount >= 2;
  if (hasTie && hasScale) {
    i = tie[0], j = tie[1], x = tie[3], y = tie[4];
    sx = scale[0], sy = scale[1];
  } else if (TIFFGetField(tif, TIFFTAG_GEOTRANSMATRIX, &matrixCount, &matrix) &&
             matrixCount >= 16) {
    // Taken row by row, the matrix gives longitude = m0 x column + m1 x line + m3 and latitude =
    // m4 x column + m5 x line + m7. Elements 1 and 4 therefore turn or skew the grid.
    if (matrix[1] != 0 || matrix[4] != 0) {
      return "ModelTransformationTag holds a rotation: only north-up grids are read";
    }
    // Latitude falls as lines go down a north-up image, so element 5 is negative and its sign is
    // turned to give a spacing. The position belongs to pixel (0, 0), as i and j are still 0.
    sx = matrix[0], x = matrix[3], sy = -matrix[5], y = matrix[7];
  } else {
    return "no georeferencing: neither ModelTiepointTag with ModelPixelScaleTag nor "
           "ModelTransformationTag";
  }
  for (double v : {i, j, x, y, sx, sy}) {
    if (!std::isfinite(v)) return "the georeferencing holds a value that is not a number";
  }
  if (!(sx > 0) || !(sy > 0)) {
    return "the pixel size is " + ShortestFloat(sx) + " x " + ShortestFloat(sy) +
           " degrees: the spacings of a north-up grid are positive";
  }
  // The nodes are the pixels (PixelIsPoint) or the centres of the pixels (PixelIsArea).
  const double half = raster == RasterPixelIsArea ? 0.5 : 0.0;
  grid.unit = AngleUnit::kDegrees;
  grid.rows = layout.height;
  grid.columns = layout.width;
  LatticeExtent& e = grid.extent;
  e.latStep = sy;
  e.lonStep = sx;
  // Exactly x and y, the sign of a zero included, for a tie point on pixel (0, 0) of
  // PixelIsPoint: -0 + 0 would be +0, and an NTv2 edge of 0 would come back as -0.
  e.west = half == i ? x : x + (half - i) * sx;
  // Lines are counted southwards, so the half pixel is subtracted here and added for the west
  // edge. For PixelIsArea with pixel (0, 0) tied to 10 east, 50 north and a spacing of 0.5, the
  // first node lies at 10.25 and 49.75; with 3 rows the south edge is 48.75.
  e.north = half == j ? y : y - (half - j) * sy;
  e.south = e.north - static_cast<double>(grid.rows - 1) * sy;
  e.east = e.west + static_cast<double>(grid.columns - 1) * sx;
  // The margin of 1e-9 degrees, about a tenth of a millimetre on the ground, absorbs the rounding
  // of edges computed from a spacing.
  if (!std::isfinite(e.south) || !std::isfinite(e.east) || e.south < -90.0 - 1e-9 ||
      e.north > 90.0 + 1e-9) {
    return "the rows reach beyond 90 degrees (north " + ShortestFloat(e.north) + ", south " +
           ShortestFloat(e.south) + ")";
  }
  // As for NTv2: the west edge within a turn of Greenwich, the east edge at most a turn east of it.
  if (std::fabs(e.west) > 360.0 || e.east - e.west > 360.0 + 1e-9) {
    return "the columns reach beyond 360 degrees (west " + ShortestFloat(e.west) + ", east " +
           ShortestFloat(e.east) + ")";
  }
  // Repeats the choice made above, so that a message names the tag that the spacing came from.
  const char* tag = hasTie && hasScale ? "ModelPixelScaleTag" : "ModelTransformationTag";
  for (const auto& [what, step, nodes, first, last] :
       {std::tuple{"longitude", sx, grid.columns, e.west, e.east},
        std::tuple{"latitude", sy, grid.rows, e.south, e.north}}) {
    if (const std::string why = CollapsedSpacing(step, nodes, first, last, false); !why.empty()) {
      return std::string("the ") + what + " spacing of " + tag + " is " + ShortestFloat(step) +
             " degrees: " + why;
    }
  }
  return {};
}

// The metadata items: what the samples are, their units and the sign of the longitude.
std::string GeoTiffFile::CheckMetadata(ImageLayout& layout, SubGridFacts& grid) {
  TIFF* tif = tif_;
  const char* text = nullptr;
  std::vector<MetadataItem> items;
  if (TIFFGetField(tif, kGdalMetadataTag, &text) && text != nullptr) items = MetadataItems(text);
  // The descriptive tags, as GDAL shows them beside the items.
  static constexpr std::pair<ttag_t, const char*> kTextTags[] = {
      {TIFFTAG_DOCUMENTNAME, "DocumentName"},
      {TIFFTAG_IMAGEDESCRIPTION, "ImageDescription"},
      {TIFFTAG_SOFTWARE, "Software"},
      {TIFFTAG_DATETIME, "DateTime"},
      {TIFFTAG_ARTIST, "Artist"},
      {TIFFTAG_HOSTCOMPUTER, "HostComputer"},
      {TIFFTAG_COPYRIGHT, "Copyright"}};
  for (const auto& [tag, name] : kTextTags) {
    const char* value = nullptr;
    if (TIFFGetField(tif, tag, &value) && value != nullptr) {
      // The name and value are copied, as libtiff's text does not outlast the directory.
      grid.tiffTags.emplace_back(name, value);
    }
  }
  // Keyed by sample number. An item repeated for one sample replaces the earlier one, and
  // sampleOf, going through in order, finds the lowest sample with a given description.
  std::map<int, std::string> description, unit, positive, scaleItem, offsetItem;
  bool typed = false;
  for (const MetadataItem& item : items) {
    // A sample of -1 marks an item about the whole image.
    if (item.sample == -1) {
      typed = typed || item.name == "TYPE";
      if (item.name == "number_of_nested_grids") {
        grid.geotiff->nestedGrids = std::atoi(item.value.c_str());
      }
      // Only a differing TYPE is refused; an image without one is read, and `typed` records the
      // absence.
      if (item.name == "TYPE" && item.value != "HORIZONTAL_OFFSET") {
        return "TYPE is " + QuotedBytes(item.value) + ", not HORIZONTAL_OFFSET";
      }
      // The target CRS of the file, as its first image states it: by its code, else its WKT.
      if (facts_.subGrids.empty() && item.name == "target_crs_epsg_code") {
        int code = 0;
        const auto [end, error] =
            std::from_chars(item.value.data(), item.value.data() + item.value.size(), code);
        if (error == std::errc() && end == item.value.data() + item.value.size() && code > 0) {
          // This replaces a CRS already taken from the WKT, while the WKT below is used only if
          // nothing is set, so the code wins in whichever order the items come. Open adds a
          // sub-grid after its checks, so the list is empty only until the first one is accepted.
          facts_.targetCrs = CrsOfEpsgCode(code).value_or(StatedCrs{"", code, {}});
        }
      }
      if (facts_.subGrids.empty() && item.name == "target_crs_wkt" && !facts_.targetCrs) {
        facts_.targetCrs = CrsOfWkt(item.value);
      }
      if (item.name == "grid_name") grid.name = item.value;
      if (item.name == "parent_grid_name") grid.parent = item.value;
      continue;
    }
    // The -2 that MetadataItems gives to an unreadable sample number is refused here too.
    if (item.sample < 0 || item.sample >= layout.samples) {
      return "the metadata item " + QuotedBytes(item.name) +
             " names a sample that the image does not have";
    }
    if (item.name == "DESCRIPTION") description[item.sample] = item.value;
    if (item.name == "UNITTYPE") unit[item.sample] = item.value;
    if (item.name == "positive_value") positive[item.sample] = item.value;
    if (item.name == "SCALE") scaleItem[item.sample] = item.value;
    if (item.name == "OFFSET") offsetItem[item.sample] = item.value;
  }
  grid.metadata = items;
  auto sampleOf = [&](std::string_view what) {
    for (const auto& [sample, value] : description) {
      if (value == what) return sample;
    }
    return -1;
  };
  const int lat = sampleOf("latitude_offset"), lon = sampleOf("longitude_offset");
  grid.geotiff->type = typed;
  grid.geotiff->descriptions = lat >= 0 && lon >= 0;
  // One description alone is refused because the default for the other could fall on the same
  // sample: with only longitude_offset on sample 0, the latitude would default to 0 as well.
  if ((lat < 0) != (lon < 0)) {
    return std::string("DESCRIPTION names ") + (lat < 0 ? "longitude_offset" : "latitude_offset") +
           " but no sample " + (lat < 0 ? "latitude_offset" : "longitude_offset");
  }
  // Without either description the first sample is the latitude and the second the longitude.
  layout.lat = lat < 0 ? 0 : lat;
  layout.lon = lon < 0 ? 1 : lon;
  const int latAccuracy = sampleOf("latitude_offset_accuracy");
  const int lonAccuracy = sampleOf("longitude_offset_accuracy");
  // One accuracy without the other is ignored, and the sub-grid then counts as having none.
  if (latAccuracy >= 0 && lonAccuracy >= 0) {
    layout.latAccuracy = latAccuracy;
    layout.lonAccuracy = lonAccuracy;
    grid.hasAccuracy = true;
    grid.geotiff->accuracyUnits = unit.contains(latAccuracy) && unit.contains(lonAccuracy);
    // The flag is tested first so that the subscripts find existing entries and add none.
    // Differing units leave accuracyUnit as it was.
    if (grid.geotiff->accuracyUnits && unit[latAccuracy] == unit[lonAccuracy]) {
      grid.accuracyUnit = unit[latAccuracy];
    }
  }
  grid.geotiff->units = unit.contains(layout.lat) && unit.contains(layout.lon);
  for (int sample : {layout.lat, layout.lon}) {
    const char* what = sample == layout.lat ? "latitude_offset" : "longitude_offset";
    double& factor = sample == layout.lat ? layout.latFactor : layout.lonFactor;
    const auto u = unit.find(sample);
    // A sample without a unit is taken to be in seconds of arc.
    if (u == unit.end() || u->second == "arc-second") {
      factor = 1;
    } else if (u->second == "degree") {
      // A shift of 0.001 degrees becomes 3.6 seconds.
      factor = 3600;
    } else if (u->second == "radian") {
      factor = kSecondsPerRadian;
    } else {
      return std::string("UNITTYPE of ") + what + " (sample " + std::to_string(sample) + ") is " +
             QuotedBytes(u->second) + ", not arc-second, degree or radian";
    }
    for (const auto* m : {&scaleItem, &offsetItem}) {
      const auto s = m->find(sample);
      const char* neutral = m == &scaleItem ? "1" : "0";
      // Compared as numbers, so that "1.0" is as acceptable as "1" for a scale.
      if (s != m->end() &&
          std::strtod(s->second.c_str(), nullptr) != std::strtod(neutral, nullptr)) {
        return std::string(m == &scaleItem ? "SCALE" : "OFFSET") + " of " + what + " is " +
               QuotedBytes(s->second) + ": scaled samples are not read";
      }
    }
  }
  if (const auto p = positive.find(layout.lon); p != positive.end()) {
    if (p->second != "east" && p->second != "west") {
      return "positive_value of longitude_offset is " + QuotedBytes(p->second) +
             ", neither east nor west";
    }
    // Without the item lonEast keeps its default of true, and ReadRow turns the sign.
    layout.lonEast = p->second == "east";
  }
  return {};
}

// Decodes the row of blocks numbered `band`, counted from the north, into one plane per wanted
// sample. It works on libtiff's current directory, so ReadRow must have selected the right image.
// On false, error_ is set and the planes may be partly overwritten.
bool GeoTiffFile::LoadBand(const ImageLayout& layout, std::uint32_t band) {
  const std::uint32_t y = band * layout.blockHeight;
  const std::uint32_t lines = std::min(layout.blockHeight, layout.height - y);
  const std::size_t width = layout.width;
  const int wanted[4] = {layout.lat, layout.lon, layout.latAccuracy, layout.lonAccuracy};
  const std::size_t blockPlane = std::size_t{layout.blockWidth} * layout.blockHeight;
  const std::size_t perValue = layout.separate ? 1 : layout.samples;
  // Sized for a full block even at the edges, because a tile is always decoded whole.
  block_.resize(blockPlane * perValue);
  for (int k = 0; k < 4; ++k) {
    if (wanted[k] >= 0) bandValues_[k].resize(width * layout.blockHeight);
  }
  for (std::uint32_t x = 0; x < layout.width; x += layout.blockWidth) {
    // Tiles may reach beyond the right edge, and that padding is dropped: of 1000 columns, a
    // 256-wide tile starting at 768 supplies 232.
    const std::uint32_t columns = std::min(layout.blockWidth, layout.width - x);
    for (int k = 0; k < 4; ++k) {
      // The latitude, at k = 0, is never absent, so a block with interleaved samples is always
      // read before the other samples are picked from it.
      if (wanted[k] < 0) continue;
      const auto sample = static_cast<std::uint16_t>(wanted[k]);
      // A contiguous block holds every sample: read once, for the first wanted.
      if (layout.separate || k == 0) {
        const std::uint16_t plane = layout.separate ? sample : 0;
        const tmsize_t size = static_cast<tmsize_t>(block_.size() * sizeof(float));
        messages_.error.clear();
        tmsize_t got = -1;
        std::size_t needed = 0;
        if (layout.tiled) {
          got =
              TIFFReadEncodedTile(tif_, TIFFComputeTile(tif_, x, y, 0, plane), block_.data(), size);
          needed = block_.size() * sizeof(float);
        } else {
          got = TIFFReadEncodedStrip(tif_, TIFFComputeStrip(tif_, y, plane), block_.data(), size);
          // The last strip holds only the lines that remain, so no more than those may be
          // demanded.
          needed = std::size_t{lines} * layout.blockWidth * perValue * sizeof(float);
        }
        if (got < 0 || static_cast<std::size_t>(got) < needed) {
          error_ = "the image data cannot be decoded: " + TiffError("a block is short");
          return false;
        }
      }
      float* to = bandValues_[k].data();
      for (std::uint32_t line = 0; line < lines; ++line) {
        const float* from = block_.data() + (std::size_t{line} * layout.blockWidth) * perValue;
        float* row = to + line * width + x;
        // CheckTags requires at least two samples, so 1 here means separate planes, whose values
        // lie next to each other and can be copied in one piece.
        if (perValue == 1) {
          std::memcpy(row, from, columns * sizeof(float));
        } else {
          // With 4 samples to a pixel, sample 1 of column 2 is value 2 x 4 + 1 = 9 of its line.
          for (std::uint32_t c = 0; c < columns; ++c) row[c] = from[c * perValue + sample];
        }
      }
    }
  }
  return true;
}

// Rows count from the south, as 0. A row out of range or spans of the wrong width give false with
// error_ set, whereas a sub-grid index out of range makes at() throw.
bool GeoTiffFile::ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) {
  const ImageLayout& layout = layouts_.at(subGrid);
  const std::size_t width = layout.width;
  if (row < 0 || row >= layout.height || out.lat.size() != width || out.lon.size() != width) {
    error_ = "row " + std::to_string(row + 1) + " is not a row of sub-grid " +
             QuotedBytes(facts_.subGrids[subGrid].name);
    return false;
  }
  if (current_ != layout.directory) {
    messages_.error.clear();
    if (!TIFFSetDirectory(tif_, layout.directory)) {
      error_ = "image " + std::to_string(layout.directory + 1) +
               " cannot be read again: " + TiffError("no directory");
      return false;
    }
    current_ = layout.directory;
    // The band held was decoded from another image.
    bandGrid_ = std::numeric_limits<std::size_t>::max();
  }
  // TIFF lines run north to south.
  const auto line = static_cast<std::uint32_t>(layout.height - 1 - row);
  const std::uint32_t band = line / layout.blockHeight;
  if (bandGrid_ != subGrid || band_ != band) {
    // LoadBand writes over the planes in place, so the old band is disowned first; after a failure
    // the next call loads again instead of using a mixture.
    bandGrid_ = std::numeric_limits<std::size_t>::max();
    if (!LoadBand(layout, band)) return false;
    bandGrid_ = subGrid;
    band_ = band;
  }
  const std::size_t at = std::size_t{line % layout.blockHeight} * width;
  const float* lat = bandValues_[0].data() + at;
  const float* lon = bandValues_[1].data() + at;
  for (std::size_t c = 0; c < width; ++c) {
    // A factor of 1 passes the stored value through untouched; otherwise the product is formed in
    // 64 bits and rounded once.
    out.lat[c] = layout.latFactor == 1
                     ? lat[c]
                     : static_cast<float>(static_cast<double>(lat[c]) * layout.latFactor);
    const float seconds = layout.lonFactor == 1
                              ? lon[c]
                              : static_cast<float>(static_cast<double>(lon[c]) * layout.lonFactor);
    out.lon[c] = layout.lonEast ? -seconds : seconds;  // positive west; negation is exact
  }
  // The caller asks for accuracies by giving both spans, which must then hold `width` values each.
  // They are copied in the file's own unit, without the factors applied to the shifts.
  if (!out.latAccuracy.empty() && !out.lonAccuracy.empty()) {
    if (layout.latAccuracy >= 0) {
      std::copy_n(bandValues_[2].data() + at, width, out.latAccuracy.begin());
      std::copy_n(bandValues_[3].data() + at, width, out.lonAccuracy.begin());
    } else {
      // Stands for an unknown accuracy, since the image has no pair of accuracy samples.
      std::fill(out.latAccuracy.begin(), out.latAccuracy.end(), -1.0f);
      std::fill(out.lonAccuracy.begin(), out.lonAccuracy.end(), -1.0f);
    }
  }
  return true;
}

}  // namespace

// If Open fails, the reader is destroyed on return, which closes any open TIFF and then releases
// the byte source.
OpenedGridFile OpenGeoTiffFile(std::unique_ptr<ByteSource> bytes) {
  auto file = std::make_unique<GeoTiffFile>(std::move(bytes));
  OpenedGridFile opened;
  opened.error = file->Open();
  if (opened.error.empty()) opened.file = std::move(file);
  return opened;
}

}  // namespace kestov
