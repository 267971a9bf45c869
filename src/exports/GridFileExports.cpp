#include "exports/GridFileExports.hpp"

#include <geotiffio.h>
#include <tiffio.h>
#include <unistd.h>
#include <xtiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gridfiles/Ntv2Grid.hpp"
#include "io/Fatal.hpp"

namespace kestov {
namespace {

constexpr double kGrs80Major = 6378137.0;
constexpr double kGrs80Minor = 6356752.314140356;

// The extent of a part in the input's own unit: the stored value where the part reaches the
// sub-grid's edge, else edge plus whole spacings in 64 bits.
LatticeExtent PartExtent(const LatticeExtent& e, const SubGridFacts& grid, const SubGridPart& p) {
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
  Rows(ShiftGridFile& file, std::string_view inputName) : file_(file), inputName_(inputName) {}
  // Reads row `row` of sub-grid `index` whole, with its accuracies.
  void Read(std::size_t index, std::int64_t row) {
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

// ---------------------------------------------------------------------------- NTv2

class Ntv2Records {
 public:
  explicit Ntv2Records(bool big) : big_(big) {}
  void Label(std::string_view label) { Text8(label); }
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
  void Float(float v) { Put(std::bit_cast<std::uint32_t>(v), 4); }
  std::vector<std::uint8_t> bytes;

 private:
  void Text8(std::string_view text) {
    for (std::size_t k = 0; k < 8; ++k) {
      bytes.push_back(static_cast<std::uint8_t>(k < text.size() ? text[k] : ' '));
    }
  }
  void Put(std::uint64_t v, int size) {
    for (int k = 0; k < size; ++k) {
      const int shift = 8 * (big_ ? size - 1 - k : k);
      bytes.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  }
  bool big_;
};

void WriteNtv2(ShiftGridFile& file, std::string_view inputName, std::span<const SubGridPart> parts,
               Channels& channels, std::string_view outName, const ExportOptions& options,
               RowProgress* progress) {
  const GridFileFacts& facts = file.facts();
  const bool fromNtv2 = facts.form == GridFileForm::kNtv2;
  const bool big = fromNtv2 && facts.ntv2.bigEndian;
  for (const SubGridPart& p : parts) {
    const std::int64_t nodes = (p.lastRow - p.firstRow + 1) * (p.lastColumn - p.firstColumn + 1);
    if (nodes > std::numeric_limits<std::int32_t>::max()) {
      FatalIoError("write", FileLabel(outName), "an NTv2 sub-grid holds at most 2147483647 nodes");
    }
  }
  auto chosen = [](const std::string& option, const std::string& kept) -> std::string_view {
    if (!option.empty()) return option;
    return kept.empty() ? std::string_view("UNKNOWN") : std::string_view(kept);
  };
  Ntv2Records o(big);
  o.Integer("NUM_OREC", 11);
  o.Integer("NUM_SREC", 11);
  o.Integer("NUM_FILE", static_cast<std::int32_t>(parts.size()));
  o.Text("GS_TYPE", "SECONDS");
  o.Text("VERSION", fromNtv2 ? std::string_view(facts.ntv2.version) : "NTv2.0");
  o.Text("SYSTEM_F", chosen(options.sourceDatum, fromNtv2 ? facts.ntv2.systemFrom : ""));
  o.Text("SYSTEM_T", chosen(options.targetDatum, fromNtv2 ? facts.ntv2.systemTo : ""));
  o.Real("MAJOR_F", fromNtv2 ? facts.ntv2.majorFrom : kGrs80Major);
  o.Real("MINOR_F", fromNtv2 ? facts.ntv2.minorFrom : kGrs80Minor);
  o.Real("MAJOR_T", fromNtv2 ? facts.ntv2.majorTo : kGrs80Major);
  o.Real("MINOR_T", fromNtv2 ? facts.ntv2.minorTo : kGrs80Minor);
  RecordFile& out = channels[channels.units().outLat].CreateRecordOutput(outName, kNtv2RecordBytes);
  out.WriteWholeRecords(1, o.bytes);
  std::int64_t record = 12;
  Rows rows(file, inputName);
  for (const SubGridPart& p : parts) {
    const SubGridFacts& grid = facts.subGrids[p.index];
    const LatticeExtent e = PartExtent(ExtentInArcSeconds(grid), grid, p);
    Ntv2Records h(big);
    h.Text("SUB_NAME", grid.name);
    h.Text("PARENT", p.keepParent && !grid.parent.empty() ? std::string_view(grid.parent) : "NONE");
    h.Text("CREATED", grid.created);
    h.Text("UPDATED", grid.updated);
    h.Real("S_LAT", e.south);
    h.Real("N_LAT", e.north);
    h.Real("E_LONG", -e.east);  // positive west; negation is exact
    h.Real("W_LONG", -e.west);
    h.Real("LAT_INC", e.latStep);
    h.Real("LONG_INC", e.lonStep);
    const std::int64_t columns = p.lastColumn - p.firstColumn + 1;
    h.Integer("GS_COUNT", static_cast<std::int32_t>((p.lastRow - p.firstRow + 1) * columns));
    out.WriteWholeRecords(record, h.bytes);
    record += 11;
    Ntv2Records r(big);
    for (std::int64_t row = p.firstRow; row <= p.lastRow; ++row) {
      rows.Read(p.index, row);
      r.bytes.clear();
      for (std::int64_t c = p.lastColumn; c >= p.firstColumn; --c) {  // east to west
        const auto k = static_cast<std::size_t>(c);
        r.Float(rows.lat[k]);
        r.Float(rows.lon[k]);
        r.Float(grid.hasAccuracy ? rows.latAccuracy[k] : -1.0f);
        r.Float(grid.hasAccuracy ? rows.lonAccuracy[k] : -1.0f);
      }
      out.WriteWholeRecords(record, r.bytes);
      record += columns;
      if (progress != nullptr) progress->RowDone();
    }
  }
  out.WriteWholeRecords(record, Ntv2EndRecord());
  out.Flush();
}

// ---------------------------------------------------------------------------- PROJ GeoTIFF

constexpr ttag_t kGdalMetadataTag = 42112;
constexpr std::uint32_t kRowsPerStrip = 16;

TIFFExtendProc previousExtender = nullptr;
void RegisterGdalMetadataTag(TIFF* tif) {
  static const TIFFFieldInfo info[] = {{kGdalMetadataTag, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
                                        const_cast<char*>("GDALMetadata")}};
  TIFFMergeFieldInfo(tif, info, 1);
  if (previousExtender != nullptr) previousExtender(tif);
}

struct TiffMessages {
  std::string error;
};
int KeepError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  auto* messages = static_cast<TiffMessages*>(user);
  if (messages->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    messages->error = module != nullptr ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

class TiffOutput {
 public:
  TiffOutput(Channels& channels, std::string_view name) : name_(name) {
    static const bool registered = [] {
      XTIFFInitialize();
      previousExtender = TIFFSetTagExtender(RegisterGdalMetadataTag);
      return true;
    }();
    (void)registered;
    TextOutputFile& file = channels[channels.units().outLat].CreateTextOutput(name);
    const int descriptor = dup(file.Descriptor());
    if (descriptor < 0) Fail("creating the output file");
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &messages_);
    TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
    tif_ = TIFFFdOpenExt(descriptor, name_.c_str(), "wl", options);
    TIFFOpenOptionsFree(options);
    if (tif_ == nullptr) {
      close(descriptor);
      Fail("creating the output file");
    }
  }
  ~TiffOutput() {
    if (tif_ != nullptr) XTIFFClose(tif_);
  }
  TiffOutput(const TiffOutput&) = delete;
  TiffOutput& operator=(const TiffOutput&) = delete;
  TIFF* tif() { return tif_; }
  [[noreturn]] void Fail(const char* operation) {
    FatalIoError(
        operation, FileLabel(name_),
        messages_.error.empty() ? std::string("the TIFF library failed") : messages_.error);
  }
  void Close() {
    TIFF* tif = tif_;
    tif_ = nullptr;
    XTIFFClose(tif);
  }

 private:
  std::string name_;
  TiffMessages messages_;
  TIFF* tif_ = nullptr;
};

void WriteGeoTiff(ShiftGridFile& file, std::string_view inputName,
                  std::span<const SubGridPart> parts, Channels& channels, std::string_view outName,
                  const ExportOptions& options, RowProgress* progress) {
  const GridFileFacts& facts = file.facts();
  TiffOutput output(channels, outName);
  TIFF* tif = output.tif();
  Rows rows(file, inputName);
  const int crs = options.sourceCrs != 0 ? options.sourceCrs : facts.crsCode;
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
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, samples - 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    std::string metadata = "<GDALMetadata>\n  <Item name=\"TYPE\">HORIZONTAL_OFFSET</Item>\n";
    if (!grid.name.empty()) {
      metadata += "  <Item name=\"grid_name\">" + Escaped(grid.name) + "</Item>\n";
    }
    if (p.keepParent && !grid.parent.empty()) {
      metadata += "  <Item name=\"parent_grid_name\">" + Escaped(grid.parent) + "</Item>\n";
    }
    metadata +=
        "  <Item name=\"DESCRIPTION\" sample=\"0\" role=\"description\">latitude_offset</Item>\n"
        "  <Item name=\"DESCRIPTION\" sample=\"1\" role=\"description\">longitude_offset</Item>\n"
        "  <Item name=\"UNITTYPE\" sample=\"0\" role=\"unittype\">arc-second</Item>\n"
        "  <Item name=\"UNITTYPE\" sample=\"1\" role=\"unittype\">arc-second</Item>\n"
        "  <Item name=\"positive_value\" sample=\"1\">east</Item>\n";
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
          const LatticeExtent s = PartExtent(ExtentInArcSeconds(grid), grid, p);
          return LatticeExtent{s.south / 3600, s.north / 3600,   s.west / 3600,
                               s.east / 3600,  s.latStep / 3600, s.lonStep / 3600};
        }();
    const double tie[6] = {0, 0, 0, d.west, d.north, 0};
    const double scale[3] = {d.lonStep, d.latStep, 0};
    TIFFSetField(tif, TIFFTAG_GEOTIEPOINTS, 6, tie);
    TIFFSetField(tif, TIFFTAG_GEOPIXELSCALE, 3, scale);
    GTIF* keys = GTIFNew(tif);
    if (keys == nullptr) output.Fail("write of the GeoTIFF keys");
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsPoint);
    if (crs != 0) GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, crs);
    GTIFWriteKeys(keys);
    GTIFFree(keys);

    // Strips from the north: each read from the input rows, one plane per sample.
    std::vector<float> strip(std::size_t{samples} * kRowsPerStrip * width);
    for (std::uint32_t top = 0; top < height; top += kRowsPerStrip) {
      const std::uint32_t lines = std::min(kRowsPerStrip, height - top);
      for (std::uint32_t line = 0; line < lines; ++line) {
        rows.Read(p.index, p.lastRow - (top + line));
        for (std::uint32_t c = 0; c < width; ++c) {
          const auto k = static_cast<std::size_t>(p.firstColumn + c);
          const std::size_t at = std::size_t{line} * width + c;
          const std::size_t plane = std::size_t{kRowsPerStrip} * width;
          strip[at] = rows.lat[k];
          strip[plane + at] = -rows.lon[k];  // positive east; negation is exact
          if (grid.hasAccuracy) {
            strip[2 * plane + at] = rows.latAccuracy[k];
            strip[3 * plane + at] = rows.lonAccuracy[k];
          }
        }
        if (progress != nullptr) progress->RowDone();
      }
      for (std::uint16_t s = 0; s < samples; ++s) {
        const float* plane = strip.data() + std::size_t{s} * kRowsPerStrip * width;
        if (TIFFWriteEncodedStrip(
                tif, TIFFComputeStrip(tif, top, s), const_cast<float*>(plane),
                static_cast<tmsize_t>(std::size_t{lines} * width * sizeof(float))) < 0) {
          output.Fail("write");
        }
      }
    }
    if (!TIFFWriteDirectory(tif)) output.Fail("write");
  }
  output.Close();
}

}  // namespace

SubGridPart WholeSubGrid(const GridFileFacts& facts, std::size_t index) {
  const SubGridFacts& grid = facts.subGrids[index];
  return {index, 0, grid.rows - 1, 0, grid.columns - 1, true};
}

void ExportGridFile(ShiftGridFile& file, std::string_view inputName,
                    std::span<const SubGridPart> parts, OutputKind kind, Channels& channels,
                    std::string_view outName, const ExportOptions& options, RowProgress* progress) {
  if (kind == OutputKind::kNtv2) {
    WriteNtv2(file, inputName, parts, channels, outName, options, progress);
  } else {
    WriteGeoTiff(file, inputName, parts, channels, outName, options, progress);
  }
}

}  // namespace kestov
