// kestov assemble: a national parent from text and a city child from an NTv2 file of its own
// assembled into one NTv2 and one GeoTIFF file that cct applies (the child where it holds a
// point, the parent elsewhere) and check finds sound; the nesting rules refused before anything
// is written; the border report; and the footprint, read by GDAL's ogrinfo.
#include "cli/AssembleCommand.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/Footprint.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov {
namespace {

namespace fs = std::filesystem;

// Reading options for the node lists, appended by With to a command. They apply to text inputs: a
// run that also names an NTv2 file passes them too, and that file is still read as NTv2.
const std::vector<std::string> kText = {
    "--from", "text", "--columns", "lat,lon,dlat,dlon,dlat_acc,dlon_acc", "--longitude-positive",
    "east"};

// Takes the command by value and puts the options after it, so the caller's list is unchanged.
// Tests whose inputs are not text of this layout call RunKestovArguments without it.
std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more = kText) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// cct's result for a point (lon lat) through `grid`: the shifts in seconds of arc.
std::pair<double, double> CctShifts(const fs::path& folder, const std::string& grid, double lon,
                                    double lat) {
  // 17 significant digits carry a double through text without loss, so the point cct reads is the
  // one subtracted below.
  std::ostringstream command;
  command.precision(17);
  // cct takes longitude first. The ./ makes PROJ open the grid in the run's folder rather than
  // search its resource directories, and 12 decimals of a degree resolve about 4e-9 seconds of
  // arc.
  command << "echo '" << lon << " " << lat << " 0' | cct -d 12 +proj=hgridshift +grids=./" << grid;
  const test::ProcessResult run = test::RunCommand(folder, command.str());
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  std::istringstream values(run.standardOutput);
  // If cct prints no numbers, these stay 0 or become 0, and the shifts come out absurdly large (at
  // 46.15 N, -166140 seconds), so the caller's comparison fails.
  double x = 0, y = 0;
  values >> x >> y;
  // The order turns round here: latitude shift first, then longitude shift, positive to the east.
  // Degrees times 3600 give seconds of arc.
  return {(y - lat) * 3600, (x - lon) * 3600};
}

