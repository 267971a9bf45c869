// The GGXF reader on files written here through libnetcdf: every orientation of a lattice along
// latitude and longitude, reals and packed integers, a parameter set or one variable per
// parameter, uncertainties or none, nested grids, and the refusals.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gridfiles/ShiftGridFile.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

// Comparing bit patterns is stricter than ==, which holds 0.0 and -0.0 equal.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// How the i and j axes of a fixture's grids run.
enum class Axes {
  kLatNorthFirst,  // i latitude from the north, j longitude from the west
  kReference,      // i longitude from the west, j latitude from the north
  kLatSouthFirst,  // i latitude from the south, j longitude from the east
};

// Describes one file for WriteFixture. When the stored type is chosen, packed goes before degrees.
// The fixtures do not set both: steps of 0.25 are too coarse for offsets divided by 3600.
struct Fixture {
  const char* name;
  Axes axes = Axes::kLatNorthFirst;
  bool packed = false;        // 32-bit integers with scale_factor 0.25, add_offset 1
  bool perParameter = false;  // one variable per parameter
  bool uncertainties = false;
  bool degrees = false;  // offsets in degrees, as 64-bit reals
};

// parent is null for a grid at the top. The steps are positive degrees; WriteFixture gives them
// the sign and order each orientation needs.
struct Lattice {
  const char* name;
  const char* parent;
  int rows, columns;
  double south, west, latStep, lonStep;
};
// The parent's rows are more than the reader takes from the file at once.
constexpr Lattice kLattices[] = {
    {"PARENT", nullptr, 600, 3, 40, 10, 0.05, 0.25},
    {"CHILD", "PARENT", 3, 3, 40.5, 10.25, 0.25, 0.125},
};

// The values of grid g at row r (from the south) and column c (from the west), seconds of arc:
// 0 latitude (north), 1 longitude (EAST), 2 and 3 the uncertainties.
float Value(int g, int r, int c, int which) {
  switch (which) {
    case 0:
      return static_cast<float>(g * 10000 + r * 10 + c) + 0.25f;
    case 1:
      return -static_cast<float>(g * 10000 + r * 7 + c * 3) - 0.5f;
    default:
      return static_cast<float>(r + c + which) * 0.5f + 0.125f;
  }
}
// The node left absent (missing_value) in the first grid.
constexpr int kMissingRow = 1, kMissingColumn = 2;

// ASSERT_EQ returns only from Check, so after a failure WriteFixture runs on; its callers wrap it
// in ASSERT_NO_FATAL_FAILURE to stop the test.
void Check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

void PutText(int group, const std::string& name, const std::string& value) {
  Check(nc_put_att_text(group, NC_GLOBAL, name.c_str(), value.size(), value.c_str()));
}
void PutReal(int group, const std::string& name, double value) {
  Check(nc_put_att_double(group, NC_GLOBAL, name.c_str(), NC_DOUBLE, 1, &value));
}

