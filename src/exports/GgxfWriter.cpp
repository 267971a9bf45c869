/*
 * Writes the export's images as nested groups of one netCDF-4 file. The GgxfWriter constructor
 * turns each image into a GridPlan, and GgxfOutput::Define creates every group, dimension and
 * variable before a row arrives. BeginImage then selects an image, and WriteImageRow gathers its
 * rows, which come from the south, into blocks laid out from the north. An image's index is also
 * the index of its plan and of its entry in variables_, so all three must keep the same order.
 * Finish closes the file; without it the destructor of GgxfOutput abandons the file.
 */
#include "exports/GgxfWriter.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exports/ExportCrs.hpp"
#include "io/Fatal.hpp"
#include "output/ExportImages.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

constexpr double kArcSecondSiRatio = 4.84813681109536e-06;  // radians per second of arc
// Rows of a grid written at once.
constexpr std::int64_t kBlockRows = 256;

// ---------------------------------------------------------------------------- the file

// One grid to write: its place in the tree, its lattice and what it holds.
struct GridPlan {
  std::string name;
  int parent = -1;  // index of the parent grid among those before it; -1: in the GGXF group
  // The north-west node and the spacings. Both steps are positive, so latitudes fall by latStep
  // from row to row.
  double north = 0, west = 0, latStep = 0, lonStep = 0;  // degrees, east-positive
  std::int64_t rows = 0, columns = 0;
  bool accuracies = false;
};

// The header's texts.
struct HeaderPlan {
  std::string title, summary, productVersion, sourceFile, license, extentDescription;
  std::string sourceCrsWkt, targetCrsWkt;
};

// A GGXF file written on the output channel's temporary file: libnetcdf creates its files by
// name, so it is given the name of the descriptor the output holds open (/proc/self/fd), and
// the output takes the file's final name when its channel is closed, as for any other output.
class GgxfOutput {
 public:
  GgxfOutput(Channels& channels, std::string_view name) : name_(name) {
    TextOutputFile& file = channels[channels.units().outLat].CreateTextOutput(name);
    const std::string path = "/proc/self/fd/" + std::to_string(file.Descriptor());
    // NC_CLOBBER is needed because the channel has already created the file behind this path.
    // NC_NETCDF4 is needed for the groups.
    Check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &id_), "creating the output file");
    // Set only after a successful create, so that the destructor never aborts an id netCDF did not
    // give out.
    open_ = true;
  }
  ~GgxfOutput() {
    if (open_) nc_abort(id_);
  }
  GgxfOutput(const GgxfOutput&) = delete;
  GgxfOutput& operator=(const GgxfOutput&) = delete;

  void Define(const HeaderPlan& header, std::span<const GridPlan> grids);
  // Rows `first` .. first + count - 1 of grid `grid`, counted from the north: for each node west
  // to east its latitude and (east-positive) longitude shifts, and its two accuracies where the
  // grid holds them.
  void WriteRows(std::size_t grid, std::int64_t first, std::int64_t count,
                 std::span<const float> offsets, std::span<const float> accuracies);
  void Close() {
    // Cleared first, so that a failed nc_close is not followed by nc_abort on the same id. The
    // close can still write buffered data, hence its status counts as that of a write.
    open_ = false;
    Check(nc_close(id_), "write");
  }

 private:
  void Check(int status, std::string_view operation) {
    if (status == NC_NOERR) return;
    FatalIoError(operation, FileLabel(name_), nc_strerror(status));
  }
  void Text(int group, const char* attribute, std::string_view value) {
    // The length is passed on its own, so the view needs no terminating zero.
    Check(nc_put_att_text(group, NC_GLOBAL, attribute, value.size(), value.data()), "write");
  }
  void Real(int group, const char* attribute, double value) {
    Check(nc_put_att_double(group, NC_GLOBAL, attribute, NC_DOUBLE, 1, &value), "write");
  }
  void Integer(int group, const char* attribute, int value) {
    Check(nc_put_att_int(group, NC_GLOBAL, attribute, NC_INT, 1, &value), "write");
  }

  std::string name_;
  int id_ = 0;
  bool open_ = false;
  // The netCDF ids of one grid. An accuracy of -1 means that the grid has no such variable, which
  // WriteRows tests.
  struct Variables {
    int group = 0, offset = -1, accuracy = -1;
  };
  // One entry for each plan, in the order given to Define.
  std::vector<Variables> variables_;
};