TEST(AssembleCommand, ParentFromTextAndChildFromNtv2BecomeOneFileThatPrjAppliesAndCheckPasses) {
  KESTOV_REQUIRE_TOOL("cct");
  test::TempDir folder;
  // The parent at 0.05 degrees, the child at 0.01 degrees with one border node 0.001" off.
  test::WriteFileBytes(folder / "nat.txt", test::SmoothNodeLines(46.0, 2.0, 0.05, 11, 11));
  // Row 5, column 0 is the node at 46.1 + 5 * 0.01 = 46.15 N, 2.1 E, in the middle of the child's
  // west edge. The 0.001" is added to its latitude shift only.
  test::WriteFileBytes(folder / "city.txt",
                       test::SmoothNodeLines(46.1, 2.1, 0.01, 11, 11, 0.001, {5, 0}));
  test::ProcessResult run = test::RunKestovArguments(
      folder.path(), With({"convert", "city.txt", "--to", "ntv2", "-o", "city"}));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // No --to is given, so the extension alone picks the form, and both forms must pass the same
  // expectations.
  for (const char* out : {"pub.gsb", "pub.tif"}) {
    SCOPED_TRACE(out);
    run = test::RunKestovArguments(
        folder.path(), With({"assemble", "-o", out, "NAT=nat.txt", "CITY=city.gsb:parent=NAT"}));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    // 40 border nodes; the bumped one 0.001" (about 31 mm) off, the others on the parent's
    // bilinear values of a linear field.
    EXPECT_NE(run.standardOutput.find("border of 'CITY' against 'NAT': 40 nodes, largest "
                                      "0.001000\" (30.88 mm)"),
              std::string::npos)
        << run.standardOutput;
    // The summary goes to standard error, while the border report above is looked for on standard
    // output.
    EXPECT_NE(run.standardError.find("2 sub-grids -> " + std::string(out)), std::string::npos);
    // Inside the child (at its bumped node) and in the parent alone.
    const auto [childLat, childLon] = CctShifts(folder.path(), out, 2.1, 46.15);
    const auto expected = test::SmoothField(46.15, 2.1);
    // The parent has a node at this very point too (46.0 + 3 * 0.05, 2.0 + 2 * 0.05), without the
    // extra 0.001". The tolerance is a hundredth of that, so an answer taken from the parent would
    // fail here.
    EXPECT_NEAR(childLat, expected.first + 0.001, 1e-5);
    EXPECT_NEAR(childLon, expected.second, 1e-5);
    // The child ends at 46.2 N, 2.2 E, so only the parent holds this point.
    const auto [parentLat, parentLon] = CctShifts(folder.path(), out, 2.4, 46.4);
    EXPECT_NEAR(parentLat, test::SmoothField(46.4, 2.4).first, 1e-5);
    EXPECT_NEAR(parentLon, test::SmoothField(46.4, 2.4).second, 1e-5);
    // With this seam tolerance the node that is off must count as neither an error nor a warning.
    const test::ProcessResult check =
        test::RunKestovArguments(folder.path(), {"check", out, "--seam-tolerance", "0.01"});
    EXPECT_EQ(check.exitStatus, 0) << check.standardOutput;
    EXPECT_NE(check.standardOutput.find("0 errors, 0 warnings"), std::string::npos);
    const test::ProcessResult info =
        test::RunKestovArguments(folder.path(), {"info", out, "--json", "--quiet"});
    // The texts are matched as printed, so these two lines depend on the JSON having one space
    // after each colon.
    EXPECT_NE(info.standardOutput.find("\"name\": \"CITY\""), std::string::npos);
    EXPECT_NE(info.standardOutput.find("\"parent\": \"NAT\""), std::string::npos);
  }
}

// Each case breaks one rule: a parent must be named by an earlier input, so the same two inputs in
// the wrong order fail as an unknown parent does; names are unique and, for NTv2, at most 8 bytes;
// a child lies within its parent's edges; and the syntax must hold. Each must end with exit status
// 2 and leave no output file.
TEST(AssembleCommand, NestingRulesAndNamesAreRefusedAndNothingIsWritten) {
  test::TempDir folder;
  test::WriteFileBytes(folder / "nat.txt", test::SmoothNodeLines(46.0, 2.0, 0.05, 11, 11));
  test::WriteFileBytes(folder / "city.txt", test::SmoothNodeLines(46.1, 2.1, 0.01, 11, 11));
  // Six rows from 46.3 at 0.05 reach 46.55 N, one cell beyond the parent's north edge at 46.5. Its
  // longitudes, 2.3 to 2.4, lie inside, so the north edge alone breaks the rule.
  test::WriteFileBytes(folder / "wide.txt", test::SmoothNodeLines(46.3, 2.3, 0.05, 6, 3));
  const struct {
    std::vector<std::string> arguments;
    // A part of the expected message, looked for anywhere in standard error.
    const char* message;
  } cases[] = {
      {{"NAT=nat.txt", "CITY=city.txt:parent=NONE"},
       "the parent 'NONE' of 'CITY' is named by no earlier input"},
      {{"CITY=city.txt:parent=NAT", "NAT=nat.txt"},
       "the parent 'NAT' of 'CITY' is named by no earlier input"},
      {{"NAT=nat.txt", "NAT=city.txt"}, "the name 'NAT' is given twice"},
      {{"NATIONAL1=nat.txt"}, "at most 8 bytes"},
      {{"NAT=nat.txt", "CITY=city.txt:parent="}, "is not NAME=INPUT"},
      {{"nat.txt"}, "is not NAME=INPUT"},
      {{"NAT=nat.txt", "WIDE=wide.txt:parent=NAT"},
       "sub-grid 'WIDE' (child-outside-parent): its edges 46.3..46.55 N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = {"assemble", "-o", "out.gsb"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const test::ProcessResult run = test::RunKestovArguments(folder.path(), With(arguments));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.standardError.find(c.message), std::string::npos) << run.standardError;
    EXPECT_FALSE(fs::exists(folder / "out.gsb"));
  }
  // The form by --to or the extension; GeoTIFF names may be longer than NTv2's.
  test::ProcessResult run =
      test::RunKestovArguments(folder.path(), With({"assemble", "-o", "out.xyz", "NAT=nat.txt"}));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("say the form with --to ntv2, geotiff"), std::string::npos);
  // NATIONAL1 has 9 bytes and was refused above for NTv2. Here --to decides the form, and the
  // output keeps the name given, with no extension added.
  run = test::RunKestovArguments(folder.path(), With({"assemble", "-o", "out.grid", "--to",
                                                      "geotiff", "NATIONAL1=nat.txt", "--quiet"}));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(fs::exists(folder / "out.grid"));
}