// Writes the fixture's file: a header, the group "offsets", the parent with the child under it.
void WriteFixture(const fs::path& path, const Fixture& f, const std::string& content,
                  const double* coeffsOverride = nullptr) {
  int file = 0;
  // NC_CLOBBER lets a path be written again: the orientation test uses f.ggxf for each of its
  // fixtures.
  Check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &file));
  PutText(file, "Conventions", "GGXF-1.0, ACDD-1.3");
  PutText(file, "content", content);
  PutText(file, "title", "fixture " + std::string(f.name));
  const int count = f.uncertainties ? 4 : 2;
  const char* names[4] = {"latitudeOffset", "longitudeOffset", "latitudeOffsetUncertainty",
                          "longitudeOffsetUncertainty"};
  PutReal(file, "parameters.count", count);
  // Parameters are numbered from 1 in the attribute names but from 0 in p. The offsets are p 0 and
  // 1, the uncertainties p 2 and 3, so p < 2 separates them throughout; even p is latitude and odd
  // p longitude.
  for (int p = 0; p < count; ++p) {
    const std::string prefix = "parameters." + std::to_string(p + 1) + ".";
    PutText(file, prefix + "parameterName", names[p]);
    PutText(file, prefix + "unitName", f.degrees && p < 2 ? "degree" : "arc-second");
    PutReal(file, prefix + "unitSiRatio",
            f.degrees && p < 2 ? 0.0174532925199433 : 4.84813681109536e-06);
    PutReal(file, prefix + "sourceCrsAxis", p % 2);
    if (!f.perParameter)
      PutText(file, prefix + "parameterSet", p < 2 ? "offset" : "offsetUncertainty");
  }
  int group = 0;
  Check(nc_def_grp(file, "offsets", &group));
  PutText(group, "interpolationMethod", "bilinear");
  int parentGroup = group;
  for (int g = 0; g < 2; ++g) {
    const Lattice& l = kLattices[g];
    int grid = 0;
    Check(nc_def_grp(g == 0 ? group : parentGroup, l.name, &grid));
    // The first grid becomes the group in which the second is defined, which nests CHILD under
    // PARENT.
    if (g == 0) parentGroup = grid;
    const double north = l.south + (l.rows - 1) * l.latStep;
    const double east = l.west + (l.columns - 1) * l.lonStep;
    // Latitude is c0 + c1 * i + c2 * j and longitude c3 + c4 * i + c5 * j. In PARENT north is 40 +
    // 599 * 0.05 = 69.95, so with this default i = 1 lies at 69.9, whatever j is.
    double coeffs[6] = {north, -l.latStep, 0, l.west, 0, l.lonStep};
    int iCount = l.rows, jCount = l.columns;
    if (f.axes == Axes::kReference) {
      const double reference[6] = {north, 0, -l.latStep, l.west, l.lonStep, 0};
      std::copy(reference, reference + 6, coeffs);
      // i now runs along longitude, so the node counts must change places along with the
      // coefficients.
      std::swap(iCount, jCount);
    } else if (f.axes == Axes::kLatSouthFirst) {
      const double south[6] = {l.south, l.latStep, 0, east, 0, -l.lonStep};
      std::copy(south, south + 6, coeffs);
    }
    // An override replaces the coefficients of both grids but leaves node counts and values as
    // they are.
    if (coeffsOverride != nullptr) std::copy(coeffsOverride, coeffsOverride + 6, coeffs);
    Check(nc_put_att_double(grid, NC_GLOBAL, "affineCoeffs", NC_DOUBLE, 6, coeffs));
    int dims[3] = {};
    Check(nc_def_dim(grid, "iNodeCount", static_cast<std::size_t>(iCount), &dims[0]));
    Check(nc_def_dim(grid, "jNodeCount", static_cast<std::size_t>(jCount), &dims[1]));
    const nc_type type = f.packed ? NC_INT : f.degrees ? NC_DOUBLE : NC_FLOAT;
    // Variables: the two sets, or one per parameter; each with its values at (i, j, k).
    struct Variable {
      std::string name;
      std::vector<int> parameters;
      int id = -1;
    };
    std::vector<Variable> variables;
    if (f.perParameter) {
      for (int p = 0; p < count; ++p) variables.push_back({names[p], {p}});
    } else {
      variables.push_back({"offset", {0, 1}});
      if (f.uncertainties) variables.push_back({"offsetUncertainty", {2, 3}});
    }
    for (Variable& v : variables) {
      int rank = 2;
      if (!f.perParameter) {
        // A set has a third dimension of length 2, one entry per parameter, named after the
        // variable; a variable for a single parameter has only i and j.
        Check(nc_def_dim(grid, (v.name + "Count").c_str(), 2, &dims[2]));
        rank = 3;
      }
      // No variable mixes offsets with uncertainties, so its first parameter tells the kind.
      // Uncertainties stay plain floats, without packing or missing_value.
      const bool offsets = v.parameters[0] < 2;
      Check(nc_def_var(grid, v.name.c_str(), offsets ? type : NC_FLOAT, rank, dims, &v.id));
      if (f.packed && offsets) {
        const double scale = 0.25, offset = 1;
        Check(nc_put_att_double(grid, v.id, "scale_factor", NC_DOUBLE, 1, &scale));
        Check(nc_put_att_double(grid, v.id, "add_offset", NC_DOUBLE, 1, &offset));
      }
      if (offsets) {
        const double missing = -999999;
        Check(nc_put_att_double(grid, v.id, "missing_value", type, 1, &missing));
      }
    }
    // Values follow once the grid's variables are all defined; for NetCDF-4 files the library
    // changes between define and data mode by itself.
    for (const Variable& v : variables) {
      const std::size_t k = v.parameters.size();
      std::vector<double> values(static_cast<std::size_t>(iCount * jCount) * k);
      for (int i = 0; i < iCount; ++i) {
        for (int j = 0; j < jCount; ++j) {
          // r counts from the south and c from the west in every orientation, so Value gives a
          // node the same shift wherever it is stored. The absent node, row 1 column 2 of PARENT,
          // is at i 598, j 2 by default, at i 2, j 598 in the reference orientation, and at i 1, j
          // 0 when counting from the south-east.
          int r = l.rows - 1 - i, c = j;
          if (f.axes == Axes::kReference) r = l.rows - 1 - j, c = i;
          if (f.axes == Axes::kLatSouthFirst) r = i, c = l.columns - 1 - j;
          for (std::size_t n = 0; n < k; ++n) {
            const int p = v.parameters[n];
            double value = Value(g, r, c, p);
            if (p < 2 && f.degrees) value /= 3600;
            // Inverts stored * 0.25 + 1: a longitude of -0.5 is stored as -6. The missing marker
            // is set after this step because missing_value is given in stored units and must not
            // be scaled.
            if (p < 2 && f.packed) value = (value - 1) / 0.25;
            if (p < 2 && g == 0 && r == kMissingRow && c == kMissingColumn) value = -999999;
            // The last index runs fastest, as netCDF lays out arrays: the k values of node (i, j)
            // are neighbours, and n picks the parameter.
            values[(static_cast<std::size_t>(i * jCount + j)) * k + n] = value;
          }
        }
      }
      // The library converts the doubles to the type of the variable: int, float or double.
      Check(nc_put_var_double(grid, v.id, values.data()));
    }
  }
  Check(nc_close(file));
}