// Must run once before WriteRows. A grid's parent has to come earlier in `grids`, because its
// group id is looked up among the entries already made.
void GgxfOutput::Define(const HeaderPlan& header, std::span<const GridPlan> grids) {
  Text(id_, "Conventions", "GGXF-1.0, ACDD-1.3");
  Text(id_, "content", "geographic2dOffsets");
  Text(id_, "title", header.title);
  if (!header.summary.empty()) Text(id_, "summary", header.summary);
  Text(id_, "product_version", header.productVersion);
  if (!header.sourceFile.empty()) Text(id_, "source_file", header.sourceFile);
  if (!header.license.empty()) Text(id_, "license", header.license);
  // The nodes lie at source coordinates, so the interpolation CRS takes the same text as the
  // source CRS.
  Text(id_, "interpolationCrsWkt", header.sourceCrsWkt);
  Text(id_, "sourceCrsWkt", header.sourceCrsWkt);
  Text(id_, "targetCrsWkt", header.targetCrsWkt);
  // The bounds start inverted, beyond any latitude or longitude in use, so that the first grid
  // replaces all four.
  double south = 90, north = -90, west = 360, east = -360;
  for (const GridPlan& g : grids) {
    north = std::max(north, g.north);
    // Nodes are counted, not cells: 3 rows from north 50 at a step of 0.5 reach south to 50 - 2 *
    // 0.5 = 49.
    south = std::min(south, g.north - static_cast<double>(g.rows - 1) * g.latStep);
    west = std::min(west, g.west);
    east = std::max(east, g.west + static_cast<double>(g.columns - 1) * g.lonStep);
  }
  Real(id_, "geospatial_lat_min", south);
  Real(id_, "geospatial_lat_max", north);
  Real(id_, "geospatial_lon_min", west);
  Real(id_, "geospatial_lon_max", east);
  if (!header.extentDescription.empty()) {
    Text(id_, "extent_description", header.extentDescription);
  }
  // The parameter list belongs to the whole file, so a single grid with accuracies raises the
  // count from 2 to 4. Grids without them simply get no offsetUncertainty variable.
  const bool accuracies =
      std::any_of(grids.begin(), grids.end(), [](const GridPlan& g) { return g.accuracies; });
  const char* names[4] = {"latitudeOffset", "longitudeOffset", "latitudeOffsetUncertainty",
                          "longitudeOffsetUncertainty"};
  const int count = accuracies ? 4 : 2;
  Integer(id_, "parameters.count", count);
  for (int p = 0; p < count; ++p) {
    const std::string prefix = "parameters." + std::to_string(p + 1) + ".";
    Text(id_, (prefix + "parameterName").c_str(), names[p]);
    Text(id_, (prefix + "unitName").c_str(), "arc-second");
    Real(id_, (prefix + "unitSiRatio").c_str(), kArcSecondSiRatio);
    // Latitude is axis 0 and longitude axis 1, for the offsets (p 0 and 1) as for their
    // uncertainties (p 2 and 3).
    Integer(id_, (prefix + "sourceCrsAxis").c_str(), p % 2);
    // These set names must match the names of the variables defined in each group below.
    Text(id_, (prefix + "parameterSet").c_str(), p < 2 ? "offset" : "offsetUncertainty");
  }

  int ggxf = 0;
  Check(nc_def_grp(id_, "offsets", &ggxf), "write");
  Text(ggxf, "interpolationMethod", "bilinear");
  variables_.clear();
  for (const GridPlan& g : grids) {
    Variables v;
    // Index -1 places the grid directly in the "offsets" group; otherwise it nests in the group
    // its parent has just been given.
    const int parent = g.parent < 0 ? ggxf : variables_[static_cast<std::size_t>(g.parent)].group;
    const int status = nc_def_grp(parent, g.name.c_str(), &v.group);
    // Names come from the input or the options, so these two statuses are refused with the
    // sub-grid named. Any other failure goes to Check as a failed write.
    if (status == NC_EBADNAME || status == NC_ENAMEINUSE) {
      FatalRefusal("refused '" + name_ + "': sub-grid " + QuotedBytes(g.name) +
                   (status == NC_EBADNAME ? " has a name that a NetCDF group cannot take"
                                          : " has the name of another group beside it"));
    }
    Check(status, "write");
    // Latitude is c0 + c1 * i + c2 * j and longitude c3 + c4 * i + c5 * j. With north 50, west 10
    // and steps 0.5 and 0.25, node i = 2, j = 3 lies at latitude 49 and longitude 10.75.
    const double coeffs[6] = {g.north, -g.latStep, 0, g.west, 0, g.lonStep};
    Check(nc_put_att_double(v.group, NC_GLOBAL, "affineCoeffs", NC_DOUBLE, 6, coeffs), "write");
    // The last dimension varies fastest in netCDF, so the order row, column, component is the
    // layout in which WriteImageRow fills its block.
    int dims[3] = {};
    Check(nc_def_dim(v.group, "iNodeCount", static_cast<std::size_t>(g.rows), &dims[0]), "write");
    Check(nc_def_dim(v.group, "jNodeCount", static_cast<std::size_t>(g.columns), &dims[1]),
          "write");
    Check(nc_def_dim(v.group, "offsetCount", 2, &dims[2]), "write");
    Check(nc_def_var(v.group, "offset", NC_FLOAT, 3, dims, &v.offset), "write");
    if (g.accuracies) {
      // The accuracies share the node dimensions of the offsets and add only their own pair
      // dimension.
      int udims[3] = {dims[0], dims[1], 0};
      Check(nc_def_dim(v.group, "offsetUncertaintyCount", 2, &udims[2]), "write");
      Check(nc_def_var(v.group, "offsetUncertainty", NC_FLOAT, 3, udims, &v.accuracy), "write");
    }
    variables_.push_back(v);
  }
  Check(nc_enddef(id_), "write");
}

