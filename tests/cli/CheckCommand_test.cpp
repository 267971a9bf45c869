// kestov check on real files: NTv2 files with planted faults (one table: fault, code, severity),
// TERVAL pairs that disagree, hold NaN nodes or stop short, several files in one run, the clean
// grids of proj-data, and the JSON against its schema.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "stats/GridPairFixture.hpp"
#include "support/GridFileMakers.hpp"
#include "support/TestSupport.hpp"

namespace kestov::test {
namespace {

namespace fs = std::filesystem;

// The findings of `check --json` of one file as "severity code" strings, and its exit status.
struct Checked {
  // Check() sets this before it parses the output, so it holds even when the JSON does not.
  int exitStatus = -1;
  // Flattened over every file of the run, so a string here does not tell which file it came from;
  // json does.
  std::vector<std::string> findings;
  nlohmann::json json;
};

// Runs the command inside folder, with the options placed before the files. Output that is no JSON
// fails the test, yet the exit status still comes back, with an empty list of findings.
Checked Check(const fs::path& folder, const std::vector<std::string>& files,
              std::vector<std::string> options = {}) {
  std::vector<std::string> arguments = {"check", "--json", "--quiet"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), files.begin(), files.end());
  const ProcessResult r = RunKestovArguments(folder, arguments);
  Checked c;
  c.exitStatus = r.exitStatus;
  // With exceptions turned off, text that does not parse comes back as a discarded value instead
  // of a throw.
  c.json = nlohmann::json::parse(r.standardOutput, nullptr, false);
  if (c.json.is_discarded()) {
    // A fatal ASSERT_ cannot stand in a function that returns a value, so the failure is recorded
    // here and the return keeps the discarded value from being indexed.
    ADD_FAILURE() << "no JSON: " << r.standardOutput << r.standardError;
    return c;
  }
  for (const auto& file : c.json["files"]) {
    for (const auto& f : file["findings"]) {
      c.findings.push_back(f["severity"].get<std::string>() + " " + f["code"].get<std::string>());
    }
  }
  return c;
}

// Compares whole strings, so the severity counts as much as the code: "warning header" does not
// answer a search for "error header".
bool Has(const Checked& c, const std::string& finding) {
  return std::find(c.findings.begin(), c.findings.end(), finding) != c.findings.end();
}

std::string Joined(const Checked& c) {
  std::string text;
  for (const std::string& f : c.findings) text += f + "; ";
  return text;
}

// One sub-grid of 5 x 6 nodes (the parent of ParentAndChild), little-endian.
std::string OneGrid() { return MakeNtv2({ParentAndChild()[0]}, false); }

// Copies the bytes in the host's order, which fits OneGrid()'s little-endian file on a
// little-endian machine. The four bytes from at must already lie within the file; nothing is
// appended.
void PutFloat(std::string& file, std::size_t at, float value) {
  std::memcpy(&file[at], &value, sizeof value);
}

// The byte of node (row, column) of the first sub-grid's latitude shift: after the 22 header
// records, rows from the south, each from the east.
std::size_t NodeAt(std::int64_t row, std::int64_t eastColumn) {
  // A node is four floats, 16 bytes, and a row holds 6 nodes: node (2, 3) is number 2 * 6 + 3 = 15
  // and starts at byte 352 + 240 = 592. The fixed 6 ties this to OneGrid(), with rows 0 to 4 and
  // columns 0 to 5.
  return 22 * 16 + static_cast<std::size_t>(row * 6 + eastColumn) * 16;
}

// Each case builds its own file, so faults do not add up. The planted finding need only be among
// those reported, but an expected exit status of 0 also shows that no error came along with the
// warning.
TEST(CheckCommand, EachPlantedFaultOfAnNtv2FileIsFoundByItsCode) {
  const struct {
    const char* what;
    std::function<std::string()> make;
    const char* finding;
    int exitStatus;
  } cases[] = {
      {"GS_COUNT one node short",
       [] {
         std::string f = OneGrid();
         // Record 21, the last of the sub-grid's header, is GS_COUNT. The file still holds 5 x 6 =
         // 30 nodes, so 29 is one short.
         PatchNtv2Integer(f, 21, 29, false);
         return f;
       },
       "error node-count", 1},
      {"a file cut short",
       [] {
         const std::string f = OneGrid();
         // 40 bytes are more than two records of 16, so the cut reaches into the nodes even if a
         // closing record ends the file.
         return f.substr(0, f.size() - 40);
       },
       "error unreadable", 1},
      {"increments that do not divide the extent",
       [] {
         std::string f = OneGrid();
         // The latitude limits stay as they were, so the new step no longer fits between them a
         // whole number of times.
         PatchNtv2Real(f, 19, 70, false);  // LAT_INC
         return f;
       },
       "error extent", 1},
      {"a label misspelt",
       [] {
         std::string f = OneGrid();
         // The first 8 bytes of a 16-byte record are its label and the last 8 its value; this
         // overwrites the label of record 4 and leaves the value.
         std::memcpy(&f[4 * 16], "VERSIO  ", 8);
         return f;
       },
       "warning header", 0},
      {"a text padded with NUL bytes",
       [] {
         std::string f = OneGrid();
         // The + 8 moves from the label to the value. memcpy with a length is needed because
         // string functions would stop at the first NUL.
         std::memcpy(&f[5 * 16 + 8], "DATUM\0\0\0", 8);
         return f;
       },
       "warning header", 0},
      {"a sub-grid's name with text after a blank",
       [] {
         std::string f = OneGrid();
         std::memcpy(&f[11 * 16 + 8], "PAR ENT ", 8);  // SUB_NAME
         return f;
       },
       "warning header", 0},
      {"ellipsoid axes of no known ellipsoid",
       [] {
         std::string f = OneGrid();
         // One axis is enough: the minor axis stays, and the two together then match no ellipsoid.
         PatchNtv2Real(f, 7, 6378000, false);  // MAJOR_F
         return f;
       },
       "warning header", 0},
      {"a NaN node",
       [] {
         std::string f = OneGrid();
         // Row 2, column 3 is an inner node of the 5 x 6, with neighbours on every side.
         PutFloat(f, NodeAt(2, 3), std::numeric_limits<float>::quiet_NaN());
         return f;
       },
       "error not-finite", 1},
      {"a node 5 seconds off its neighbours",
       [] {
         std::string f = OneGrid();
         float v = 0;
         std::memcpy(&v, &f[NodeAt(2, 3)], sizeof v);
         // Added to the stored shift rather than replacing it, so the node stands out by 5 seconds
         // whatever value the maker gave it.
         PutFloat(f, NodeAt(2, 3), v + 5);
         return f;
       },
       "warning spike", 0},
      {"a negative accuracy",
       [] {
         std::string f = OneGrid();
         // The two shifts take the first 8 bytes of a node and the two accuracies the rest, so + 8
         // is the latitude accuracy. A negative one is a warning, unlike the NaN of the next case.
         PutFloat(f, NodeAt(1, 2) + 8, -5);
         return f;
       },
       "warning accuracy", 0},
      {"a NaN accuracy",
       [] {
         std::string f = OneGrid();
         // + 12 is the longitude accuracy, the last float of the node. It shares the code and
         // severity of a NaN shift.
         PutFloat(f, NodeAt(1, 2) + 12, std::numeric_limits<float>::quiet_NaN());
         return f;
       },
       "error not-finite", 1},
      {"a shift of more than 0.1 degree",
       [] {
         std::string f = OneGrid();
         // Shifts are in seconds: 400 / 3600 is about 0.111 degree, just past the limit of 360
         // seconds.
         PutFloat(f, NodeAt(0, 0), 400);
         return f;
       },
       "warning implausible", 0},
      {"a parent that is no sub-grid",
       [] {
         std::vector<Ntv2SubGrid> grids = ParentAndChild();
         // Element 1 is the child; its own name and nodes stay, so just the link to the parent
         // breaks.
         grids[1].parent = "NOBODY";
         return MakeNtv2(grids, true);
       },
       "error unknown-parent", 1},
      {"a child whose border jumps from its parent",
       [] { return MakeNtv2(ParentAndChild(), false); }, "warning seam", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    WriteFileBytes(folder / "grid.gsb", c.make());
    const Checked checked = Check(folder.path(), {"grid.gsb"});
    EXPECT_TRUE(Has(checked, c.finding)) << Joined(checked);
    EXPECT_EQ(checked.exitStatus, c.exitStatus) << Joined(checked);
    if (c.exitStatus == 0) {
      // The same file again: a case that passes with warnings must fail under --strict.
      EXPECT_EQ(Check(folder.path(), {"grid.gsb"}, {"--strict"}).exitStatus, 1);
    }
  }
}

// GeoTIFFs: what PROJ cannot read is an error, what the grid collections ask for beyond that a
// warning, and a tiled image with every item raises nothing.
TEST(CheckCommand, GeoTiffsAreHeldToWhatTheCollectionsAskFor) {
  // Takes the image by value, so the caller's copy is left as it was.
  const auto tiled = [](TiffImage image) {
    image.tiled = true;
    return image;
  };
  // Each variant starts from the clean tiled image and changes one property, so the finding
  // expected of it can be put down to that change.
  TiffImage area = tiled({});
  area.pixelIsArea = true;
  TiffImage undescribed = tiled({});
  undescribed.describe = false;
  TiffImage accuracies = tiled({});
  accuracies.accuracy = true;
  TiffImage parent = tiled({});
  // Naming the image makes it a parent for the child added in the table; nothing here gives it the
  // number_of_nested_grids item.
  parent.gridName = "parent";
  TiffImage unplaced = tiled({});
  // The one variant that is an error, since without georeferencing the nodes have no place on the
  // earth.
  unplaced.georeferenced = false;
  const struct {
    const char* what;
    std::vector<TiffImage> images;
    const char* finding;  // none: the file is clean
    int exitStatus;
  } cases[] = {
      {"a tiled image with every item", {tiled({})}, nullptr, 0},
      {"strips, not tiles", {TiffImage{}}, "warning geotiff-layout", 0},
      {"PixelIsArea", {area}, "warning geotiff-layout", 0},
      {"no band descriptions", {undescribed}, "warning geotiff-layout", 0},
      {"accuracies without a unit", {accuracies}, "warning accuracy", 0},
      {"a parent without number_of_nested_grids",
       {parent, tiled(ChildImage("child", "parent"))},
       "warning geotiff-layout",
       0},
      {"no georeferencing", {unplaced}, "error geotiff", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    WriteFileBytes(folder / "grid.tif", MakeGeoTiff(c.images));
    const Checked checked = Check(folder.path(), {"grid.tif"});
    EXPECT_EQ(checked.exitStatus, c.exitStatus) << Joined(checked);
    // Stricter than the other branch: a clean file may raise nothing at all, while a faulty one
    // may raise more than the finding named.
    if (c.finding == nullptr) {
      EXPECT_TRUE(checked.findings.empty()) << Joined(checked);
    } else {
      EXPECT_TRUE(Has(checked, c.finding)) << Joined(checked);
    }
  }
}

TEST(CheckCommand, PairsThatDisagreeHoldNaNOrStopShortAreFindings) {
  TempDir folder;
  MakeSample(folder.path(), "--columns 25 --rows 5");
  MakeSample(folder.path(), "--basename other --columns 26 --rows 5");
  // A pair is two files with one base name. This one joins a .los of 26 columns with a .las of 25,
  // each sound by itself.
  fs::copy_file(folder / "other.los", folder / "mixed.los");
  fs::copy_file(folder / "kerno.las", folder / "mixed.las");
  // One value is NaN where k is 3 and i is 2; the other value there, and both elsewhere, are
  // finite.
  WriteInputPair(InputForm::kBinary, folder / "holes", InputHeader(25, 5, -100.0375f, 0.5f, 40, 1),
                 [](std::int32_t k, std::int32_t i) {
                   return std::pair(k == 3 && i == 2 ? std::numeric_limits<float>::quiet_NaN()
                                                     : 0.1f * static_cast<float>(k),
                                    -0.5f);
                 });
  const std::string whole = ReadFileBytes(folder / "other.las");
  fs::copy_file(folder / "other.los", folder / "short.los");
  // The .los beside it is whole, so the fault lies in one half of the pair.
  WriteFileBytes(folder / "short.las", whole.substr(0, whole.size() - 50));
  const struct {
    const char* pair;
    const char* finding;
  } cases[] = {
      {"mixed", "error pair-mismatch"},
      {"holes", "error not-finite"},
      {"short", "error unreadable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pair);
    const Checked checked = Check(folder.path(), {c.pair});
    EXPECT_TRUE(Has(checked, c.finding)) << Joined(checked);
    EXPECT_EQ(checked.exitStatus, 1);
  }
  // The control: the untouched sample that lent mixed its .las raises nothing, so the findings
  // above come from what was done to the copies.
  const Checked clean = Check(folder.path(), {"kerno"});
  EXPECT_TRUE(clean.findings.empty()) << Joined(clean);
  EXPECT_EQ(clean.exitStatus, 0);
}

// Every file of the command line is checked, whatever the earlier ones held, each with its line
// of counts; one error anywhere makes the exit status 1.
TEST(CheckCommand, SeveralFilesAreEachReportedInTurn) {
  TempDir folder;
  MakeSample(folder.path(), "--columns 25 --rows 5");
  std::string bad = OneGrid();
  PatchNtv2Integer(bad, 21, 29, false);
  WriteFileBytes(folder / "bad.gsb", bad);
  WriteFileBytes(folder / "good.gsb", OneGrid());
  // The faulty and the missing file come before a sound one, so the later lines show that neither
  // ends the run.
  const ProcessResult r =
      RunKestovArguments(folder.path(), {"check", "bad.gsb", "missing", "good.gsb", "kerno"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.standardOutput.find("bad.gsb: error node-count PARENT1: GS_COUNT is 29"),
            std::string::npos)
      << r.standardOutput;
  // The exact count also shows that the wrong GS_COUNT raises one finding and no others that
  // follow from it.
  EXPECT_NE(r.standardOutput.find("bad.gsb: 1 error, 0 warnings\n"), std::string::npos);
  EXPECT_NE(r.standardOutput.find("missing: error unreadable: "), std::string::npos);
  EXPECT_NE(r.standardOutput.find("good.gsb: 0 errors, 0 warnings\n"), std::string::npos);
  EXPECT_NE(r.standardOutput.find("kerno: 0 errors, 0 warnings\n"), std::string::npos);
  // The two are bad.gsb and missing: a file that cannot be opened counts as one with errors.
  // Comparing the whole text shows that stderr carries this summary and nothing more.
  EXPECT_EQ(r.standardError, "kestov check: 4 files, 2 with errors\n");
}

TEST(CheckCommand, TheGridsOfProjDataRaiseNothing) {
  KESTOV_REQUIRE_PROJ_DATA(projData);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(projData)) {
    if (entry.path().extension() == ".gsb") files.push_back(entry.path().string());
  }
  // Without this a folder with no .gsb file would leave nothing to check.
  ASSERT_FALSE(files.empty());
  TempDir folder;
  const Checked checked = Check(folder.path(), files);
  EXPECT_EQ(checked.exitStatus, 0);
  EXPECT_TRUE(checked.findings.empty()) << Joined(checked);
  // An empty list of findings would also fit files that were passed over; the count shows that
  // every one was reported.
  EXPECT_EQ(checked.json["files"].size(), files.size());
}

TEST(CheckCommand, TheJsonHoldsToItsSchema) {
  KESTOV_REQUIRE_TOOL("python3");
  if (RunCommand(fs::temp_directory_path(), "python3 -c 'import jsonschema'").exitStatus != 0) {
    // Under CI a missing module is a failure, so the schema check cannot drop out there as a quiet
    // skip.
    if (UnderCi()) FAIL() << "python3-jsonschema is not installed";
    GTEST_SKIP() << "python3-jsonschema is not installed";
  }
  TempDir folder;
  MakeSample(folder.path(), "--columns 25 --rows 5");
  std::string bad = OneGrid();
  PatchNtv2Integer(bad, 21, 29, false);
  WriteFileBytes(folder / "bad.gsb", bad);
  WriteFileBytes(folder / "nested.gsb", MakeNtv2(ParentAndChild(), false));
  // The four inputs put different shapes before the schema: an error in a sub-grid, a warning
  // between two, a clean pair and a file that cannot be read.
  const ProcessResult r = RunKestovArguments(
      folder.path(), {"check", "--json", "bad.gsb", "nested.gsb", "kerno", "missing"});
  EXPECT_EQ(r.exitStatus, 1);
  WriteFileBytes(folder / "check.json", r.standardOutput);
  // Two levels above the golden folder is the root that holds doc.
  const fs::path schema =
      fs::path(KESTOV_GOLDEN_DIR).parent_path().parent_path() / "doc" / "kestov-check.schema.json";
  // The schema itself is checked first. Either step raises an exception on failure, so "ok" is
  // printed when both have passed.
  WriteFileBytes(folder / "validate.py",
                 "import json, sys\n"
                 "import jsonschema\n"
                 "schema = json.load(open(sys.argv[1]))\n"
                 "jsonschema.Draft202012Validator.check_schema(schema)\n"
                 "jsonschema.Draft202012Validator(schema).validate(json.load(open('check.json')))\n"
                 "print('ok')\n");
  const ProcessResult v =
      RunCommand(folder.path(), "python3 validate.py '" + schema.string() + "'");
  EXPECT_EQ(v.standardOutput, "ok\n") << v.standardError;
}

}  // namespace
}  // namespace kestov::test

namespace kestov::test {
namespace {

// Every code the schema allows is described by --help and the man page.
TEST(CheckCommand, EveryCodeIsDescribedWhereUsersLook) {
  const fs::path source = fs::path(KESTOV_GOLDEN_DIR).parent_path().parent_path();
  const nlohmann::json schema =
      nlohmann::json::parse(ReadFileBytes(source / "doc" / "kestov-check.schema.json"));
  // The schema is const, so operator[] cannot add a missing key: each key on this path must exist.
  const nlohmann::json& codes = schema["$defs"]["finding"]["properties"]["code"]["enum"];
  // Guards the loop below, which would pass without testing anything if the list were empty.
  ASSERT_GT(codes.size(), 10u);
  TempDir run;
  const ProcessResult help = RunKestovArguments(run.path(), {"check", "--help"});
  std::string page;
  for (const char c : ReadFileBytes(KESTOV_MAN_PAGE)) {
    // Dropping every backslash turns a source line such as ".B not\-finite" into ".B not-finite",
    // the spelling the schema uses.
    if (c != '\\') page += c;  // "\-" is a hyphen
  }
  for (const auto& code : codes) {
    const std::string name = code.get<std::string>();
    SCOPED_TRACE(name);
    EXPECT_NE(help.standardOutput.find(name), std::string::npos);
    // The man page must give the name alone on a bold line; in the help text it may stand
    // anywhere.
    EXPECT_NE(page.find(".B " + name + "\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestov::test

namespace kestov::test {
namespace {

// The folder holds no grid.gsb, so exit status 2 with just this message shows that the options are
// judged before the file is opened.
TEST(CheckCommand, AMarksToleranceWithoutMarksIsAUsageError) {
  TempDir run;
  const ProcessResult r =
      RunKestovArguments(run.path(), {"check", "grid.gsb", "--marks-tolerance", "0.01"});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.standardError, "kestov: --marks-tolerance requires --marks\n");
}

}  // namespace
}  // namespace kestov::test
