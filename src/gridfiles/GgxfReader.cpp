/*
 * Opens a netCDF-4 file of GGXF horizontal offsets and serves each grid row by row as 32-bit
 * seconds of arc, longitude positive west. Opening reads the root attributes first, because they
 * tell which variable and component hold each offset. It then walks the nested groups, checks each
 * grid against those places, and appends its facts and its layout to two parallel lists. A row
 * request uses the layout to turn a south-to-north row into a line of the file, loads a band of
 * neighbouring lines if that line is not held, then unpacks, scales and orders the values. Opening
 * reads no node values, so damaged data may show only when a row is read.
 */
#include "gridfiles/GgxfReader.hpp"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "gridfiles/GridFileText.hpp"
#include "textrec/Utf8Text.hpp"

namespace kestov {
namespace {

// Absent nodes are written as quiet NaN and longitudes are negated without rounding; both rely on
// IEEE 754 floats.
static_assert(std::numeric_limits<float>::is_iec559);

constexpr double kArcSecondSiRatio = 4.84813681109536e-06;  // radians per second of arc
// Bounds the children of one group as well as the grids of the whole file.
constexpr int kMaxGroups = 65535;
// Bounds the recursion of ReadGrids, whose depth is set by the file's own nesting.
constexpr int kMaxDepth = 32;

// ---------------------------------------------------------------- attributes

std::optional<std::string> TextAttribute(int group, int variable, const char* name) {
  // Both netCDF text forms are accepted: a character array, whose trailing NULs are dropped, and a
  // single NC_STRING. An array of several strings counts as no text, as does an attribute that
  // cannot be read, so callers cannot tell a damaged attribute from an absent one.
  nc_type type = NC_NAT;
  std::size_t length = 0;
  if (nc_inq_att(group, variable, name, &type, &length) != NC_NOERR) return std::nullopt;
  if (type == NC_CHAR) {
    std::string text(length, '\0');
    if (length > 0 && nc_get_att_text(group, variable, name, text.data()) != NC_NOERR) {
      return std::nullopt;
    }
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }
  if (type == NC_STRING && length == 1) {
    char* value = nullptr;
    if (nc_get_att_string(group, variable, name, &value) != NC_NOERR) return std::nullopt;
    std::string text = value != nullptr ? value : "";
    // The library allocated this string, so it must be released by the library, and only after it
    // has been copied.
    nc_free_string(1, &value);
    return text;
  }
  return std::nullopt;
}

// A numeric attribute as 64-bit reals; none when it is absent or not numbers.
std::optional<std::vector<double>> RealsAttribute(int group, int variable, const char* name) {
  nc_type type = NC_NAT;
  std::size_t length = 0;
  if (nc_inq_att(group, variable, name, &type, &length) != NC_NOERR) return std::nullopt;
  // User-defined types have ids above NC_STRING and are turned away here with the text types. The
  // cap of 64 values keeps a huge attribute from deciding the size of the allocation below.
  if (type == NC_CHAR || type == NC_STRING || type > NC_STRING || length == 0 || length > 64) {
    return std::nullopt;
  }
  std::vector<double> values(length);
  if (nc_get_att_double(group, variable, name, values.data()) != NC_NOERR) return std::nullopt;
  return values;
}

// Exactly one value is required: an attribute holding two numbers is treated as absent rather than
// read by its first.
std::optional<double> RealAttribute(int group, int variable, const char* name) {
  const auto values = RealsAttribute(group, variable, name);
  if (!values || values->size() != 1) return std::nullopt;
  return values->front();
}

std::string GroupName(int group) {
  char name[NC_MAX_NAME + 1] = {};
  if (nc_inq_grpname(group, name) != NC_NOERR) return "?";
  return name;
}

// The groups in `group`; more than kMaxGroups are reported as kMaxGroups + 1 unusable ids.
std::vector<int> ChildGroups(int group) {
  int count = 0;
  if (nc_inq_grps(group, &count, nullptr) != NC_NOERR || count <= 0) return {};
  // The -1 ids must not reach the library. Both callers look at the size first: Open refuses more
  // than one group, and ReadGrids refuses more than kMaxGroups before it touches an id.
  if (count > kMaxGroups) return std::vector<int>(kMaxGroups + 1, -1);
  std::vector<int> ids(static_cast<std::size_t>(count));
  if (nc_inq_grps(group, nullptr, ids.data()) != NC_NOERR) return {};
  return ids;
}

// ---------------------------------------------------------------- parameters

// The four parameters a horizontal offset grid may have, in the order of ShiftRow's spans.
constexpr const char* kParameterNames[4] = {
    "latitudeOffset", "longitudeOffset", "latitudeOffsetUncertainty", "longitudeOffsetUncertainty"};

// Where one parameter's values are: the variable of its set (or its own), its place in the
// variable's last dimension, and the factor that makes seconds of arc of them.
struct ParameterPlace {
  bool present = false;
  std::string variable;
  // Counted from 0 in the order the header lists the parameters of the set; it stays 0 for a
  // parameter with its own variable.
  int component = 0;
  bool ofSet = false;
  double factor = 1;
};

// Seconds of arc per unit of a unit of `siRatio` radians; 1 and 3600 exactly where the ratio is
// that of a second of arc or a degree as the header writes them.
double SecondsPerUnit(double siRatio) {
  // A degree written as 0.0174532925199433 gives a quotient that may miss 3600 in its last digits;
  // being within one part in 1e9, it becomes 3600 exactly. A result of exactly 1 also lets ReadRow
  // skip the multiplication. A microradian matches none of the three and keeps its quotient, about
  // 0.206.
  const double factor = siRatio / kArcSecondSiRatio;
  for (double exact : {1.0, 3600.0, 648000.0 / std::numbers::pi}) {
    if (std::fabs(factor - exact) <= 1e-9 * exact) return exact;
  }
  return factor;
}

// Asked only about the uncertainties, which may also be given in a length. The two offsets are
// judged by their ratio, or by the unit name where there is no ratio.
bool IsAngleUnit(std::string_view unit) {
  return unit == "arc-second" || unit == "arcsecond" || unit == "second" || unit == "degree" ||
         unit == "radian" || unit == "arc-second (angle)" || unit == "microradian";
}

// ---------------------------------------------------------------- one grid

struct GridLayout {
  // Filled by CheckGrid and CheckVariable at opening and only read afterwards. An entry of
  // variables left at -1 means the grid lacks that parameter.
  int group = 0;
  std::int64_t iCount = 0, jCount = 0;
  bool iAlongLatitude = true;  // i counts rows (lat = A0 + A1 i), j columns; else the reverse
  bool rowsReversed = false;   // the row axis runs north to south
  bool columnsReversed = false;
  // For each of the four parameters: the variable and its number of components (0: none).
  int variables[4] = {-1, -1, -1, -1};
  std::size_t components[4] = {0, 0, 0, 0};
  int component[4] = {0, 0, 0, 0};
  double factor[4] = {1, 1, 1, 1};
  // How each variable's values become reals: packing, and the values of absent nodes.
  struct Coding {
    // Set when either packing attribute is present; the other then takes its neutral value, 1 or
    // 0.
    bool packed = false;
    double scale = 1, offset = 0;
    // Compared with the stored values before unpacking, so these are in the file's own numbers,
    // not in seconds.
    std::vector<double> missing;
  } coding[4];
};

// Owns the netCDF handle and whatever lies behind it. Open must succeed before ReadRow is called,
// and ReadRow changes the cached bands, so one object cannot serve two threads at once without a
// lock.
class GgxfFile final : public ShiftGridFile {
 public:
  explicit GgxfFile(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
  // The handle is closed in the body, before the members are destroyed, because a file opened from
  // memory goes on using memory_ until nc_close.
  ~GgxfFile() override {
    if (open_) nc_close(id_);
  }
  // A copy would close the same netCDF id a second time.
  GgxfFile(const GgxfFile&) = delete;
  GgxfFile& operator=(const GgxfFile&) = delete;

  // Returns an empty string on success and otherwise the message for the user; the private checks
  // below follow the same convention.
  std::string Open();
  bool ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) override;

