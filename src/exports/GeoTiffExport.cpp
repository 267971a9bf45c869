// The PROJ GeoTIFF export: one writer for every list of images, a pair's window as for a grid
// file's sub-grids. Tiles are encoded on every thread, band by band, the same bytes on any count
// of them; what it holds at once is bounded in bytes, whatever the count.
#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exports/ExportWriters.hpp"
#include "exports/GeoTiffTags.hpp"
#include "exports/TileEncoder.hpp"
#include "io/WorkerPool.hpp"
#include "output/ExportImages.hpp"

namespace kestov {
namespace {

constexpr std::uint32_t kTile = 256;
// What the writer holds is bounded in bytes, whatever the count of threads. The bands of tiles
// held at once, in both groups together, at most: enough to give every thread a tile on a
// narrow grid. A band wider than half of it is held alone, in one group (one band is held,
// however wide the grid).
constexpr std::size_t kMaxHeldBytes = std::size_t{8} << 20;
// Each encoding thread holds a tile's predicted bytes, its encoded bytes and the compressor's
// state, about this much; the threads that encode are as many as `kEncodingBytes` allows, at
// most (the same bytes on any count of them).
constexpr std::size_t kEncoderBytes = std::size_t{5} << 18;
constexpr std::size_t kEncodingBytes = std::size_t{8} << 20;

unsigned EncodingThreads(const WindowOutput& output) {
  return std::min<unsigned>(WritingThreads(output),
                            static_cast<unsigned>(kEncodingBytes / kEncoderBytes));
}

// The GDAL metadata of an image in the form PROJ and the grid collections read: the offset
// type, the grid's name and its parent's, the items of the options (and the target CRS the input
// states), the band descriptions, units and sign, and the accuracies' bands where it has them.
std::string GdalMetadata(std::string_view gridName, std::string_view parent,
                         std::size_t nestedGrids, const ExportOptions& options,
                         const std::optional<StatedCrs>& statedTarget, bool accuracies) {
  std::string xml =
      "<GDALMetadata>\n"
      "  <Item name=\"TYPE\">HORIZONTAL_OFFSET</Item>\n";
  if (!gridName.empty()) xml += GdalMetadataItem("grid_name", gridName);
  if (!parent.empty()) xml += GdalMetadataItem("parent_grid_name", parent);
  // On a parent, the count of its children, which the grid collections' checker asks for.
  if (nestedGrids > 0)
    xml += GdalMetadataItem("number_of_nested_grids", std::to_string(nestedGrids));
  xml += OptionMetadataItems(options, statedTarget);
  xml +=
      "  <Item name=\"DESCRIPTION\" sample=\"0\" role=\"description\">latitude_offset</Item>\n"
      "  <Item name=\"DESCRIPTION\" sample=\"1\" role=\"description\">longitude_offset</Item>\n"
      "  <Item name=\"UNITTYPE\" sample=\"0\" role=\"unittype\">arc-second</Item>\n"
      "  <Item name=\"UNITTYPE\" sample=\"1\" role=\"unittype\">arc-second</Item>\n"
      "  <Item name=\"positive_value\" sample=\"1\">east</Item>\n";
  if (accuracies) {
    xml +=
        "  <Item name=\"DESCRIPTION\" sample=\"2\" "
        "role=\"description\">latitude_offset_accuracy</Item>\n"
        "  <Item name=\"DESCRIPTION\" sample=\"3\" "
        "role=\"description\">longitude_offset_accuracy</Item>\n";
    if (!options.accuracyUnit.empty()) {
      for (const char* sample : {"2", "3"}) {
        xml += std::string("  <Item name=\"UNITTYPE\" sample=\"") + sample +
               "\" role=\"unittype\">" + options.accuracyUnit + "</Item>\n";
      }
    }
  }
  return xml + "</GDALMetadata>\n";
}

// The extent of an image's part in degrees: the input's own where it holds degrees, else its
// seconds divided once.
LatticeExtent DegreeExtent(const ExportImage& image) {
  const SubGridFacts& grid = image.grid;
  if (grid.unit == AngleUnit::kDegrees) return PartExtent(grid.extent, image);
  const LatticeExtent s = PartExtent(ExtentInArcSeconds(grid), image);
  return {s.south / 3600, s.north / 3600,   s.west / 3600,
          s.east / 3600,  s.latStep / 3600, s.lonStep / 3600};
}

class GeoTiffWriter final : public WindowWriter {
 public:
  GeoTiffWriter(Channels& channels, const WindowOutput& output)
      : images_(*output.images),
        outName_(output.latName),
        output_(channels, output.latName),
        tif_(output_.tif()),
        pool_(EncodingThreads(output)),
        encoders_(pool_.size()) {
    const ExportOptions none;
    const ExportOptions& options = output.options != nullptr ? *output.options : none;
    const int crs = options.sourceCrs != 0 ? options.sourceCrs : images_.crsCode;
    const EllipsoidAxes stated = images_.sourceCrs ? images_.sourceCrs->axes : EllipsoidAxes{};
    // The cloud-optimized layout, which a reader by byte ranges needs: every directory right
    // after the 8-byte header, with its tag data; then the arrays of tile offsets and sizes
    // (written as empty entries with the directories, then emitted, still zero); then the tiles
    // of each image in turn.
    for (const ExportImage& image : images_.images) {
      const SubGridFacts& grid = image.grid;
      const std::uint16_t samples = grid.hasAccuracy ? 4 : 2;
      TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.Columns()));
      TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.Rows()));
      TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 32);
      TIFFSetField(tif_, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
      TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, samples);
      const std::uint16_t extra[] = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED,
                                     EXTRASAMPLE_UNSPECIFIED};
      TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, samples - 1, extra);
      TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
      TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
      TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
      TIFFSetField(tif_, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
      TIFFSetField(tif_, TIFFTAG_TILEWIDTH, kTile);
      TIFFSetField(tif_, TIFFTAG_TILELENGTH, kTile);
      // A grid without a name of its own (a pair's window) takes the output's.
      const std::string_view name = grid.name.empty() ? options.gridName : grid.name;
      const std::string_view parent = image.keepParent ? std::string_view(grid.parent) : "";
      std::size_t nested = 0;
      for (std::size_t k = &image - images_.images.data() + 1; k < images_.images.size(); ++k) {
        const ExportImage& later = images_.images[k];
        nested += later.keepParent && !grid.name.empty() && later.grid.parent == grid.name ? 1 : 0;
      }
      TIFFSetField(
          tif_, kGdalMetadataTag,
          GdalMetadata(name, parent, nested, options, images_.targetCrs, grid.hasAccuracy).c_str());
      // The descriptive tags once, on the first image.
      if (&image == images_.images.data()) SetDescriptiveTags(tif_, options);

      // The tie point on the north-west node (the nodes are the pixels: PixelIsPoint), and the
      // spacings as the pixel scale, in the input's own 64-bit positions (a pair's 32-bit
      // header rounded nothing further: a tie point rounded to 32 bits would shift every row
      // of a grid counted from the north).
      const LatticeExtent d = DegreeExtent(image);
      const double tie[6] = {0, 0, 0, d.west, d.north, 0};
      const double scale[3] = {d.lonStep, d.latStep, 0};
      TIFFSetField(tif_, TIFFTAG_GEOTIEPOINTS, 6, tie);
      TIFFSetField(tif_, TIFFTAG_GEOPIXELSCALE, 3, scale);
      GTIF* keys = GTIFNew(tif_);
      if (keys == nullptr) Fail("write of the GeoTIFF keys");
      GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
      GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsPoint);
      SetGeographicCrsKeys(keys, crs, stated);
      GTIFWriteKeys(keys);
      GTIFFree(keys);
      errno = 0;
      if (!WriteDirectoryDeferred(tif_)) Fail("write of the TIFF directory");
    }
    errno = 0;
    if (!EmitDeferredArrays(tif_, static_cast<tdir_t>(images_.images.size()))) {
      Fail("write of the TIFF directory");
    }
    directory_ = images_.images.size() - 1;
  }

  ~GeoTiffWriter() override {
    pool_.Wait();  // a failure may unwind the writer while the threads encode
  }

  void BeginImage(std::size_t n) override {
    if (image_ != kNone) EndImage();
    image_ = n;
    const ExportImage& image = images_.images[n];
    // After the directories the last is current; the tiles of another are written in its own.
    if (directory_ != n) {
      errno = 0;
      if (!TIFFSetDirectory(tif_, static_cast<tdir_t>(n))) Fail("write");
      directory_ = n;
    }
    samples_ = image.grid.hasAccuracy ? 4 : 2;
    tilesAcross_ = static_cast<std::uint32_t>((image.Columns() + kTile - 1) / kTile);
    lastRow_ = image.lastRow;
    // Bands of tiles, every sample: TIFF rows run north to south, the rows come south to north,
    // so the southernmost band (perhaps partial) fills first and its tiles stand first in the
    // image. Two groups of a few bands are held: while the threads encode one, this thread
    // writes the tiles of the one before and reads rows into the other.
    const std::size_t bandValues = samples_ * std::size_t{kTile} * tilesAcross_ * kTile;
    const std::size_t tilesPerBand = TilesPerBand();
    const std::size_t wanted = (pool_.size() + tilesPerBand - 1) / tilesPerBand;
    const std::size_t bandBytes = bandValues * sizeof(float);
    const std::size_t bands =
        std::clamp<std::size_t>(wanted, 1, std::max<std::size_t>(1, kMaxHeldBytes / 2 / bandBytes));
    // A band too wide for two groups: this thread waits for its tiles before it reads on.
    alone_ = 2 * bandBytes > kMaxHeldBytes;
    for (Group& group : groups_) {
      if (alone_ && &group != groups_) {
        group = Group{};
        continue;
      }
      group.bands.assign(bands, std::vector<float>(bandValues, 0.0f));
      group.bandIndex.assign(bands, 0);
      group.encoded.resize(bands * tilesPerBand);
      group.filled = 0;
    }
    filling_ = &groups_[0];
    encoding_ = nullptr;
  }

  void WriteImageRow(std::int64_t row, std::span<float> lat, std::span<float> lon,
                     std::span<const float> latAccuracy,
                     std::span<const float> lonAccuracy) override {
    nonFinite_.Scan(image_, row, lat, lon, images_);
    const auto tiffRow = static_cast<std::uint32_t>(lastRow_ - row);
    const std::size_t line = tiffRow % kTile;
    const std::size_t width = static_cast<std::size_t>(tilesAcross_) * kTile;
    const std::size_t plane = std::size_t{kTile} * width;
    Group& group = *filling_;
    std::vector<float>& band = group.bands[group.filled];
    float* latLine = band.data() + line * width;
    float* lonLine = latLine + plane;
    for (std::size_t k = 0; k < lat.size(); ++k) {
      latLine[k] = lat[k];
      lonLine[k] = -lon[k];  // positive east; negation is exact
    }
    if (samples_ == 4) {
      std::copy(latAccuracy.begin(), latAccuracy.end(), latLine + 2 * plane);
      std::copy(lonAccuracy.begin(), lonAccuracy.end(), latLine + 3 * plane);
    }
    if (line == 0) {
      group.bandIndex[group.filled] = tiffRow / kTile;
      if (++group.filled < group.bands.size()) return;
      if (alone_) {
        StartEncoding(group);
        pool_.Wait();
        WriteTiles(group);
        encoding_ = nullptr;
        return;
      }
      pool_.Wait();
      Group* previous = encoding_;
      StartEncoding(group);
      if (previous != nullptr) WriteTiles(*previous);
      filling_ = previous != nullptr ? previous : &groups_[1];
    }
  }

  void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) override {
    WriteImageRow(row - 1, lat, lon, {}, {});
  }

  void Finish() override {
    nonFinite_.RefuseAny(images_, "GeoTIFF", outName_);
    if (image_ != kNone) EndImage();
    tif_ = nullptr;
    output_.Close();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  [[noreturn]] void Fail(const char* operation) { output_.Fail(operation); }

  std::size_t TilesPerBand() const { return samples_ * std::size_t{tilesAcross_}; }

  // The image's last tiles, then its tile offsets and sizes rewritten in place, where its
  // directory points already.
  void EndImage() {
    pool_.Wait();
    if (encoding_ != nullptr) WriteTiles(*encoding_);
    if (filling_->filled > 0) {
      StartEncoding(*filling_);
      pool_.Wait();
      WriteTiles(*filling_);
    }
    encoding_ = nullptr;
    errno = 0;
    if (!TIFFFlush(tif_)) Fail("write");
    image_ = kNone;
  }

  // Bands held together, each [sample][line of the band][column], and their encoded tiles.
  struct Group {
    std::vector<std::vector<float>> bands;
    std::vector<std::uint32_t> bandIndex;            // the TIFF band (from the north) each holds
    std::size_t filled = 0;                          // bands filled
    std::vector<std::vector<std::uint8_t>> encoded;  // [band][tile of the band]
  };

  // The threads encode the tiles of the group's bands (block after block, west to east, each
  // block's samples in turn); this thread goes on.
  void StartEncoding(Group& group) {
    const std::size_t tilesPerBand = TilesPerBand();
    pool_.Start(group.filled * tilesPerBand,
                [this, &group, tilesPerBand](std::size_t index, unsigned slot) {
                  EncodeTile(group, index / tilesPerBand, index % tilesPerBand, slot);
                });
    encoding_ = &group;
  }

  // The encoded tiles of the group, in the order they stand in the file, by this thread alone.
  void WriteTiles(Group& group) {
    const std::size_t tilesPerBand = TilesPerBand();
    for (std::size_t b = 0; b < group.filled; ++b) {
      for (std::size_t t = 0; t < tilesPerBand; ++t) {
        const auto across = static_cast<std::uint32_t>(t / samples_);
        const auto sample = static_cast<std::uint16_t>(t % samples_);
        const ttile_t index =
            TIFFComputeTile(tif_, across * kTile, group.bandIndex[b] * kTile, 0, sample);
        std::vector<std::uint8_t>& bytes = group.encoded[b * tilesPerBand + t];
        errno = 0;
        if (TIFFWriteRawTile(tif_, index, bytes.data(), static_cast<tmsize_t>(bytes.size())) < 0) {
          Fail("write");
        }
      }
      std::fill(group.bands[b].begin(), group.bands[b].end(), 0.0f);
    }
    group.filled = 0;
  }

  // Tile t of band b of the group: block t / samples from the west, sample t % samples.
  void EncodeTile(Group& group, std::size_t b, std::size_t t, unsigned slot) {
    const std::size_t width = static_cast<std::size_t>(tilesAcross_) * kTile;
    const std::size_t across = t / samples_;
    const std::size_t sample = t % samples_;
    const float* first = group.bands[b].data() + sample * kTile * width + across * kTile;
    const std::span<const std::uint8_t> encoded =
        encoders_[slot].Encode(first, width, kTile, kTile);
    group.encoded[b * TilesPerBand() + t].assign(encoded.begin(), encoded.end());
  }

  const ExportImages& images_;
  std::string_view outName_;
  TiffOutput output_;
  TIFF* tif_;  // output_'s, while it is open
  NonFiniteNodes nonFinite_;
  std::size_t image_ = kNone;  // the image whose rows come
  std::size_t directory_ = 0;  // libtiff's current directory
  std::uint32_t samples_ = 2;
  std::uint32_t tilesAcross_ = 0;
  std::int64_t lastRow_ = 0;  // the image's northernmost row, TIFF row 0
  bool alone_ = false;        // one group only
  WorkerPool pool_;
  std::vector<TileEncoder> encoders_;  // one for each thread of the pool
  Group groups_[2];
  Group* filling_ = &groups_[0];
  Group* encoding_ = nullptr;  // the group on the threads, written once they are done
};

}  // namespace

std::unique_ptr<WindowWriter> CreateGeoTiffWriter(Channels& channels, const WindowOutput& output) {
  return std::make_unique<GeoTiffWriter>(channels, output);
}

}  // namespace kestov