void GgxfOutput::WriteRows(std::size_t grid, std::int64_t first, std::int64_t count,
                           std::span<const float> offsets, std::span<const float> accuracies) {
  const Variables& v = variables_[grid];
  // The width follows from the span: 51200 values in 256 rows make 51200 / 256 / 2 = 100 columns.
  // `count` must therefore not be 0, and the span must hold exactly the rows announced.
  const std::size_t columns = offsets.size() / static_cast<std::size_t>(count) / 2;
  const std::size_t start[3] = {static_cast<std::size_t>(first), 0, 0};
  const std::size_t size[3] = {static_cast<std::size_t>(count), columns, 2};
  Check(nc_put_vara_float(v.group, v.offset, start, size, offsets.data()), "write");
  if (v.accuracy >= 0) {
    Check(nc_put_vara_float(v.group, v.accuracy, start, size, accuracies.data()), "write");
  }
}

// The header from the options, else from the input (a GGXF input's texts and CRSs; the
// ellipsoids other inputs state, `stated` for the source and `statedTarget` for the target).
HeaderPlan PlanHeader(const ExportOptions& options, const GgxfHeader* kept, int keptCrs,
                      const EllipsoidAxes& stated, const EllipsoidAxes& statedTarget,
                      std::string_view inputName) {
  HeaderPlan h;
  // Only the last component of the path goes into the file, in the title as in source_file.
  const std::string source = std::filesystem::path(inputName).filename().string();
  h.title = !options.title.empty()                    ? options.title
            : kept != nullptr && !kept->title.empty() ? kept->title
            : source.empty()                          ? std::string("Horizontal offsets")
                                                      : "Horizontal offsets from " + source;
  h.summary = !options.description.empty() ? options.description
              : kept != nullptr            ? kept->summary
                                           : "";
  // An empty text kept from the input counts as absent here and for the title, so both attributes
  // always get a value.
  h.productVersion = !options.productVersion.empty()                    ? options.productVersion
                     : kept != nullptr && !kept->productVersion.empty() ? kept->productVersion
                                                                        : "1.0";
  h.sourceFile = source;
  h.license = options.copyright;
  h.extentDescription = options.areaOfUse;
  // The input's own WKT is used only if no source code was asked for. Otherwise the WKT is built
  // from the option's code, then the input's code, with the stated axes passed along.
  if (options.sourceCrs != 0 || kept == nullptr || kept->sourceCrsWkt.empty()) {
    h.sourceCrsWkt = CrsWkt(options.sourceCrs != 0 ? options.sourceCrs : keptCrs, stated);
  } else {
    h.sourceCrsWkt = kept->sourceCrsWkt;
  }
  if (options.targetCrs != 0 || kept == nullptr || kept->targetCrsWkt.empty()) {
    // Without an option the code is 0, and the target is described by its stated axes. The source
    // CRS is never borrowed for it.
    h.targetCrsWkt = options.targetCrs != 0 ? CrsWkt(options.targetCrs) : CrsWkt(0, statedTarget);
  } else {
    h.targetCrsWkt = kept->targetCrsWkt;
  }
  return h;
}

// ---------------------------------------------------------------------------- the writer

