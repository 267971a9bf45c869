#include "exports/ExportWriters.hpp"

#include <geotiffio.h>
#include <tiffio.h>
#include <xtiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "exports/GeoTiffTags.hpp"
#include "exports/TileEncoder.hpp"
#include "gridfiles/Ntv2Grid.hpp"
#include "io/Fatal.hpp"
#include "io/WorkerPool.hpp"
#include "window/DegreesText.hpp"

namespace kestov {
namespace {

// GRS 80, the ellipsoid of the metres conversion; PROJ and GDAL ignore the NTv2 axes.
constexpr double kGrs80Major = 6378137.0;
constexpr double kGrs80Minor = 6356752.314140356;

// Nodes whose shifts are NaN or infinite, counted as the rows are written: PROJ would
// interpolate them into its results without a word ("nan" near them), so an export that holds
// one is refused when its last row is in, and its unfinished file removed (no file takes the
// output's name).
class NonFiniteNodes {
 public:
  explicit NonFiniteNodes(const WindowOutput& output) : output_(output) {}
  void Scan(std::int32_t row, std::span<const float> lat, std::span<const float> lon) {
    for (std::size_t k = 0; k < lat.size(); ++k) {
      if (std::isfinite(lat[k]) && std::isfinite(lon[k])) continue;
      if (count_++ == 0) {
        firstRow_ = row;
        firstColumn_ = output_.window.firstColumn + static_cast<std::int32_t>(k);
      }
    }
  }
  void RefuseAny(std::string_view title) const {
    if (count_ == 0) return;
    const GridGeometry& g = output_.geometry;
    const auto lon = static_cast<float>(LatticePosition(g.xmin, g.dx, firstColumn_));
    const auto lat = static_cast<float>(LatticePosition(g.ymin, g.dy, firstRow_));
    FatalIoError("write", FileLabel(output_.latName),
                 std::string(title == "NTv2" ? "an " : "a ") + std::string(title) +
                     " file cannot hold shifts that are NaN or infinite (" +
                     std::to_string(count_) + (count_ == 1 ? " node" : " nodes") +
                     " of the window, the first at column " + std::to_string(firstColumn_) +
                     ", row " + std::to_string(firstRow_) +
                     " of the pair: " + DegreesText(lat, true) + ", " + DegreesText(lon, false) +
                     "); PROJ would interpolate them into its results");
  }

 private:
  const WindowOutput& output_;
  std::int64_t count_ = 0;
  std::int32_t firstRow_ = 0;
  std::int32_t firstColumn_ = 0;
};

// ---------------------------------------------------------------------------- NTv2

class Ntv2Writer final : public WindowWriter {
 public:
  Ntv2Writer(Channels& channels, const WindowOutput& output) : nonFinite_(output) {
    const ExtractionWindow& w = output.window;
    const WindowLattice nodes = WindowLatticePositions(output.geometry, w);
    const std::int32_t columns = w.lastColumn - w.firstColumn + 1;
    const std::int32_t rows = w.lastRow - w.firstRow + 1;
    if (std::int64_t{rows} * columns > std::numeric_limits<std::int32_t>::max()) {
      FatalIoError("write", FileLabel(output.latName),
                   "an NTv2 sub-grid holds at most 2147483647 nodes");
    }
    const ExportOptions none;
    const ExportOptions& options = output.options != nullptr ? *output.options : none;
    // The lattice's 64-bit positions and the 32-bit spacings widened exactly, in seconds of arc:
    // no decimal cleaning (a spacing of 0.1 as stored gives 360.0000053644...).
    auto seconds = [](double degrees) { return degrees * 3600.0; };
    // (Views of the options themselves: a conditional mixing a literal and a string would make
    // a temporary string.)
    const std::string_view unknown = "UNKNOWN";
    Ntv2Header header;
    header.systemFrom =
        options.sourceDatum.empty() ? unknown : std::string_view(options.sourceDatum);
    header.systemTo = options.targetDatum.empty() ? unknown : std::string_view(options.targetDatum);
    header.majorFrom = header.majorTo = kGrs80Major;
    header.minorFrom = header.minorTo = kGrs80Minor;
    header.subName = "KESTOV";
    header.created = "";  // no clock: the same input gives the same bytes
    header.updated = "";
    header.southLat = seconds(nodes.south);
    header.northLat = seconds(nodes.north);
    header.eastLong = -seconds(nodes.east);
    header.westLong = -seconds(nodes.west);
    header.latIncrement = seconds(static_cast<double>(output.geometry.dy));
    header.longIncrement = seconds(static_cast<double>(output.geometry.dx));
    header.count = rows * columns;
    file_ = &channels[channels.units().outLat].CreateRecordOutput(output.latName, kNtv2RecordBytes);
    file_->WriteWholeRecords(1, EncodeNtv2Header(header));
    record_ = 1 + static_cast<std::int64_t>(kNtv2HeaderRecords);
    row_.resize(kNtv2RecordBytes * static_cast<std::size_t>(columns));
  }
  void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) override {
    nonFinite_.Scan(row, lat, lon);
    EncodeNtv2Row(lat, lon, row_);
    file_->WriteWholeRecords(record_, row_);
    record_ += static_cast<std::int64_t>(lat.size());
  }
  void Finish() override {
    nonFinite_.RefuseAny("NTv2");
    file_->WriteWholeRecords(record_, Ntv2EndRecord());
    file_->Flush();
  }

