// The NTv2 export: one writer for every list of images, a pair's window as for a grid file's
// sub-grids. It uses none of the libraries of the module.
#include <limits>
#include <string>
#include <vector>

#include "exports/ExportWriters.hpp"
#include "gridfiles/Ntv2Grid.hpp"
#include "io/Fatal.hpp"
#include "output/ExportImages.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

// GRS 80, the ellipsoid of the metres conversion; PROJ and GDAL ignore the NTv2 axes.
constexpr double kGrs80Major = 6378137.0;
constexpr double kGrs80Minor = 6356752.314140356;

// The name of a sub-grid that has none of its own (a pair's window).
constexpr std::string_view kDefaultSubName = "KESTOV";

// A name as an NTv2 name field holds it and a reader reads it back: its first 8 bytes, without
// the blanks that pad it.
std::string_view Ntv2Field(std::string_view name) {
  name = name.substr(0, 8);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return name;
}

// SYSTEM_F or SYSTEM_T: a name given for the field (--source-datum), else the name of the CRS
// given (--source-crs), else an NTv2 input's own field, else the name of the CRS the input
// states (a GeoTIFF's), else UNKNOWN. A CRS's name is cut to its first 8 bytes, each byte
// outside printable ASCII read as '?'; the name of a user-defined CRS that begins "unknown"
// names nothing.
std::string SystemField(const std::string& given, const std::string& crsName,
                        const std::string* kept, const std::optional<StatedCrs>& stated) {
  if (!given.empty()) return given;
  std::string_view name = crsName;
  if (name.empty() && kept != nullptr) return kept->empty() ? "UNKNOWN" : *kept;
  if (name.empty() && stated && !(stated->epsgCode == 0 && stated->name.starts_with("unknown"))) {
    name = stated->name;
  }
  std::string field(name.substr(0, 8));
  for (char& c : field) {
    if (c < ' ' || c > '~') c = '?';
  }
  field.assign(Ntv2Field(field));
  return field.empty() ? "UNKNOWN" : field;
}

// MAJOR_F and MINOR_F or MAJOR_T and MINOR_T: the ellipsoid of the CRS given, else an NTv2
// input's own, else that of the CRS the input states, else GRS 80.
EllipsoidAxes AxesField(const EllipsoidAxes& given, const EllipsoidAxes* kept,
                        const std::optional<StatedCrs>& stated) {
  if (given.Known()) return given;
  if (kept != nullptr) return *kept;
  if (stated && stated->axes.Known()) return stated->axes;
  return {kGrs80Major, kGrs80Minor};
}

std::string_view SubName(const SubGridFacts& grid) {
  return grid.name.empty() ? kDefaultSubName : std::string_view(grid.name);
}

// Every image a sub-grid of the file, in the images' order with their PARENTs; an NTv2 input
// keeps its byte order and its overview's texts and ellipsoids.
class Ntv2Writer final : public WindowWriter {
 public:
  Ntv2Writer(Channels& channels, const WindowOutput& output)
      : images_(*output.images),
        outName_(output.latName),
        big_(images_.overview && images_.overview->bigEndian),
        row_(big_) {
    const std::vector<ExportImage>& images = images_.images;
    for (const ExportImage& image : images) {
      if (image.Rows() * image.Columns() > std::numeric_limits<std::int32_t>::max()) {
        FatalRefusal("refused '" + std::string(outName_) + "': an NTv2 sub-grid holds at most " +
                     "2147483647 nodes, and " + QuotedBytes(SubName(image.grid)) + " has " +
                     std::to_string(image.Rows()) + " x " + std::to_string(image.Columns()));
      }
    }
    // A name longer than a field is cut to its 8 bytes: two sub-grids cut to the same name
    // would leave a PARENT that names either (PROJ then nests a sub-grid in itself).
    for (std::size_t a = 0; a < images.size(); ++a) {
      for (std::size_t b = a + 1; b < images.size(); ++b) {
        const std::string_view first = SubName(images[a].grid);
        const std::string_view second = SubName(images[b].grid);
        if (Ntv2Field(first) != Ntv2Field(second)) continue;
        FatalRefusal("refused '" + std::string(outName_) +
                     "': an NTv2 SUB_NAME holds 8 bytes: sub-grids " + QuotedBytes(first) +
                     " and " + QuotedBytes(second) + " would both be named " +
                     QuotedBytes(Ntv2Field(first)) + " (write one of them with --subgrid)");
      }
    }
    const ExportOptions none;
    const ExportOptions& options = output.options != nullptr ? *output.options : none;
    // An NTv2 input's dates are kept as they stand, blank or not.
    if (!images_.overview) date_ = options.ntv2Date;
    subName_ = options.subGridName;
    const std::optional<Ntv2Overview>& kept = images_.overview;
    const std::string systemFrom =
        SystemField(options.sourceDatum, options.sourceCrsName, kept ? &kept->systemFrom : nullptr,
                    images_.sourceCrs);
    const std::string systemTo = SystemField(options.targetDatum, options.targetCrsName,
                                             kept ? &kept->systemTo : nullptr, images_.targetCrs);
    const EllipsoidAxes keptFrom =
        kept ? EllipsoidAxes{kept->majorFrom, kept->minorFrom} : EllipsoidAxes{};
    const EllipsoidAxes keptTo =
        kept ? EllipsoidAxes{kept->majorTo, kept->minorTo} : EllipsoidAxes{};
    const EllipsoidAxes from =
        AxesField(options.sourceAxes, kept ? &keptFrom : nullptr, images_.sourceCrs);
    const EllipsoidAxes to =
        AxesField(options.targetAxes, kept ? &keptTo : nullptr, images_.targetCrs);
    Ntv2Records o(big_);
    o.Integer("NUM_OREC", 11);
    o.Integer("NUM_SREC", 11);
    o.Integer("NUM_FILE", static_cast<std::int32_t>(images.size()));
    o.Text("GS_TYPE", "SECONDS");
    o.Text("VERSION", kept ? std::string_view(kept->version) : "NTv2.0");
    o.Text("SYSTEM_F", systemFrom);
    o.Text("SYSTEM_T", systemTo);
    o.Real("MAJOR_F", from.major);
    o.Real("MINOR_F", from.minor);
    o.Real("MAJOR_T", to.major);
    o.Real("MINOR_T", to.minor);
    file_ = &channels[channels.units().outLat].CreateRecordOutput(outName_, kNtv2RecordBytes);
    file_->WriteWholeRecords(1, o.bytes());
    record_ = 12;
  }