// The same two grids are stored in seven ways, and the reader must give back the same rows each
// time: rows from the south, columns from the west, shifts in seconds of arc.
TEST(GgxfReader, EveryOrientationPackingAndLayoutOfTheValues) {
  const Fixture fixtures[] = {
      {"north-west origin, i along latitude, one set"},
      {"reference orientation", Axes::kReference},
      {"south-east origin", Axes::kLatSouthFirst},
      {"packed integers", Axes::kReference, true},
      {"one variable per parameter, uncertainties", Axes::kLatNorthFirst, false, true, true},
      {"sets with uncertainties, packed offsets", Axes::kLatSouthFirst, true, false, true},
      {"offsets in degrees", Axes::kLatNorthFirst, false, false, false, true},
  };
  const test::TempDir dir;
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const fs::path path = dir / "f.ggxf";
    ASSERT_NO_FATAL_FAILURE(WriteFixture(path, f, "geographic2dOffsets"));
    OpenedGridFile opened = OpenShiftGridFile(OpenFileBytes(path.string()));
    ASSERT_TRUE(opened.file) << opened.error;
    const GridFileFacts& facts = opened.file->facts();
    EXPECT_EQ(facts.form, GridFileForm::kGgxf);
    ASSERT_TRUE(facts.ggxf);
    EXPECT_EQ(facts.ggxf->title, "fixture " + std::string(f.name));
    // The fixture's header holds Conventions, content and title of what the standard asks for.
    EXPECT_EQ(facts.ggxf->missing,
              (std::vector<std::string>{"product_version", "interpolationCrsWkt", "sourceCrsWkt",
                                        "targetCrsWkt", "geospatial_lat_min", "geospatial_lat_max",
                                        "geospatial_lon_min", "geospatial_lon_max"}));
    ASSERT_EQ(facts.subGrids.size(), 2u);
    for (int g = 0; g < 2; ++g) {
      const Lattice& l = kLattices[g];
      const SubGridFacts& grid = facts.subGrids[static_cast<std::size_t>(g)];
      EXPECT_EQ(grid.name, l.name);
      EXPECT_EQ(grid.parent, l.parent == nullptr ? "" : l.parent);
      EXPECT_EQ(grid.unit, AngleUnit::kDegrees);
      EXPECT_EQ(grid.rows, l.rows);
      EXPECT_EQ(grid.columns, l.columns);
      EXPECT_EQ(grid.hasAccuracy, f.uncertainties);
      // Where the coefficients start from the north or the east, south or west has to be computed
      // back from the far edge, which may round; hence the small tolerance. The steps stand in the
      // coefficients themselves and are compared exactly.
      EXPECT_DOUBLE_EQ(grid.extent.south, l.south);
      EXPECT_DOUBLE_EQ(grid.extent.west, l.west);
      EXPECT_EQ(grid.extent.latStep, l.latStep);
      EXPECT_EQ(grid.extent.lonStep, l.lonStep);
      std::vector<float> lat(static_cast<std::size_t>(l.columns)), lon(lat.size()),
          latAcc(lat.size()), lonAcc(lat.size());
      for (int r = 0; r < l.rows; ++r) {
        ASSERT_TRUE(
            opened.file->ReadRow(static_cast<std::size_t>(g), r, {lat, lon, latAcc, lonAcc}))
            << opened.file->error();
        for (int c = 0; c < l.columns; ++c) {
          const auto at = static_cast<std::size_t>(c);
          SCOPED_TRACE("grid " + std::to_string(g) + " row " + std::to_string(r) + " column " +
                       std::to_string(c));
          if (g == 0 && r == kMissingRow && c == kMissingColumn) {
            // The absent node gives NaN for both shifts; its uncertainties are not compared.
            EXPECT_TRUE(std::isnan(lat[at]) && std::isnan(lon[at]));
            continue;
          }
          float latWanted = Value(g, r, c, 0), lonWanted = -Value(g, r, c, 1);
          if (f.degrees) {
            // The stored value went through a division by 3600 in double precision. Dividing and
            // multiplying the same way here reproduces the rounding, so the bits can still be
            // compared.
            latWanted = static_cast<float>(static_cast<double>(latWanted) / 3600 * 3600);
            lonWanted = static_cast<float>(static_cast<double>(lonWanted) / 3600 * 3600);
          }
          EXPECT_EQ(Bits(lat[at]), Bits(latWanted));
          EXPECT_EQ(Bits(lon[at]), Bits(lonWanted));
          // Without uncertainties in the file the reader fills both accuracy rows with -1.
          EXPECT_EQ(Bits(latAcc[at]), Bits(f.uncertainties ? Value(g, r, c, 2) : -1.0f));
          EXPECT_EQ(Bits(lonAcc[at]), Bits(f.uncertainties ? Value(g, r, c, 3) : -1.0f));
        }
      }
    }
  }
}