 private:
  NonFiniteNodes nonFinite_;
  RecordFile* file_ = nullptr;
  std::int64_t record_ = 1;
  std::vector<std::uint8_t> row_;
};

// ---------------------------------------------------------------------------- PROJ GeoTIFF

constexpr std::uint32_t kTile = 256;
// Bands of tiles held at once, at most: enough to give every thread a tile on a narrow grid.
constexpr std::size_t kMaxBandBytes = std::size_t{32} << 20;

// The GDAL metadata of a sub-grid in the form PROJ and the grid collections read: the offset
// type, the band descriptions, units and sign, the grid's name, and where given its area of use
// and target CRS.
std::string GdalMetadata(const ExportOptions& options) {
  std::string xml =
      "<GDALMetadata>\n"
      "  <Item name=\"TYPE\">HORIZONTAL_OFFSET</Item>\n";
  // Every export names its grid (after its file when nothing else names it).
  xml += GdalMetadataItem("grid_name", options.gridName);
  xml += OptionMetadataItems(options);
  xml +=
      "  <Item name=\"DESCRIPTION\" sample=\"0\" role=\"description\">latitude_offset</Item>\n"
      "  <Item name=\"DESCRIPTION\" sample=\"1\" role=\"description\">longitude_offset</Item>\n"
      "  <Item name=\"UNITTYPE\" sample=\"0\" role=\"unittype\">arc-second</Item>\n"
      "  <Item name=\"UNITTYPE\" sample=\"1\" role=\"unittype\">arc-second</Item>\n"
      "  <Item name=\"positive_value\" sample=\"1\">east</Item>\n"
      "</GDALMetadata>\n";
  return xml;
}

class GeoTiffWriter final : public WindowWriter {
 public:
  GeoTiffWriter(Channels& channels, const WindowOutput& output)
      : output_(channels, output.latName),
        tif_(output_.tif()),
        nonFinite_(output),
        pool_(WritingThreads(output)),
        encoders_(pool_.size()) {
    const ExtractionWindow& w = output.window;
    columns_ = static_cast<std::uint32_t>(w.lastColumn - w.firstColumn + 1);
    rows_ = static_cast<std::uint32_t>(w.lastRow - w.firstRow + 1);
    tilesAcross_ = (columns_ + kTile - 1) / kTile;
    firstRow_ = w.firstRow;
    TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, columns_);
    TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, rows_);
    TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif_, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, 2);
    const std::uint16_t extra[] = {EXTRASAMPLE_UNSPECIFIED};
    TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif_, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    TIFFSetField(tif_, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tif_, TIFFTAG_TILELENGTH, kTile);
    const ExportOptions none;
    const ExportOptions& options = output.options != nullptr ? *output.options : none;
    TIFFSetField(tif_, kGdalMetadataTag, GdalMetadata(options).c_str());
    SetDescriptiveTags(tif_, options);

    // The tie point on the north-west node (the nodes are the pixels: PixelIsPoint), and the
    // spacings as the pixel scale. The tie point is the node's place on the pair's lattice in
    // 64 bits: rounded to 32 bits, as a header would hold it, it would shift every row of a
    // grid counted from the north.
    const GridGeometry& g = output.geometry;
    const WindowLattice nodes = WindowLatticePositions(g, w);
    const double tie[6] = {0, 0, 0, nodes.west, nodes.north, 0};
    const double scale[3] = {static_cast<double>(g.dx), static_cast<double>(g.dy), 0};
    TIFFSetField(tif_, TIFFTAG_GEOTIEPOINTS, 6, tie);
    TIFFSetField(tif_, TIFFTAG_GEOPIXELSCALE, 3, scale);
    GTIF* keys = GTIFNew(tif_);
    if (keys == nullptr) Fail("write of the GeoTIFF keys");
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsPoint);
    SetGeographicCrsKeys(keys, options.sourceCrs);
    GTIFWriteKeys(keys);
    GTIFFree(keys);
    WriteDirectoryFirst();

    // Bands of tiles, both samples: TIFF rows run north to south, the window's rows come south
    // to north, so the southernmost band (perhaps partial) fills first and its tiles stand
    // first in the file. Two groups of a few bands are held: while the threads encode one, this
    // thread writes the tiles of the one before and reads rows into the other.
    const std::size_t bandValues = 2 * static_cast<std::size_t>(kTile) * tilesAcross_ * kTile;
    const std::size_t tilesPerBand = 2 * std::size_t{tilesAcross_};
    const std::size_t wanted = (pool_.size() + tilesPerBand - 1) / tilesPerBand;
    const std::size_t bands = std::clamp<std::size_t>(
        wanted, 1, std::max<std::size_t>(1, kMaxBandBytes / 2 / (bandValues * sizeof(float))));
    for (Group& group : groups_) {
      group.bands.assign(bands, std::vector<float>(bandValues, 0.0f));
      group.bandIndex.assign(bands, 0);
      group.encoded.resize(bands * tilesPerBand);
    }
  }

  ~GeoTiffWriter() override {
    pool_.Wait();  // a failure may unwind the writer while the threads encode
  }

  void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) override {
    nonFinite_.Scan(row, lat, lon);
    const std::uint32_t tiffRow = rows_ - 1 - static_cast<std::uint32_t>(row - firstRow_);
    const std::size_t line = tiffRow % kTile;
    const std::size_t width = static_cast<std::size_t>(tilesAcross_) * kTile;
    Group& group = *filling_;
    std::vector<float>& band = group.bands[group.filled];
    float* latLine = band.data() + line * width;
    float* lonLine = band.data() + (kTile + line) * width;
    for (std::size_t k = 0; k < lat.size(); ++k) {
      latLine[k] = lat[k];
      lonLine[k] = -lon[k];  // positive east; negation is exact
    }
    if (line == 0) {
      group.bandIndex[group.filled] = tiffRow / kTile;
      if (++group.filled < group.bands.size()) return;
      pool_.Wait();
      Group* previous = encoding_;
      StartEncoding(group);
      if (previous != nullptr) WriteTiles(*previous);
      filling_ = previous != nullptr ? previous : &groups_[1];
    }
  }

  void Finish() override {
    nonFinite_.RefuseAny("GeoTIFF");
    pool_.Wait();
    if (encoding_ != nullptr) WriteTiles(*encoding_);
    if (filling_->filled > 0) {
      StartEncoding(*filling_);
      pool_.Wait();
      WriteTiles(*filling_);
    }
    encoding_ = nullptr;
    // The tile offsets and sizes are rewritten in place, where the directory points already.
    errno = 0;
    if (!TIFFFlush(tif_)) Fail("write");
    tif_ = nullptr;
    output_.Close();
  }

 private:
  [[noreturn]] void Fail(const char* operation) { output_.Fail(operation); }

  // The cloud-optimized layout, which a reader by byte ranges needs: the directory right after
  // the 8-byte header, with its tag data; then the arrays of tile offsets and sizes (written as
  // empty entries with the directory, then emitted, still zero); then the tiles. The directory
  // is read back, as every tile written afterwards is appended at the end of the file.
  void WriteDirectoryFirst() {
    errno = 0;
    if (!WriteDirectoryDeferred(tif_) || !EmitDeferredArrays(tif_, 1)) {
      Fail("write of the TIFF directory");
    }
  }

  // Bands held together, each [sample][line of the band][column], and their encoded tiles.
  struct Group {
    std::vector<std::vector<float>> bands;
    std::vector<std::uint32_t> bandIndex;            // the TIFF band (from the north) each holds
    std::size_t filled = 0;                          // bands filled
    std::vector<std::vector<std::uint8_t>> encoded;  // [band][tile of the band]
  };

  // The threads encode the tiles of the group's bands (block after block, west to east, each
  // block's latitude tile before its longitude tile); this thread goes on.
  void StartEncoding(Group& group) {
    const std::size_t tilesPerBand = 2 * std::size_t{tilesAcross_};
    pool_.Start(group.filled * tilesPerBand,
                [this, &group, tilesPerBand](std::size_t index, unsigned slot) {
                  EncodeTile(group, index / tilesPerBand, index % tilesPerBand, slot);
                });
    encoding_ = &group;
  }

  // The encoded tiles of the group, in the order they stand in the file, by this thread alone.
  void WriteTiles(Group& group) {
    const std::size_t tilesPerBand = 2 * std::size_t{tilesAcross_};
    for (std::size_t b = 0; b < group.filled; ++b) {
      for (std::size_t t = 0; t < tilesPerBand; ++t) {
        const auto across = static_cast<std::uint32_t>(t / 2);
        const auto sample = static_cast<std::uint16_t>(t % 2);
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

  // Tile t of band b of the group: block t / 2 from the west, sample t % 2.
  void EncodeTile(Group& group, std::size_t b, std::size_t t, unsigned slot) {
    const std::size_t width = static_cast<std::size_t>(tilesAcross_) * kTile;
    const std::size_t across = t / 2;
    const std::size_t sample = t % 2;
    const float* first = group.bands[b].data() + sample * kTile * width + across * kTile;
    const std::span<const std::uint8_t> encoded =
        encoders_[slot].Encode(first, width, kTile, kTile);
    group.encoded[b * 2 * std::size_t{tilesAcross_} + t].assign(encoded.begin(), encoded.end());
  }

  TiffOutput output_;
  TIFF* tif_;  // output_'s, while it is open
  NonFiniteNodes nonFinite_;
  std::uint32_t columns_ = 0;
  std::uint32_t rows_ = 0;
  std::uint32_t tilesAcross_ = 0;
  std::int32_t firstRow_ = 0;
  WorkerPool pool_;
  std::vector<TileEncoder> encoders_;  // one for each thread of the pool
  Group groups_[2];
  Group* filling_ = &groups_[0];
  Group* encoding_ = nullptr;  // the group on the threads, written once they are done
};

}  // namespace

std::unique_ptr<WindowWriter> CreateNtv2Writer(Channels& channels, const WindowOutput& output) {
  return std::make_unique<Ntv2Writer>(channels, output);
}

std::unique_ptr<WindowWriter> CreateGeoTiffWriter(Channels& channels, const WindowOutput& output) {
  return std::make_unique<GeoTiffWriter>(channels, output);
}

}  // namespace kestov