 private:
  std::string ReadHeader();
  std::string ReadGrids(int group, const std::string& parent, int depth);
  std::string CheckGrid(int group, SubGridFacts& grid, GridLayout& layout);
  std::string CheckVariable(int group, int k, GridLayout& layout);

  std::unique_ptr<ByteSource> bytes_;
  std::vector<char> memory_;  // the file's bytes where they are not an open file
  int id_ = 0;
  bool open_ = false;
  // Filled once from the root header and shared by every grid; indexed like kParameterNames.
  ParameterPlace places_[4];
  // Entry n describes facts_.subGrids[n]; the two lists must grow together.
  std::vector<GridLayout> layouts_;
  // Bands of lines along the row axis, one for each variable read: a line of a grid whose i runs
  // along longitude is strided in its file, and is read with its neighbours.
  struct Band {
    // The largest value means that the band holds nothing usable, since no grid has that index.
    std::size_t grid = std::numeric_limits<std::size_t>::max();
    int variable = -1;
    std::int64_t first = 0, lines = 0;
    std::vector<double> values;  // [line][along][component] or, i along longitude, [along][line]..
  };
  Band bands_[4];
  bool LoadBand(Band& band, std::size_t subGrid, int k, std::int64_t line);
};

std::string GgxfFile::Open() {
  facts_.form = GridFileForm::kGgxf;
  int status = NC_NOERR;
  if (bytes_->Descriptor() >= 0) {
    // The descriptor's own file, whatever has since become of its name.
    const std::string path = "/proc/self/fd/" + std::to_string(bytes_->Descriptor());
    status = nc_open(path.c_str(), NC_NOWRITE, &id_);
  } else {
    // Without a descriptor the whole source is copied, and the buffer must neither move nor shrink
    // while the file is open.
    memory_.resize(static_cast<std::size_t>(bytes_->Size()));
    if (!bytes_->ReadAt(
            0, std::span(reinterpret_cast<std::uint8_t*>(memory_.data()), memory_.size()))) {
      return "its bytes cannot be read";
    }
    status = nc_open_mem("grid", NC_NOWRITE, memory_.size(), memory_.data(), &id_);
  }
  if (status != NC_NOERR) {
    return std::string("libnetcdf cannot open it (a NetCDF4 file cut short or damaged): ") +
           nc_strerror(status);
  }
  // Set only after a successful open, so the destructor never closes an id that was not given out.
  // A later failure in this method still leaves the closing to the destructor.
  open_ = true;
  if (std::string error = ReadHeader(); !error.empty()) return error;

  const std::vector<int> groups = ChildGroups(id_);
  if (groups.empty()) return "the root group holds no GGXF group";
  if (groups.size() > 1) {
    return "the root group holds " + std::to_string(groups.size()) +
           " groups: a file of horizontal offsets has one GGXF group";
  }
  const int ggxf = groups.front();
  // A missing interpolationMethod is accepted; only one that names something other than bilinear
  // stops the file.
  if (const auto method = TextAttribute(ggxf, NC_GLOBAL, "interpolationMethod");
      method && *method != "bilinear") {
    return "interpolationMethod of group " + QuotedBytes(GroupName(ggxf)) + " is " +
           QuotedBytes(*method) + ", not bilinear";
  }
  if (std::string error = ReadGrids(ggxf, "", 0); !error.empty()) return error;
  if (facts_.subGrids.empty()) {
    return "group " + QuotedBytes(GroupName(ggxf)) + " holds no grid";
  }
  return {};
}

// The root group's attributes: the content, the header kept, and where each parameter is.
std::string GgxfFile::ReadHeader() {
  const auto content = TextAttribute(id_, NC_GLOBAL, "content");
  const auto conventions = TextAttribute(id_, NC_GLOBAL, "Conventions");
  // Lacking both attributes, the file is reported as not GGXF at all; with Conventions alone it is
  // reported as GGXF with its content missing.
  if (!content && !conventions) {
    return "no GGXF attributes: the root group has neither content nor Conventions";
  }
  if (!content) return "the root group's content attribute is missing";
  if (*content != "geographic2dOffsets") {
    return "content is " + QuotedBytes(*content) +
           ", not geographic2dOffsets: only horizontal offset grids are read";
  }
  GgxfHeader& header = facts_.ggxf.emplace();
  header.title = TextAttribute(id_, NC_GLOBAL, "title").value_or("");
  header.summary = TextAttribute(id_, NC_GLOBAL, "summary").value_or("");
  header.productVersion = TextAttribute(id_, NC_GLOBAL, "product_version").value_or("");
  header.sourceCrsWkt = TextAttribute(id_, NC_GLOBAL, "sourceCrsWkt").value_or("");
  header.targetCrsWkt = TextAttribute(id_, NC_GLOBAL, "targetCrsWkt").value_or("");
  header.interpolationCrsWkt = TextAttribute(id_, NC_GLOBAL, "interpolationCrsWkt").value_or("");
  // Absent descriptive attributes are listed for the caller, not refused. The geospatial bounds
  // below are only noted as absent too, because each grid's extent comes from its own
  // affineCoeffs.
  for (const char* text : {"Conventions", "title", "product_version", "interpolationCrsWkt",
                           "sourceCrsWkt", "targetCrsWkt"}) {
    if (!TextAttribute(id_, NC_GLOBAL, text)) header.missing.emplace_back(text);
  }
  for (const char* real :
       {"geospatial_lat_min", "geospatial_lat_max", "geospatial_lon_min", "geospatial_lon_max"}) {
    if (!RealAttribute(id_, NC_GLOBAL, real)) header.missing.emplace_back(real);
  }

  const auto count = RealAttribute(id_, NC_GLOBAL, "parameters.count");
  if (!count) return "parameters.count is missing or not a number";
  // Written as a negated condition so that NaN, for which every comparison is false, is refused
  // along with 1, 2.5 and 65.
  if (!(*count >= 2 && *count <= 64 && *count == std::floor(*count))) {
    return "parameters.count is " + ShortestText(*count) +
           ": a horizontal offset grid has 2 to 64 parameters";
  }
  const int n = static_cast<int>(*count);
  // Parameters are numbered from 1 in the reference files; from 0 is read too.
  const int base = TextAttribute(id_, NC_GLOBAL, "parameters.0.parameterName") ? 0 : 1;
  // The sets met so far and, at the same index, how many parameters each has had; that running
  // count is the component of the next one.
  std::vector<std::string> sets;
  std::vector<int> setSizes;
  for (int p = 0; p < n; ++p) {
    const std::string prefix = "parameters." + std::to_string(p + base) + ".";
    const auto name = TextAttribute(id_, NC_GLOBAL, (prefix + "parameterName").c_str());
    if (!name) return prefix + "parameterName is missing";
    const std::string set =
        TextAttribute(id_, NC_GLOBAL, (prefix + "parameterSet").c_str()).value_or("");
    int component = 0;
    if (!set.empty()) {
      const auto at = std::find(sets.begin(), sets.end(), set);
      if (at == sets.end()) {
        sets.push_back(set);
        setSizes.push_back(1);
      } else {
        // Counting happens before the name is examined, so a parameter this reader ignores still
        // takes its place. If a set lists latitudeOffset, an unknown name and longitudeOffset, the
        // components are 0, 1 and 2, and longitudeOffset is rightly read from 2.
        component = setSizes[static_cast<std::size_t>(at - sets.begin())]++;
      }
    }
    const auto wanted = std::find_if(std::begin(kParameterNames), std::end(kParameterNames),
                                     [&](const char* w) { return *name == w; });
    if (wanted == std::end(kParameterNames)) continue;
    const auto k = static_cast<std::size_t>(wanted - std::begin(kParameterNames));
    ParameterPlace& place = places_[k];
    if (place.present) return "parameter " + QuotedBytes(*name) + " is given twice";
    const std::string unit =
        TextAttribute(id_, NC_GLOBAL, (prefix + "unitName").c_str()).value_or("");
    const auto ratio = RealAttribute(id_, NC_GLOBAL, (prefix + "unitSiRatio").c_str());
    if (k >= 2) {
      // Uncertainties in a length (metres on the ground) have no seconds of arc to become.
      if (!ratio || !IsAngleUnit(unit)) continue;
      if (header.uncertaintyUnit.empty()) header.uncertaintyUnit = unit;
    } else if (!ratio) {
      // With no ratio, an unnamed unit or arc-second is taken as seconds with a factor of 1;
      // another unit cannot be converted and is refused.
      if (!unit.empty() && unit != "arc-second") {
        return prefix + "unitSiRatio is missing for the unit " + QuotedBytes(unit);
      }
    }
    if (ratio && !(*ratio > 0 && std::isfinite(*ratio))) {
      return prefix + "unitSiRatio is " + ShortestText(*ratio) + ", not a positive ratio";
    }
    // Where the axis is given it must be 0 for latitude and 1 for longitude, so that offsets bound
    // to swapped axes are not read as if they were in order. An absent axis is accepted, and the
    // uncertainties are not checked.
    if (const auto axis = RealAttribute(id_, NC_GLOBAL, (prefix + "sourceCrsAxis").c_str());
        axis && k < 2 && *axis != static_cast<double>(k)) {
      return prefix + "sourceCrsAxis of " + QuotedBytes(*name) + " is " + ShortestText(*axis) +
             ", not " + std::to_string(k) + " (" + (k == 0 ? "latitude" : "longitude") + ")";
    }
    // Reached only when every check has passed; a skipped uncertainty therefore stays absent.
    place.present = true;
    place.variable = set.empty() ? *name : set;
    place.ofSet = !set.empty();
    place.component = component;
    place.factor = ratio ? SecondsPerUnit(*ratio) : 1.0;
  }
  for (int k : {0, 1}) {
    if (!places_[k].present) {
      return std::string("the header names no parameter ") + kParameterNames[k];
    }
  }
  // The uncertainties are kept as a pair or not at all, and the unit noted from a lone one is
  // dropped with it.
  if (places_[2].present != places_[3].present) places_[2].present = places_[3].present = false;
  if (!places_[2].present) header.uncertaintyUnit.clear();
  return {};
}

// The grids under `group`, each before its children; siblings by gridPriority, then file order.
std::string GgxfFile::ReadGrids(int group, const std::string& parent, int depth) {
  // Each accepted grid leads to a call for its children even when it has none, so a grid at the
  // 33rd level brings the depth to 33 and is refused, while 32 levels pass.
  if (depth > kMaxDepth) return "grids nested more than 32 deep";
  std::vector<int> children = ChildGroups(group);
  if (children.size() > static_cast<std::size_t>(kMaxGroups)) return "more than 65535 grids";
  std::vector<std::pair<double, int>> ordered;
  for (int child : children) {
    // A missing priority counts as 0, and so does one that is not finite: a NaN would break the
    // ordering that the sort requires.
    const double priority = RealAttribute(child, NC_GLOBAL, "gridPriority").value_or(0);
    ordered.emplace_back(std::isfinite(priority) ? priority : 0, child);
  }
  // Stability is what keeps file order among equals: priorities 2, none, 0 give the second, the
  // third, then the first.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [priority, child] : ordered) {
    SubGridFacts grid;
    GridLayout layout;
    grid.name = GroupName(child);
    grid.parent = parent;
    const std::string label = "grid " + QuotedBytes(grid.name);
    if (std::string error = CheckGrid(child, grid, layout); !error.empty()) {
      return error + " (" + label + ")";
    }
    // The check on children above covers one group only; this one limits the total over all
    // levels.
    if (facts_.subGrids.size() >= static_cast<std::size_t>(kMaxGroups)) {
      return "more than 65535 grids";
    }
    // Compares the grid with those already accepted, which include its parent because parents are
    // appended before their children.
    if (std::string error = CheckFamily(facts_.subGrids, grid, label, "the group name", "parent");
        !error.empty()) {
      return error;
    }
    facts_.subGrids.push_back(grid);
    layouts_.push_back(std::move(layout));
    // The name is passed from the local grid, not from the list: the recursive call appends to
    // facts_.subGrids, and a reference into it could dangle once it grows.
    if (std::string error = ReadGrids(child, grid.name, depth + 1); !error.empty()) return error;
  }
  return {};
}

std::string GgxfFile::CheckGrid(int group, SubGridFacts& grid, GridLayout& layout) {
  layout.group = group;
  const auto coeffs = RealsAttribute(group, NC_GLOBAL, "affineCoeffs");
  if (!coeffs) return "affineCoeffs is missing or not numbers";
  if (coeffs->size() != 6) {
    return "affineCoeffs holds " + std::to_string(coeffs->size()) + " values, not 6";
  }
  for (double v : *coeffs) {
    if (!std::isfinite(v)) return "affineCoeffs holds a value that is not a number";
  }
  const auto& a = *coeffs;  // lat = a0 + a1 i + a2 j, lon = a3 + a4 i + a5 j
  double latStep = 0, lonStep = 0;
  // The zeros are tested exactly, so the slightest rotation is refused. For (50, -0.5, 0, 10, 0,
  // 1), i runs along latitude southward by 0.5 degrees and j along longitude eastward by 1 degree.
  if (a[2] == 0 && a[4] == 0 && a[1] != 0 && a[5] != 0) {
    layout.iAlongLatitude = true;
    latStep = a[1], lonStep = a[5];
  } else if (a[1] == 0 && a[5] == 0 && a[2] != 0 && a[4] != 0) {
    layout.iAlongLatitude = false;
    latStep = a[2], lonStep = a[4];
  } else {
    return "affineCoeffs (" + ShortestText(a[0]) + ", " + ShortestText(a[1]) + ", " +
           ShortestText(a[2]) + ", " + ShortestText(a[3]) + ", " + ShortestText(a[4]) + ", " +
           ShortestText(a[5]) +
           ") is rotated or sheared: only lattices along latitude and longitude are read";
  }
  // Must come before the counts are used, since CheckVariable is what fills iCount and jCount.
  for (int k = 0; k < 4; ++k) {
    if (k >= 2 && !places_[k].present) continue;
    if (std::string error = CheckVariable(group, k, layout); !error.empty()) return error;
  }
  const std::int64_t rows = layout.iAlongLatitude ? layout.iCount : layout.jCount;
  const std::int64_t columns = layout.iAlongLatitude ? layout.jCount : layout.iCount;
  // A single row or column would leave no cell to interpolate in.
  if (rows < 2 || columns < 2) {
    return "iNodeCount x jNodeCount is " + std::to_string(layout.iCount) + " x " +
           std::to_string(layout.jCount) + ": a grid has at least 2 x 2 nodes";
  }
  layout.rowsReversed = latStep < 0;
  layout.columnsReversed = lonStep < 0;
  grid.unit = AngleUnit::kDegrees;
  grid.rows = rows;
  grid.columns = columns;
  grid.hasAccuracy = places_[2].present;
  if (grid.hasAccuracy && facts_.ggxf) grid.accuracyUnit = facts_.ggxf->uncertaintyUnit;
  LatticeExtent& e = grid.extent;
  // The extent keeps positive steps; the direction of the file lives only in the reversed flags.
  e.latStep = std::fabs(latStep);
  e.lonStep = std::fabs(lonStep);
  // The origin's own edges exactly; the far edges from the counts.
  const double latSpan = static_cast<double>(rows - 1) * e.latStep;
  const double lonSpan = static_cast<double>(columns - 1) * e.lonStep;
  // The origin is the first node in file order, so it is the north edge when latitudes fall. With
  // a0 = 50, a step of -0.5 and 5 rows, north is 50 and south is 50 - 4 * 0.5 = 48.
  if (latStep < 0) {
    e.north = a[0];
    e.south = e.north - latSpan;
  } else {
    e.south = a[0];
    e.north = e.south + latSpan;
  }
  if (lonStep > 0) {
    e.west = a[3];
    e.east = e.west + lonSpan;
  } else {
    e.east = a[3];
    e.west = e.east - lonSpan;
  }
  // The margin of 1e-9 degrees admits a far edge that rounding has pushed just past the pole.
  if (!std::isfinite(e.south) || !std::isfinite(e.north) || e.south < -90.0 - 1e-9 ||
      e.north > 90.0 + 1e-9) {
    return "the rows reach beyond 90 degrees (north " + ShortestText(e.north) + ", south " +
           ShortestText(e.south) + ")";
  }
  // An infinite east needs no test of its own, because its distance from a finite west exceeds
  // 360.
  if (!std::isfinite(e.west) || std::fabs(e.west) > 360.0 || e.east - e.west > 360.0 + 1e-9) {
    return "the columns reach beyond 360 degrees (west " + ShortestText(e.west) + ", east " +
           ShortestText(e.east) + ")";
  }
  for (const auto& [what, step, nodes, first, last] :
       {std::tuple{"longitude", e.lonStep, columns, e.west, e.east},
        std::tuple{"latitude", e.latStep, rows, e.south, e.north}}) {
    if (const std::string why = CollapsedSpacing(step, nodes, first, last, false); !why.empty()) {
      return std::string("the ") + what + " spacing of affineCoeffs is " + ShortestText(step) +
             " degrees: " + why;
    }
  }
  return {};
}

// The variable of parameter `k` in the grid: its dimensions, type and packing.
std::string GgxfFile::CheckVariable(int group, int k, GridLayout& layout) {
  const ParameterPlace& place = places_[k];
  const std::string label = "variable " + QuotedBytes(place.variable);
  int id = -1;
  if (nc_inq_varid(group, place.variable.c_str(), &id) != NC_NOERR) {
    return label + " of parameter " + kParameterNames[k] + " is missing";
  }
  int rank = 0;
  nc_type type = NC_NAT;
  // The rank must be limited before the dimension ids are fetched, as the library writes one id
  // per dimension into an array of three.
  if (nc_inq_var(group, id, nullptr, &type, &rank, nullptr, nullptr) != NC_NOERR || rank < 2 ||
      rank > 3) {
    return label + " has " + std::to_string(rank) +
           " dimensions: a grid's values have iNodeCount, jNodeCount and, for a parameter set, "
           "the parameters";
  }
  int dims[3] = {};
  nc_inq_vardimid(group, id, dims);
  std::size_t lengths[3] = {1, 1, 1};
  for (int d = 0; d < rank; ++d) nc_inq_dimlen(group, dims[d], &lengths[d]);
  const std::size_t components = rank == 3 ? lengths[2] : 1;
  // A variable with two dimensions has one component, so a set whose variable lacks the third
  // dimension fails here at its second parameter.
  if (static_cast<std::size_t>(place.component) >= components) {
    return label + " holds " + std::to_string(components) + " parameters, too few for " +
           kParameterNames[k];
  }
  // A count of 0 takes the node counts from this variable; otherwise they must agree, because
  // ReadRow addresses all parameters of a grid with the same line and width.
  if (layout.iCount == 0) {
    layout.iCount = static_cast<std::int64_t>(lengths[0]);
    layout.jCount = static_cast<std::int64_t>(lengths[1]);
  } else if (layout.iCount != static_cast<std::int64_t>(lengths[0]) ||
             layout.jCount != static_cast<std::int64_t>(lengths[1])) {
    return label + " is " + std::to_string(lengths[0]) + " x " + std::to_string(lengths[1]) +
           " nodes where the grid's other values are " + std::to_string(layout.iCount) + " x " +
           std::to_string(layout.jCount);
  }
  if (lengths[0] > (std::size_t{1} << 31) || lengths[1] > (std::size_t{1} << 31)) {
    return label + " has more nodes along an axis than a grid may have";
  }
  const bool integer = type == NC_BYTE || type == NC_UBYTE || type == NC_SHORT ||
                       type == NC_USHORT || type == NC_INT || type == NC_UINT || type == NC_INT64 ||
                       type == NC_UINT64;
  if (!integer && type != NC_FLOAT && type != NC_DOUBLE) {
    return label + " holds neither reals nor integers";
  }
  GridLayout::Coding& coding = layout.coding[k];
  const auto scale = RealAttribute(group, id, "scale_factor");
  const auto offset = RealAttribute(group, id, "add_offset");
  coding.packed = scale.has_value() || offset.has_value();
  coding.scale = scale.value_or(1);
  coding.offset = offset.value_or(0);
  if (!std::isfinite(coding.scale) || !std::isfinite(coding.offset)) {
    return "scale_factor or add_offset of " + label + " is not a number";
  }
  // Both attributes are gathered, and each may list several values. A NaN among them matches
  // nothing in ReadRow, but a NaN node stays NaN through the arithmetic anyway.
  for (const char* name : {"missing_value", "_FillValue"}) {
    if (const auto values = RealsAttribute(group, id, name)) {
      coding.missing.insert(coding.missing.end(), values->begin(), values->end());
    }
  }
  layout.variables[k] = id;
  layout.components[k] = components;
  layout.component[k] = place.component;
  layout.factor[k] = place.factor;
  return {};
}

// Row 0 is the southernmost and column 0 the westernmost, whatever order the file uses. On failure
// error_ holds the message and the output may be partly filled.
bool GgxfFile::ReadRow(std::size_t subGrid, std::int64_t row, const ShiftRow& out) {
  const GridLayout& layout = layouts_.at(subGrid);
  const SubGridFacts& grid = facts_.subGrids[subGrid];
  const auto width = static_cast<std::size_t>(grid.columns);
  if (row < 0 || row >= grid.rows || out.lat.size() != width || out.lon.size() != width) {
    error_ = "row " + std::to_string(row + 1) + " is not a row of grid " + QuotedBytes(grid.name);
    return false;
  }
  const std::int64_t line = layout.rowsReversed ? grid.rows - 1 - row : row;
  const bool accuracies = !out.latAccuracy.empty() && !out.lonAccuracy.empty();
  std::span<float> spans[4] = {out.lat, out.lon, out.latAccuracy, out.lonAccuracy};
  for (int k = 0; k < 4; ++k) {
    if (k >= 2 && !accuracies) break;
    if (k >= 2 && layout.variables[k] < 0) {
      // An uncertainty the grid does not have is given as -1, unlike an absent node, which is NaN.
      std::fill(spans[k].begin(), spans[k].end(), -1.0f);
      continue;
    }
    // The band of this variable, wherever it was loaded for another parameter.
    Band* band = &bands_[k];
    // Parameters of one set share a variable, so the longitude finds the band just loaded for the
    // latitude and the file is read once for both.
    for (int b = 0; b < 4; ++b) {
      if (bands_[b].grid == subGrid && bands_[b].variable == layout.variables[k]) band = &bands_[b];
    }
    if (band->grid != subGrid || band->variable != layout.variables[k] || line < band->first ||
        line >= band->first + band->lines) {
      if (!LoadBand(*band, subGrid, k, line)) return false;
    }
    const std::size_t components = layout.components[k];
    const auto t = static_cast<std::size_t>(line - band->first);
    const auto lines = static_cast<std::size_t>(band->lines);
    const GridLayout::Coding& coding = layout.coding[k];
    const double factor = layout.factor[k];
    const bool east = k == 1;
    for (std::size_t c = 0; c < width; ++c) {
      const std::size_t along = layout.columnsReversed ? width - 1 - c : c;
      const std::size_t node = layout.iAlongLatitude ? t * width + along : along * lines + t;
      const double raw =
          band->values[node * components + static_cast<std::size_t>(layout.component[k])];
      float value = std::numeric_limits<float>::quiet_NaN();
      if (std::find(coding.missing.begin(), coding.missing.end(), raw) == coding.missing.end()) {
        // Reals read as they are (a zero keeps its sign); packed values and other units are
        // evaluated in 64 bits and rounded once.
        const double unpacked = coding.packed ? raw * coding.scale + coding.offset : raw;
        value = static_cast<float>(factor == 1 ? unpacked : unpacked * factor);
      }
      // Only the longitude offset changes sign; its uncertainty is a magnitude and is left alone.
      spans[k][c] = east ? -value : value;  // positive west; negation is exact
    }
  }
  return true;
}

// Reads the band of lines holding `line` of parameter k's variable: as many lines as 32 MiB of
// values hold (1 to 256), from a multiple of that count.
bool GgxfFile::LoadBand(Band& band, std::size_t subGrid, int k, std::int64_t line) {
  const GridLayout& layout = layouts_[subGrid];
  const SubGridFacts& grid = facts_.subGrids[subGrid];
  const auto width = static_cast<std::size_t>(grid.columns);
  const std::size_t components = layout.components[k];
  const std::size_t lineBytes = width * components * sizeof(double);
  const auto most = static_cast<std::int64_t>(
      std::clamp<std::size_t>((std::size_t{32} << 20) / lineBytes, 1, 256));
  // The band is disowned before its buffer changes, so a failed read cannot leave half-replaced
  // values that a later row would take for valid.
  band.grid = std::numeric_limits<std::size_t>::max();
  band.first = line / most * most;
  band.lines = std::min(most, grid.rows - band.first);
  // A variable with two dimensions uses only the first two entries of each array.
  std::size_t start[3] = {0, 0, 0}, count[3] = {1, 1, components};
  const int rowAxis = layout.iAlongLatitude ? 0 : 1;
  start[rowAxis] = static_cast<std::size_t>(band.first);
  count[rowAxis] = static_cast<std::size_t>(band.lines);
  count[1 - rowAxis] = width;
  band.values.resize(static_cast<std::size_t>(band.lines) * width * components);
  // The library converts the stored type to 64-bit reals but does not apply scale_factor or
  // add_offset; ReadRow does that.
  const int status =
      nc_get_vara_double(layout.group, layout.variables[k], start, count, band.values.data());
  if (status != NC_NOERR) {
    error_ =
        "the values of grid " + QuotedBytes(grid.name) + " cannot be read: " + nc_strerror(status);
    return false;
  }
  band.grid = subGrid;
  band.variable = layout.variables[k];
  return true;
}

}  // namespace

// The reader is handed over only when opening succeeded; otherwise it is destroyed on return,
// which closes a handle already open, and the caller gets the message.
OpenedGridFile OpenGgxfFile(std::unique_ptr<ByteSource> bytes) {
  auto file = std::make_unique<GgxfFile>(std::move(bytes));
  OpenedGridFile opened;
  opened.error = file->Open();
  if (opened.error.empty()) opened.file = std::move(file);
  return opened;
}

}  // namespace kestov