  void BeginImage(std::size_t n) override {
    image_ = n;
    const ExportImage& image = images_.images[n];
    const SubGridFacts& grid = image.grid;
    // The input's seconds of arc as its header holds them (a pair's degrees and a GeoTIFF's
    // converted once, each reading back as the degrees it came from).
    const LatticeExtent e = PartExtent(ExtentInArcSeconds(grid), image);
    Ntv2Records h(big_);
    h.Text("SUB_NAME", subName_.empty() ? SubName(grid) : std::string_view(subName_));
    h.Text("PARENT",
           image.keepParent && !grid.parent.empty() ? std::string_view(grid.parent) : "NONE");
    // The input's own dates where it holds them, else the run's.
    h.Text("CREATED", grid.created.empty() ? std::string_view(date_) : grid.created);
    h.Text("UPDATED", grid.updated.empty() ? std::string_view(date_) : grid.updated);
    h.Real("S_LAT", e.south);
    h.Real("N_LAT", e.north);
    h.Real("E_LONG", -e.east);  // positive west; negation is exact
    h.Real("W_LONG", -e.west);
    h.Real("LAT_INC", e.latStep);
    h.Real("LONG_INC", e.lonStep);
    h.Integer("GS_COUNT", static_cast<std::int32_t>(image.Rows() * image.Columns()));
    file_->WriteWholeRecords(record_, h.bytes());
    record_ += 11;
  }

  void WriteImageRow(std::int64_t row, std::span<float> lat, std::span<float> lon,
                     std::span<const float> latAccuracy,
                     std::span<const float> lonAccuracy) override {
    nonFinite_.Scan(image_, row, lat, lon, images_);
    row_.Clear();
    row_.Row(lat, lon, latAccuracy, lonAccuracy);
    file_->WriteWholeRecords(record_, row_.bytes());
    record_ += static_cast<std::int64_t>(lat.size());
  }

  void WriteRow(std::int32_t row, std::span<float> lat, std::span<float> lon) override {
    WriteImageRow(row - 1, lat, lon, {}, {});
  }

  void Finish() override {
    nonFinite_.RefuseAny(images_, "NTv2", outName_);
    file_->WriteWholeRecords(record_, Ntv2EndRecord());
    file_->Flush();
  }

 private:
  const ExportImages& images_;
  std::string_view outName_;
  bool big_;
  RecordFile* file_ = nullptr;
  std::int64_t record_ = 1;
  std::size_t image_ = 0;
  std::string date_;     // CREATED and UPDATED of a sub-grid whose input holds none
  std::string subName_;  // the SUB_NAME given for the one sub-grid written, or empty
  Ntv2Records row_;
  NonFiniteNodes nonFinite_;
};

}  // namespace

std::unique_ptr<WindowWriter> CreateNtv2Writer(Channels& channels, const WindowOutput& output) {
  return std::make_unique<Ntv2Writer>(channels, output);
}

}  // namespace kestov