TEST(AssembleCommand, AChildOffItsParentsLatticeIsAWarning) {
  test::TempDir folder;
  test::WriteFileBytes(folder / "nat.txt", test::SmoothNodeLines(46.0, 2.0, 0.05, 11, 11));
  // The parent's lines run at multiples of 0.05 from 46.0 and 2.0, and the child starts at 46.105,
  // 2.105, between them. It spans 0.04 degrees, so it lies wholly within one parent cell: properly
  // nested, but sharing no lattice line.
  test::WriteFileBytes(folder / "city.txt", test::SmoothNodeLines(46.105, 2.105, 0.01, 5, 5));
  const test::ProcessResult run = test::RunKestovArguments(
      folder.path(),
      With({"assemble", "-o", "out.gsb", "NAT=nat.txt", "CITY=city.txt:parent=NAT"}));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_NE(run.standardError.find("warning child-off-lattice 'CITY'"), std::string::npos)
      << run.standardError;
  // A 5 by 5 grid has 4 * 5 - 4 = 16 border nodes. They are still compared with the parent
  // although none of them falls on a parent node.
  EXPECT_NE(run.standardOutput.find("border of 'CITY' against 'NAT': 16 nodes"), std::string::npos)
      << run.standardOutput;
}

// What a collection asks of the files: NTv2 CREATED and UPDATED from SOURCE_DATE_EPOCH where
// the inputs hold no dates (the same bytes on every run), and GeoTIFF number_of_nested_grids
// on each parent.
TEST(AssembleCommand, Ntv2DatesFromSourceDateEpochAndNestedGridsCountedOnParents) {
  KESTOV_REQUIRE_TOOL("gdalinfo");
  test::TempDir folder;
  test::WriteFileBytes(folder / "nat.txt", test::SmoothNodeLines(46.0, 2.0, 0.05, 11, 11));
  test::WriteFileBytes(folder / "a.txt", test::SmoothNodeLines(46.1, 2.1, 0.01, 6, 6));
  test::WriteFileBytes(folder / "b.txt", test::SmoothNodeLines(46.3, 2.3, 0.01, 6, 6));
  // Stays set until the test ends, so it also holds for the run with dates given further down,
  // where the given dates must win over it.
  const test::ScopedVariable epoch("SOURCE_DATE_EPOCH", "1767225600");  // 2026-01-01
  const std::vector<std::string> inputs = {"NAT=nat.txt", "A=a.txt:parent=NAT",
                                           "B=b.txt:parent=NAT"};
  // The same command runs twice for NTv2, under two names, so that the bytes can be compared, and
  // once for GeoTIFF.
  for (const char* out : {"one.gsb", "two.gsb", "set.tif"}) {
    std::vector<std::string> arguments = {"assemble", "-o", out, "--quiet"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const test::ProcessResult run = test::RunKestovArguments(folder.path(), With(arguments));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  }
  const std::string gsb = test::ReadFileBytes(folder / "one.gsb");
  EXPECT_EQ(gsb, test::ReadFileBytes(folder / "two.gsb"));
  // Each sub-grid's records SUB_NAME, PARENT, CREATED, UPDATED, 16 bytes each: the first after
  // the 11 of the overview, each next one after the 11 of the one before and its nodes.
  const auto dates = [](const std::string& file, std::size_t first) {
    return file.substr(first * 16 + 2 * 16, 2 * 16);
  };
  EXPECT_EQ(dates(gsb, 11), "CREATED 20260101UPDATED 20260101");
  // Dates given: every sub-grid's, and one's own, which comes first.
  std::vector<std::string> arguments = {"assemble",
                                        "-o",
                                        "dated.gsb",
                                        "--quiet",
                                        "--created",
                                        "20250101",
                                        "--updated",
                                        "20250601",
                                        "NAT=nat.txt",
                                        "A=a.txt:updated=20270102:parent=NAT",
                                        "B=b.txt:parent=NAT:created=20240101"};
  const test::ProcessResult dated = test::RunKestovArguments(folder.path(), With(arguments));
  ASSERT_EQ(dated.exitStatus, 0) << dated.standardError;
  const std::string three = test::ReadFileBytes(folder / "dated.gsb");
  EXPECT_EQ(dates(three, 11), "CREATED 20250101UPDATED 20250601");
  // Sub-grids stand in the order of the inputs. A begins after the overview's 11 records, NAT's 11
  // and NAT's 11 * 11 = 121 nodes, at record 143. Its UPDATED is its own, its CREATED the one
  // given for all.
  EXPECT_EQ(dates(three, 11 + 11 + 121), "CREATED 20250101UPDATED 20270102");
  // B begins after a further 11 header records and A's 6 * 6 = 36 nodes, at record 190. Here
  // CREATED is its own and UPDATED the common one.
  EXPECT_EQ(dates(three, 11 + 2 * 11 + 121 + 36), "CREATED 20240101UPDATED 20250601");
  // A date is for NTv2 alone, and must be one.
  for (const auto& [out, input, said] :
       {std::tuple{"x.tif", "A=a.txt:created=20250101", "only an NTv2 output holds the date"},
        std::tuple{"x.gsb", "A=a.txt:updated=2025", "a date YYYYMMDD"}}) {
    const test::ProcessResult refused =
        test::RunKestovArguments(folder.path(), With({"assemble", "-o", out, input}));
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_NE(refused.standardError.find(said), std::string::npos) << refused.standardError;
  }
  const test::ProcessResult info = test::RunCommand(folder.path(), "gdalinfo set.tif");
  ASSERT_EQ(info.exitStatus, 0) << info.standardError;
  EXPECT_NE(info.standardOutput.find("number_of_nested_grids=2"), std::string::npos)
      << info.standardOutput;
  // GDAL counts TIFF directories from 1, so directory 2 is the first child, A.
  const test::ProcessResult child = test::RunCommand(folder.path(), "gdalinfo GTIFF_DIR:2:set.tif");
  EXPECT_NE(child.standardOutput.find("parent_grid_name=NAT"), std::string::npos);
  // An empty output would pass this line as well; the parent_grid_name expected above is what
  // shows that the child was really read.
  EXPECT_EQ(child.standardOutput.find("number_of_nested_grids"), std::string::npos);
}

// The CRSs given name the NTv2 systems and give their ellipsoids' axes, and the GeoTIFF's keys;
// an input that states other axes than a given CRS's is warned of; without CRSs an NTv2 input's
// own are carried over.
TEST(AssembleCommand, CrsOptionsNameTheSystemsAndTheirEllipsoids) {
  KESTOV_REQUIRE_TOOL("gdalsrsinfo");
  test::TempDir folder;
  test::WriteFileBytes(folder / "nat.txt", test::SmoothNodeLines(46.0, 2.0, 0.05, 11, 11));
  const std::vector<std::string> crs = {"--source-crs", "EPSG:4275", "--target-crs", "EPSG:4171"};
  for (const char* out : {"pub.gsb", "pub.tif"}) {
    std::vector<std::string> arguments = {"assemble", "-o", out, "--quiet", "NAT=nat.txt"};
    arguments.insert(arguments.end(), crs.begin(), crs.end());
    const test::ProcessResult run = test::RunKestovArguments(folder.path(), With(arguments));
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  }
  // The overview's SYSTEM_F .. MINOR_T, 16 bytes a record, after the first five.
  const std::string gsb = test::ReadFileBytes(folder / "pub.gsb");
  // Names are padded with blanks to the 8 bytes of a value: NTF takes five of them, RGF93 v1 fills
  // the field exactly.
  EXPECT_EQ(gsb.substr(5 * 16, 2 * 16), "SYSTEM_FNTF     SYSTEM_TRGF93 v1");
  double axes[4] = {};
  // Records 7 to 10 hold the source's major and minor axis, then the target's, each a double after
  // its 8-byte key. They are copied in the machine's own byte order, so the expectations hold only
  // where the file is written in that order.
  for (int k = 0; k < 4; ++k) std::memcpy(&axes[k], gsb.data() + (7 + k) * 16 + 8, 8);
  EXPECT_EQ(axes[0], 6378249.2);  // Clarke 1880 (IGN)
  EXPECT_EQ(axes[1], 6356515.0);
  EXPECT_EQ(axes[2], 6378137.0);  // GRS 1980
  // This axis is computed from the flattening rather than given as a round figure. Neighbouring
  // doubles of this size lie about 9.3e-10 apart, so the tolerance admits a difference in the last
  // place only.
  EXPECT_NEAR(axes[3], 6356752.314140356, 1e-9);
  // Of the two CRSs, the GeoTIFF's own keys carry the source.
  const test::ProcessResult srs = test::RunCommand(folder.path(), "gdalsrsinfo -o epsg pub.tif");
  EXPECT_NE(srs.standardOutput.find("EPSG:4275"), std::string::npos) << srs.standardOutput;

  // The NTv2 file states Clarke 1880 for its source: WGS 84 given for it is warned of, and the
  // file written states the given CRS's; its target, not given, is carried over.
  const test::ProcessResult warned = test::RunKestovArguments(
      folder.path(), {"assemble", "-o", "w.gsb", "NAT=pub.gsb", "--source-crs", "EPSG:4326"});
  ASSERT_EQ(warned.exitStatus, 0) << warned.standardError;
  EXPECT_NE(warned.standardError.find("kestov: warning: --source-crs EPSG:4326 (WGS 84)"),
            std::string::npos)
      << warned.standardError;
  const std::string w = test::ReadFileBytes(folder / "w.gsb");
  // The source name is the given CRS's, although the input said NTF; the target name comes from
  // the input.
  EXPECT_EQ(w.substr(5 * 16, 2 * 16), "SYSTEM_FWGS 84  SYSTEM_TRGF93 v1");
}

TEST(AssembleCommand, APairTakesChildrenFromText) {
  KESTOV_REQUIRE_TOOL("cct");
  test::TempDir folder;
  test::MakeSample(folder.path(), "");  // kerno.las/.los: 20..50 N, 131..63 W at 0.25 degrees
  std::string child;
  for (int r = 0; r <= 8; ++r) {
    for (int c = 0; c <= 8; ++c) {
      char line[80];
      // Rows go north from 40 to 41, columns east from 100 W to 99 W, so the west-positive
      // longitude falls as c grows. The spacing is half the parent's, and multiples of 0.125 print
      // exactly with three decimals. The shifts are the same at every node.
      std::snprintf(line, sizeof line, "%.3f %.3f 0.1 0.2\n", 40 + 0.125 * r, 100 - 0.125 * c);
      child += line;
    }
  }
  test::WriteFileBytes(folder / "part.txt", child);  // west-positive: 99..100 W
  // The text here has four columns and west-positive longitudes, so it gets options of its own
  // instead of those of With. KERNO names the pair by its base name, and --from text leaves it to
  // be read as a pair.
  const test::ProcessResult run = test::RunKestovArguments(
      folder.path(),
      {"assemble", "-o", "k.tif", "KERNO=kerno", "PART=part.txt:parent=KERNO", "--from", "text",
       "--columns", "lat,lon,dlat,dlon", "--longitude-positive", "west", "--quiet"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // The child has 9 by 9 nodes: 4 * 9 - 4 = 32 on its border.
  EXPECT_NE(run.standardOutput.find("border of 'PART' against 'KERNO': 32 nodes"),
            std::string::npos);
  // West-positive 0.2" is a move to the west.
  const auto [lat, lon] = CctShifts(folder.path(), "k.tif", -99.5, 40.5);
  EXPECT_NEAR(lat, 0.1, 1e-6);
  EXPECT_NEAR(lon, -0.2, 1e-6);
}

// Calls the parser directly. The name ends at the first '=', so later ones belong to the input,
// and a colon inside the path stays there unless a known key follows it. The keys may come in any
// order, each at most once, and an empty name, input or value refuses the whole text.
TEST(AssembleCommand, ReadsNameInputAndParent) {
  const struct {
    const char* text;
    bool read;
    const char* name;
    const char* input;
    const char* parent;
    // The defaults let a case leave out the dates; an input without them must read as empty
    // strings.
    const char* created = "";
    const char* updated = "";
  } cases[] = {
      {"NAT=nat.txt", true, "NAT", "nat.txt", ""},
      {"CITY=dir/c:ity.gsb:parent=NAT", true, "CITY", "dir/c:ity.gsb", "NAT"},
      {"CITY=c.txt:created=20250101:parent=NAT:updated=20270102", true, "CITY", "c.txt", "NAT",
       "20250101", "20270102"},
      {"CITY=c.txt:updated=20270102", true, "CITY", "c.txt", "", "", "20270102"},
      {"CITY=c.txt:parent=A:parent=B", false, "", "", ""},
      {"CITY=c.txt:created=", false, "", "", ""},
      {"A=b=c", true, "A", "b=c", ""},
      {"=nat.txt", false, "", "", ""},
      {"NAT=", false, "", "", ""},
      {"NAT=:parent=X", false, "", "", ""},
      {"NAT", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<cli::AssemblyInput> input = cli::ParseAssemblyInput(c.text);
    // Must be an ASSERT: where a value is expected and none came, the test has to stop before the
    // dereferences below.
    ASSERT_EQ(input.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_EQ(input->name, c.name);
    EXPECT_EQ(input->input, c.input);
    EXPECT_EQ(input->parent, c.parent);
    EXPECT_EQ(input->created, c.created);
    EXPECT_EQ(input->updated, c.updated);
  }
}

// Gives the footprint writer bare headers without any node values; edges, spacings, counts and
// names are all it needs.
TEST(Footprint, OnePolygonPerSubGridSplitAt180) {
  SubGrid pacific;
  pacific.name = "PAC";
  pacific.south = -20;
  pacific.north = -10;
  pacific.west = 175;
  pacific.east = 185;
  pacific.latSpacing = 0.5;
  pacific.lonSpacing = 0.25;
  // 10 degrees at 0.5 make 20 intervals and so 21 rows; 10 degrees at 0.25 make 41 columns.
  // Together they give the 861 nodes expected below.
  pacific.rows = 21;
  pacific.columns = 41;
  // A copy, so it keeps the rows and columns of the first; its 861 nodes therefore come from those
  // counts, not from its narrower edges.
  SubGrid west = pacific;
  west.name = "W";
  west.parent = "PAC";
  west.west = -190;  // the same as 170..175 E
  west.east = -185;
  const std::string json = cli::FootprintGeoJson(std::vector<SubGrid>{pacific, west}, "");
  // Removes blanks and line breaks so that the indentation does not matter. It would strip them
  // from names as well, and the names here have none.
  const auto compact = [](std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
  };
  const std::string text = compact(json);
  // The part beyond the meridian runs from -180 to 185 - 360 = -175. Each ring starts at its
  // south-west corner, goes counterclockwise and repeats the first point at its end. The search
  // relies on the keys standing in alphabetical order, coordinates before type.
  EXPECT_NE(text.find("\"coordinates\":[[[[175.0,-20.0],[180.0,-20.0],[180.0,-10.0],[175.0,-10.0],"
                      "[175.0,-20.0]]],[[[-180.0,-20.0],[-175.0,-20.0],[-175.0,-10.0],[-180.0,"
                      "-10.0],[-180.0,-20.0]]]],\"type\":\"MultiPolygon\""),
            std::string::npos)
      << json;
  // Moved by 360 degrees, -190..-185 becomes 170..175, which does not cross the meridian, so one
  // plain Polygon is left.
  EXPECT_NE(text.find("[[[170.0,-20.0],[175.0,-20.0],[175.0,-10.0],[170.0,-10.0],[170.0,-20.0]]],"
                      "\"type\":\"Polygon\""),
            std::string::npos)
      << json;
  EXPECT_NE(text.find("\"columns\":41,\"lat_spacing\":0.5,\"lon_spacing\":0.25,\"name\":\"PAC\","
                      "\"nodes\":861,\"parent\":null,\"rows\":21"),
            std::string::npos)
      << json;
  EXPECT_NE(text.find("\"name\":\"W\",\"nodes\":861,\"parent\":\"PAC\""), std::string::npos);
}

TEST(Footprint, OgrinfoReadsThoseOfInfoAndAssemble) {
  KESTOV_REQUIRE_TOOL("ogrinfo");
  test::TempDir folder;
  // A grid across 180 degrees from text (longitudes 179.9 to 180.2 east) and its child.
  test::WriteFileBytes(folder / "pac.txt", test::SmoothNodeLines(-10.0, 179.9, 0.05, 5, 7));
  // The child's west edge lies exactly on 180 degrees, and its 6 by 6 nodes are the 36 looked for
  // below.
  test::WriteFileBytes(folder / "isl.txt", test::SmoothNodeLines(-9.95, 180.0, 0.01, 6, 6));
  test::ProcessResult run = test::RunKestovArguments(
      folder.path(), With({"info", "pac.txt", "--footprint", "one.geojson", "--quiet"}));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  run = test::RunKestovArguments(
      folder.path(), With({"assemble", "-o", "pac.tif", "PAC=pac.txt", "ISL=isl.txt:parent=PAC",
                           "--footprint", "set.geojson"}));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const test::ProcessResult one = test::RunCommand(folder.path(), "ogrinfo -ro -al one.geojson");
  ASSERT_EQ(one.exitStatus, 0) << one.standardError;
  EXPECT_NE(one.standardOutput.find("Feature Count: 1"), std::string::npos) << one.standardOutput;
  // Under info the feature is named after the file, while assemble uses the names given with the
  // inputs.
  EXPECT_NE(one.standardOutput.find("name (String) = pac.txt"), std::string::npos);
  // Two rings, one each side of 180 degrees.
  for (const char* part : {"MULTIPOLYGON (((179.9 -10,180 -10,", "((-180 -10,-179.8 -10,"}) {
    EXPECT_NE(one.standardOutput.find(part), std::string::npos) << part << one.standardOutput;
  }
  const test::ProcessResult set = test::RunCommand(folder.path(), "ogrinfo -ro -al set.geojson");
  ASSERT_EQ(set.exitStatus, 0) << set.standardError;
  EXPECT_NE(set.standardOutput.find("Feature Count: 2"), std::string::npos) << set.standardOutput;
  EXPECT_NE(set.standardOutput.find("parent (String) = PAC"), std::string::npos);
  EXPECT_NE(set.standardOutput.find("nodes (Integer) = 36"), std::string::npos);
  EXPECT_NE(set.standardOutput.find("lon_spacing (Real) = 0.01"), std::string::npos);
}

}  // namespace
}  // namespace kestov