// The images of the export, each a grid of the file, written in blocks of rows from the north:
// the rows come from the south, so each block goes out once its northernmost row is in.
class GgxfWriter final : public WindowWriter {
 public:
  // output.images must be set and must outlive the writer, which keeps a reference to it. The
  // options are used only during construction and may be null.
  GgxfWriter(Channels& channels, const WindowOutput& output)
      : out_(channels, output.latName), images_(*output.images) {
    const ExportOptions none;
    const ExportOptions& options = output.options != nullptr ? *output.options : none;
    std::vector<GridPlan> plans;
    for (const ExportImage& image : images_.images) {
      GridPlan g;
      // A group needs a name, so an unnamed grid takes the option's, and failing that a fixed one.
      g.name = !image.grid.name.empty()    ? image.grid.name
               : !options.gridName.empty() ? options.gridName
                                           : std::string("KESTOV");
      if (image.keepParent && !image.grid.parent.empty()) {
        for (std::size_t k = 0; k < plans.size(); ++k) {
          // Only images already planned are searched, which keeps the parent-first order Define
          // relies on. The comparison uses the input's names, not the substitutes chosen above. If
          // no earlier image matches, the grid stays at the top level; if several do, the last one
          // wins.
          if (images_.images[k].grid.name == image.grid.parent) g.parent = static_cast<int>(k);
        }
      }
      // The north-west node in degrees: the input's own where it holds degrees, else its
      // seconds divided once; the stored edge where the part reaches it.
      const LatticeExtent e = PartExtent(ExtentInDegrees(image.grid), image);
      g.north = e.north;
      g.west = e.west;
      g.latStep = e.latStep;
      g.lonStep = e.lonStep;
      g.rows = image.Rows();
      g.columns = image.Columns();
      // Decides both whether Define creates the variable and whether WriteImageRow fills an
      // accuracy block.
      g.accuracies = image.grid.hasAccuracy;
      plans.push_back(std::move(g));
    }
    out_.Define(PlanHeader(options, images_.ggxf ? &*images_.ggxf : nullptr,
                           options.sourceCrs != 0 ? options.sourceCrs : images_.crsCode,
                           images_.sourceCrs ? images_.sourceCrs->axes : EllipsoidAxes{},
                           images_.targetCrs ? images_.targetCrs->axes : EllipsoidAxes{},
                           images_.inputName),
                plans);
  }

  // The data comes by image through WriteImageRow, so this callback of the interface has nothing
  // to do.
  void WriteRow(std::int32_t, std::span<float>, std::span<float>) override {}

  void BeginImage(std::size_t image) override {
    image_ = image;
    // An empty block_ is the sign by which WriteImageRow starts a new block, so it must be empty
    // when an image begins.
    block_.clear();
    accuracyBlock_.clear();
  }

  // Rows must come from south to north without gaps: the arrival of a block's northernmost row is
  // taken to mean that the rest of the block is filled.
  void WriteImageRow(std::int64_t row, std::span<float> lat, std::span<float> lon,
                     std::span<const float> latAccuracy,
                     std::span<const float> lonAccuracy) override {
    const ExportImage& image = images_.images[image_];
    const std::int64_t rows = image.Rows();
    const auto columns = static_cast<std::size_t>(image.Columns());
    // Rows are numbered from the south, so lastRow, the northernmost, becomes 0.
    const std::int64_t fromNorth = image.lastRow - row;
    if (block_.empty()) {
      // Blocks are aligned from the north, so the short one is the southernmost and comes first.
      // With 600 rows the first row has fromNorth 599, which gives blockFirst_ = 512 and min(256,
      // 88) = 88 lines; blocks of 256 lines from 256 and from 0 follow.
      blockFirst_ = fromNorth / kBlockRows * kBlockRows;
      blockLines_ = std::min(kBlockRows, rows - blockFirst_);
      // block_ was cleared, so the resize fills it with zeros.
      block_.resize(static_cast<std::size_t>(blockLines_) * columns * 2);
      // Left empty where the image has no accuracies; the test below and WriteRows then pass over
      // it.
      accuracyBlock_.resize(image.grid.hasAccuracy ? block_.size() : 0);
    }
    const std::size_t at = static_cast<std::size_t>(fromNorth - blockFirst_) * columns * 2;
    for (std::size_t c = 0; c < columns; ++c) {
      block_[at + 2 * c] = lat[c];
      block_[at + 2 * c + 1] = -lon[c];  // positive east; negation is exact
      if (!accuracyBlock_.empty() && !latAccuracy.empty()) {
        accuracyBlock_[at + 2 * c] = latAccuracy[c];
        accuracyBlock_[at + 2 * c + 1] = lonAccuracy[c];
      }
    }
    if (fromNorth == blockFirst_) {
      out_.WriteRows(image_, blockFirst_, blockLines_, block_, accuracyBlock_);
      block_.clear();
      // Emptying both makes the next row, which lies one further north, open the next block.
      accuracyBlock_.clear();
    }
  }

  // Reports a failure to write what netCDF still buffers, which the destructor would not.
  void Finish() override { out_.Close(); }

 private:
  GgxfOutput out_;
  const ExportImages& images_;
  std::size_t image_ = 0;
  std::vector<float> block_, accuracyBlock_;
  std::int64_t blockFirst_ = 0, blockLines_ = 0;
};

}  // namespace

std::unique_ptr<WindowWriter> CreateGgxfWriter(Channels& channels, const WindowOutput& output) {
  return std::make_unique<GgxfWriter>(channels, output);
}

}  // namespace kestov