TEST(GgxfReader, RefusalsNameWhatIsWrong) {
  const test::TempDir dir;
  const Fixture plain{"plain"};
  // The third and fifth coefficients make latitude depend on j and longitude on i as well, so the
  // lattice does not run along the axes.
  const double rotated[6] = {69.95, -0.05, 0.01, 10, 0.001, 0.25};
  // Latitude has no step in i or in j, so all nodes lie at 69.95. The refusal has the same wording
  // as for a rotated lattice.
  const double flat[6] = {69.95, 0, 0, 10, 0, 0.25};
  struct Case {
    const char* what;
    std::string content;
    // Null keeps the fixture's own lattice, so that only the content can be the reason for the
    // refusal.
    const double* coeffs;
    std::string error;
  } cases[] = {
      {"rotated", "geographic2dOffsets", rotated, "is rotated or sheared"},
      {"no latitude step", "geographic2dOffsets", flat, "is rotated or sheared"},
      {"a geoid model", "geoidHeights", nullptr,
       "content is 'geoidHeights', not geographic2dOffsets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir / "r.ggxf";
    ASSERT_NO_FATAL_FAILURE(WriteFixture(path, plain, c.content, c.coeffs));
    const OpenedGridFile opened = OpenShiftGridFile(OpenFileBytes(path.string()));
    EXPECT_FALSE(opened.file);
    EXPECT_NE(opened.error.find(c.error), std::string::npos) << opened.error;
  }

  // A NetCDF4 file without the header's attributes; a file cut short, from memory.
  const fs::path bare = dir / "bare.nc";
  int id = 0;
  ASSERT_EQ(nc_create(bare.c_str(), NC_NETCDF4 | NC_CLOBBER, &id), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);
  EXPECT_EQ(OpenShiftGridFile(OpenFileBytes(bare.string())).error,
            "no GGXF attributes: the root group has neither content nor Conventions");
  ASSERT_NO_FATAL_FAILURE(WriteFixture(dir / "whole.ggxf", plain, "geographic2dOffsets"));
  const std::string whole = test::ReadFileBytes(dir / "whole.ggxf");
  // Half the file, and all but its last byte: even one missing byte must be refused, with the same
  // message.
  for (std::size_t cut : {whole.size() / 2, whole.size() - 1}) {
    const std::string part = whole.substr(0, cut);
    const OpenedGridFile opened = OpenShiftGridFile(std::make_unique<MemoryBytes>(part));
    EXPECT_FALSE(opened.file);
    EXPECT_NE(opened.error.find("cut short or damaged"), std::string::npos) << opened.error;
  }
  // The whole file from memory opens as from its file.
  EXPECT_TRUE(OpenShiftGridFile(std::make_unique<MemoryBytes>(whole)).file);
}

// Through the program: info names the form and shows the header, a refusal is one line with
// exit status 1.
TEST(GgxfReader, TheProgramReadsAndRefusesThroughItsModule) {
  const test::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteFixture(dir / "g.ggxf", Fixture{"program"}, "geographic2dOffsets"));
  // Run in the temporary directory, so the file is given, and shown in the output, as a bare name.
  const test::ProcessResult info =
      test::RunKestovArguments(dir.path(), {"info", "g.ggxf", "--json"});
  EXPECT_EQ(info.exitStatus, 0) << info.standardError;
  EXPECT_NE(info.standardOutput.find("\"form\": \"ggxf\""), std::string::npos);
  const test::ProcessResult text = test::RunKestovArguments(dir.path(), {"info", "g.ggxf"});
  EXPECT_EQ(text.exitStatus, 0) << text.standardError;
  EXPECT_NE(text.standardOutput.find("File:            g.ggxf (GGXF, 2 sub-grids)\n"
                                     "Title:           'fixture program'\n"
                                     "\nSub-grid:        PARENT (parent: none)\n"),
            std::string::npos)
      << text.standardOutput;
  EXPECT_NE(text.standardOutput.find("Sub-grid:        CHILD (parent: PARENT)"), std::string::npos);
  // check says each header attribute the file lacks, as a warning (and the fixture's absent
  // node as an error).
  const test::ProcessResult check =
      test::RunKestovArguments(dir.path(), {"check", "g.ggxf", "--quiet"});
  EXPECT_EQ(check.exitStatus, 1) << check.standardOutput;
  EXPECT_NE(check.standardOutput.find("g.ggxf: warning header: the root group has no "
                                      "product_version attribute, which GGXF asks for\n"),
            std::string::npos)
      << check.standardOutput;
  std::size_t headers = 0;
  for (std::size_t at = check.standardOutput.find("warning header:"); at != std::string::npos;
       at = check.standardOutput.find("warning header:", at + 1)) {
    ++headers;
  }
  // Eight is the number of attributes the orientation test lists as missing, so no other header
  // warning may appear.
  EXPECT_EQ(headers, 8u) << check.standardOutput;
  // One latitude shift, because a single node of PARENT is written as missing.
  EXPECT_NE(check.standardOutput.find("g.ggxf: error not-finite PARENT: 1 latitude shifts"),
            std::string::npos)
      << check.standardOutput;
  const double rotated[6] = {69.95, -0.05, 0.01, 10, 0.001, 0.25};
  ASSERT_NO_FATAL_FAILURE(
      WriteFixture(dir / "r.ggxf", Fixture{"program"}, "geographic2dOffsets", rotated));
  const test::ProcessResult refused =
      test::RunKestovArguments(dir.path(), {"convert", "r.ggxf", "--to", "ntv2", "-o", "r"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(std::count(refused.standardError.begin(), refused.standardError.end(), '\n'), 1)
      << refused.standardError;
  EXPECT_NE(refused.standardError.find("rotated or sheared"), std::string::npos)
      << refused.standardError;
  // Both grids carry the rotated coefficients; the parent is the one named.
  EXPECT_NE(refused.standardError.find("(grid 'PARENT')"), std::string::npos);
  // A refused conversion must leave no output file behind.
  EXPECT_FALSE(fs::exists(dir / "r.gsb"));
}

}  // namespace
}  // namespace kestov
